#pragma once

#include <QHash>
#include <QWidget>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/upload_commands.h"
#include "commands/write_session.h"
#include "commands/status_log.h"
#include "layouts/layout_size.h"
#include "layouts/page_key_table.h"
#include "model/key_map_file.h"
#include "model/remap_editor.h"

class KeyButton;
class QAbstractButton;
class QLabel;
class QUndoStack;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class HidPlatform;
class Prompter;

// One keyboard size: the upper keyboard ("Key Before Remap") to drag or pick
// from, the lower one ("Key After Remap") to drop onto, the layer radios, the
// two commands that write into the keyboard, the hidden device controls, the
// line that says what a pick is waiting for, and the page's undo history.
class LayoutPage : public QWidget, private RemapObserver {
    Q_OBJECT
public:
    // prompter: where message boxes go; nullptr shows real message boxes.
    LayoutPage(LayoutSize size, HidPlatform& platform, Prompter* prompter, QWidget* parent = nullptr);
    ~LayoutPage() override;

    LayoutSize Size() const { return m_Size; }
    RemapEditor& Editor() { return m_Editor; }
    const RemapEditor& Editor() const { return m_Editor; }
    // Every edit of the page is a step here; undo never writes to the keyboard.
    QUndoStack& UndoStack() { return *m_UndoStack; }

    // The one way an edit by drop reaches the editor, whatever started it (a
    // drag, an activation, a key, a screen reader): the upper key onto the
    // lower keys hit, as one undo step. A drop that would change nothing, or
    // is refused, makes no step. swap: see RemapEditor::DropOnto.
    DropResult DropKey(int source_index, std::vector<int> target_indices, bool swap);

    // Remapping by activation: an upper key activated is picked (drawn
    // pressed, told on the status line); a lower key activated then takes
    // it. Activating the picked key again cancels.
    void ActivateKey(KeyGroup group, int index, bool swap);
    int PickedKey() const { return m_Picked; }  // -1 for none
    // Answers whether a pick was cancelled.
    bool CancelPick();
    // The line under the command buttons that says what a pick or drop did.
    QLabel* HintLine();

    // Key maps and the Edit menu, each one undo step.
    std::optional<KeyMapError> OpenMapFrom(const std::string& path);
    // The layers as last written (commands/last_written.h); a layer without
    // a record keeps the page's edits. One undo step.
    std::optional<KeyMapError> OpenLastWritten(const LastWrittenRecord* std_layer, const LastWrittenRecord* fn_layer);

    // Where the page records what it writes into the keyboard; nullptr: nowhere.
    void SetWriteRecords(LastWrittenStore* records) { m_Records = records; }
    // What the hint line says while nothing is picked: the editing hint, or
    // (once the window read its records) what was last written.
    void SetIdleText(const QString& text);
    void AppendStatus(std::string_view line, std::initializer_list<std::string_view> args = {}) {
        m_Log.AppendStatus(line, args);
    }
    void RevertPage();

    // The page's widgets are made when it is first shown or first asked for,
    // so that start-up builds only the page the user sees.
    void EnsureBuilt();
    bool IsBuilt() const { return m_Built; }

    // index: 0 to RemapKeyCount - 1, else std::out_of_range.
    KeyButton* BeforeKey(int index);
    KeyButton* AfterKey(int index);
    QAbstractButton* Control(int id);  // any control of the page by its number
    QLineEdit* VendorIdEdit();
    QLineEdit* ProductIdEdit();
    const std::string& StatusLogText() const;

    // The page's commands (buttons 1211, 1212 and the hidden 1219); they
    // build the page first if it was never shown.
    void ActivateNewMap();
    void RestoreStandardMap();
    void FindKeyboardOnly();
    // The hidden "61 Key" / "104 Key" radios: hide or show the 43 key pairs.
    void ShowCompactKeySet(bool compact);

signals:
    // A command wrote (or tried to write) a table into the keyboard.
    void WriteAttempted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    class IdEdit;
    class LogSink;

    void BuildControls();
    void TagControl(QWidget* widget, int id);
    void AfterKeyChanged(int index) override;
    void ResetIdEdits();
    int BeforeIndexOf(const QObject* object) const;
    void PressAt(const QObject* watched);
    void ReleaseAt(QPoint global_point, Qt::KeyboardModifiers modifiers);
    std::vector<int> AfterKeysAt(QPoint global_point);
    static QPoint CentreOfKey(const QWidget* key);
    void SetPicked(int index);
    void MoveFocus(KeyButton* from, Qt::Key key);
    void UpdateKeyNames();
    void SelectLayer(bool std_layer);
    void PushEdits(const RemapEdits& after, const QString& text);
    std::optional<KeyGroup> GroupOf(const QObject* object) const;
    void CancelDrag();
    void EndDragCursor();
    DeviceContext Context();
    // Where the page records what it writes.
    WriteRecordPlace RecordPlace() const;

    LayoutSize m_Size;
    RemapEditor m_Editor;
    std::array<KeyButton*, RemapKeyCount> m_BeforeKeys{};
    std::array<KeyButton*, RemapKeyCount> m_AfterKeys{};
    QLineEdit* m_VendorEdit = nullptr;
    QLineEdit* m_ProductEdit = nullptr;
    QPlainTextEdit* m_LogEdit = nullptr;
    QLabel* m_HintLine = nullptr;
    QString m_IdleText;
    LastWrittenStore* m_Records = nullptr;
    QUndoStack* m_UndoStack;
    int m_Picked = -1;
    std::array<KeyButton*, 2> m_GroupFocus{};  // by KeyGroup: where Tab enters the group
    bool m_DragCursorShown = false;
    bool m_Built = false;
    QHash<int, QAbstractButton*> m_ButtonsById;

    HidPlatform& m_Platform;
    std::unique_ptr<Prompter> m_OwnPrompter;
    Prompter& m_Prompt;
    std::unique_ptr<Prompter> m_CorePrompt;  // m_Prompt, in the window's language
    std::unique_ptr<IdEdit> m_VendorField;
    std::unique_ptr<IdEdit> m_ProductField;
    std::unique_ptr<IdFieldSource> m_Ids;  // both edits, as a search reads them
    std::unique_ptr<LogSink> m_Sink;
    StatusLog m_Log;
    DeviceLink m_Link;
};
