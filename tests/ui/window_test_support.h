#pragma once

#include <QPoint>

#include <memory>
#include <string>
#include <vector>

#include "device/page_controls.h"
#include "device/simulated_keyboard.h"
#include "layouts/layout_size.h"
#include "ui/main_window.h"

// What the user would have seen in message boxes.
class RecordingPrompter : public Prompter {
public:
    void ShowMessage(std::string_view text, PromptIcon) override { Messages.emplace_back(text); }
    std::vector<std::string> Messages;
};

// A shown main window over the simulated keyboard (pauses not slept).
struct WindowFixture {
    WindowFixture();
    ~WindowFixture();

    LayoutPage& Show(LayoutSize size);  // through the size radio, as a user would
    LayoutPage& Shown() { return Window->Page(Window->ShownSize()); }

    SimulatedKeyboard Keyboard{false};
    RecordingPrompter Prompter;
    std::unique_ptr<CQuilloDlg> Window;
};

// Global centre of a widget.
QPoint CentreOf(const QWidget* widget);

// Press on an upper key, move to the global point, release there: the mouse
// stays grabbed by the pressed key throughout, as on a real screen.
void DragTo(LayoutPage& page, int before_index, QPoint global_drop);
void Drag(LayoutPage& page, int before_index, int after_index);
void Click(QWidget* widget);
