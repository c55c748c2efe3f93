#pragma once

#include <QPoint>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/simulated_keyboard.h"
#include "layouts/layout_size.h"
#include "session/prompter.h"
#include "ui/main_window.h"
#include "ui/map_file_chooser.h"
#include "ui/sheet/print_setup.h"

class KeyboardView;
class QAction;

// What the user would have seen in message boxes, and the answers a test
// queued for the questions; a question with none left is cancelled, as by
// Enter or Escape in the box. With HoldQuestions the questions stay open, as
// a box does until the user answers it, until the test calls Answer.
struct RecordingPrompter : Prompter {
    void ShowMessage(std::string_view text, PromptIcon icon) override {
        Messages.emplace_back(text);
        Icons.push_back(icon);
    }
    void Confirm(std::string_view question, std::string_view proceed, std::function<void(bool)> answered) override {
        Questions.emplace_back(question);
        ProceedButtons.emplace_back(proceed);
        if (HoldQuestions) {
            Open.push_back(std::move(answered));
            return;
        }
        bool answer = false;
        if (!Answers.empty()) {
            answer = Answers.front();
            Answers.pop_front();
        }
        answered(answer);
    }
    bool Asking() const override { return !Open.empty(); }
    // Answers the oldest open question.
    void Answer(bool proceed) {
        std::function<void(bool)> answered = std::move(Open.front());
        Open.pop_front();
        answered(proceed);
    }
    std::vector<std::string> Messages;
    std::vector<PromptIcon> Icons;  // one for each message
    std::vector<std::string> Questions;
    std::vector<std::string> ProceedButtons;  // one for each question
    std::deque<bool> Answers;                 // true: proceed
    bool HoldQuestions = false;
    std::deque<std::function<void(bool)>> Open;  // the questions held, oldest first
};

// Answers the file dialogs with the paths a test queued; cancels when none is left.
struct ScriptedChooser : MapFileChooser {
    void ChooseOpenPath(QWidget*, Chosen chosen) override { Answer(chosen); }
    void ChooseSavePath(QWidget*, Chosen chosen) override { Answer(chosen); }
    void ChooseExportPath(QWidget*, Chosen chosen) override { Answer(chosen); }
    void Succeeded(const QString& path) override { Worked.push_back(path.toStdString()); }

    std::deque<std::string> Answers;
    int Asked = 0;
    std::vector<std::string> Worked;  // the paths told to have worked

private:
    void Answer(const Chosen& chosen) {
        if (const std::optional<QString> path = Next()) chosen(*path);
    }
    std::optional<QString> Next() {
        ++Asked;
        if (Answers.empty()) return std::nullopt;
        const QString path = QString::fromStdString(Answers.front());
        Answers.pop_front();
        return path;
    }
};

// Answers the print dialog by printing into a PDF file, or cancels when no
// file is set.
struct PdfPrintSetup : PrintSetup {
    void Ask(QPrinter& printer, QWidget* owner, std::function<void(bool)> answered) override;
    std::string PdfPath;
};

// A table entry a case expects, and a lower key as a case expects it to look.
struct SlotCode {
    MatrixSlot Slot;
    int Code;
};

// table with the given slots changed.
KeyCodeTable WithChanges(KeyCodeTable table, const std::vector<SlotCode>& changes);

struct ShownKey {
    int Index;
    const char* Caption;
    bool Red;
    int PictureId;
};

// A shown main window over the simulated keyboard (pauses not slept).
struct WindowFixture {
    WindowFixture();
    ~WindowFixture();

    LayoutPage& Show(LayoutSize size);  // through the size radio, as a user would
    LayoutPage& Shown() { return Window->Page(Window->ShownSize()); }

    SimulatedKeyboard Keyboard{false};
    RecordingPrompter Prompter;
    ScriptedChooser Chooser;
    PdfPrintSetup Printer;
    std::unique_ptr<MainWindow> Window;
};

// Global centre of a widget, of a key of a keyboard view.
QPoint CentreOf(const QWidget* widget);
QPoint CentreOf(const KeyboardView& view, int index);

// Press on an upper key, move to the global point, release there: the mouse
// stays grabbed by the upper keyboard, which got the press, throughout, as on
// a real screen.
void DragTo(LayoutPage& page, int before_index, QPoint global_drop);
void Drag(LayoutPage& page, int before_index, int after_index);
// A left click at the centre of a widget, of a key of a keyboard view.
void Click(QWidget* widget);

// The item of the window's menu with that title ("&File") and text, nullptr for none.
QAction* MenuAction(MainWindow& window, const QString& menu_title, const QString& text);
void ClickKey(KeyboardView& view, int index, Qt::KeyboardModifiers modifiers = {});
