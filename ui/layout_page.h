#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layouts/layout_size.h"
#include "layouts/page_key_table.h"
#include "layouts/size_layout.h"
#include "model/key_map_file.h"
#include "model/remap_editor.h"
#include "session/device_context.h"
#include "session/status_log.h"
#include "session/write_session.h"
#include "ui/page_builder.h"
#include "ui/page_model.h"
#include "ui/zoom.h"

class KeyGesture;
class InertButtons;
class KeyboardView;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTimer;
class HidPlatform;
class Prompter;

// One keyboard size: the upper keyboard ("Key Before Remap") to drag or pick
// from, the lower one ("Key After Remap") to drop onto, the layer radios, the
// two commands that write into the keyboard, the hidden device controls, the
// line that says what a pick is waiting for, and the page's undo history.
class LayoutPage : public QWidget, public ZoomsItsInside, private RemapObserver {
    Q_OBJECT
public:
    // prompter: where message boxes go; nullptr shows real message boxes.
    LayoutPage(LayoutSize size, HidPlatform& platform, Prompter* prompter, QWidget* parent = nullptr);
    ~LayoutPage() override;

    LayoutSize Size() const { return m_Size; }
    // The editor, the edits' undo history and which layers are safe.
    PageModel& Model() { return m_Model; }
    RemapEditor& Editor() { return m_Model.Editor(); }
    const RemapEditor& Editor() const { return m_Model.Editor(); }
    QUndoStack& UndoStack() { return m_Model.UndoStack(); }
    // The layer the radios show ("Std Setup" / "Fn Setup"): where drops go
    // and what "Activate New Map" writes.
    Layer ShownLayer() const { return m_Layer; }

    // The one way an edit by drop reaches the editor, whatever started it (a
    // drag, an activation, a key, a screen reader): the upper key onto the
    // lower keys hit, as one undo step. A drop that would change nothing, or
    // is refused, makes no step. swap: see RemapEditor::DropOnto.
    DropResult DropKey(int source_index, std::vector<int> target_indices, bool swap);

    // Remapping by activation: an upper key activated is picked (drawn
    // pressed, told on the status line); a lower key activated then takes
    // it. Activating the picked key again cancels.
    void ActivateKey(KeyGroup group, int index, bool swap);
    int PickedKey() const;  // -1 for none
    // Answers whether a pick was cancelled.
    bool CancelPick();
    // A drag from an upper key is pending (pressed, not yet released).
    bool IsDragActive() const;
    // Ends a pending drag: the release that follows drops nothing.
    void CancelDrag();
    // The line under the command buttons that says what a pick or drop did.
    QLabel* HintLine();
    // Where Tab stops on the page, in order: the upper keys, the lower keys,
    // the two commands, the layer radio checked.
    std::vector<QWidget*> TabStops();
    // Says text on the hint line for a few seconds (NoticeTime), then gives
    // the line back to its idle text, unless a pick or a drop has taken it
    // meanwhile.
    void ShowNotice(const QString& text);
    static constexpr int NoticeTime = 5000;  // milliseconds

    bool HasUnsafeEdits() const { return m_Model.HasUnsafeEdits(); }
    void MarkSafe(Layer layer) { m_Model.MarkSafe(layer); }
    // The layer as it is now is in the keyboard: its radio loses its mark
    // of edits not yet written (PageModel::HasUnwrittenEdits).
    void MarkWritten(Layer layer);

    // Key maps and the Edit menu, each one undo step.
    std::optional<KeyMapError> OpenMapFrom(const std::string& path);
    // The layers as last written (records/last_written.h); a layer without
    // a record keeps the page's edits. One undo step.
    std::optional<KeyMapError> OpenLastWritten(const LastWrittenRecord* std_layer, const LastWrittenRecord* fn_layer,
                                               const QString& step_text = {});
    // Writes an entry of the history again: exactly its table, into its
    // layer, recorded as a new entry; the page keeps its edits. Says how it
    // went as Activate does; written gets whether the whole table went in
    // (nothing is written, and written not called, while a question is open).
    void WriteAgain(const HistoryRecord& record, std::function<void(bool)> written);

    // Where the page records what it writes into the keyboard; nullptr: nowhere.
    void SetWriteRecords(LastWrittenStore* records) { m_Records = records; }
    // Which of several keyboards Activate and Restore write (a KeyboardName);
    // empty for the only one.
    void SetWantedKeyboard(std::string name) { m_Link.Wanted = std::move(name); }
    // What the hint line says while nothing is picked: the editing hint, or
    // (once the window read its records) what was last written.
    void SetIdleText(const QString& text);
    void AppendStatus(std::string_view line, std::initializer_list<std::string_view> args = {}) {
        m_Log.AppendStatus(line, args);
    }
    void RevertPage();

    // The page's widgets are made when it is first shown or first asked for,
    // so that start-up builds only the page the user sees; its hidden
    // controls, when something first needs them.
    void EnsureBuilt();
    bool IsBuilt() const { return m_Built; }
    void EnsureHiddenControls();

    // The page drawn at a zoom (ui/zoom.h); a page built later is built at
    // that zoom.
    void SetZoom(double zoom) override;

    // The two keyboards (the page is built first).
    KeyboardView& BeforeKeys();
    KeyboardView& AfterKeys();
    KeyboardView& Keys(KeyGroup group);
    QAbstractButton* Button(PageControl control);  // nullptr for the edits
    // The key-like buttons that belong to no key array ("Mute", "PF1");
    // nullptr where the size shows none.
    InertButtons* Inert();
    QLineEdit* VendorIdEdit();
    QLineEdit* ProductIdEdit();
    const std::string& StatusLogText() const;

    // The page's commands ("Activate New Map", "Restore Standard Map" and the
    // hidden one that only looks for the keyboard); they build the page
    // first if it was never shown.
    void ActivateNewMap();
    void RestoreStandardMap();
    // Keyboard > "Restore Factory Fn Layer": the factory Fn table through the
    // same write, the page's Fn edits reset as one undo step.
    void RestoreFactoryFnLayer();
    void FindKeyboardOnly();
    // The hidden "61 Key" / "104 Key" radios: hide or show the 43 key pairs.
    void ShowCompactKeySet(bool compact);

signals:
    // A command wrote (or tried to write) a table into the keyboard.
    void WriteAttempted();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Return or Enter on a focused command button writes nothing (a stray
    // one must not write the keyboard); the hint line says what does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class IdEdit;
    class LogSink;

    void ConnectPageControls();
    void AfterKeyChanged(int index) override;
    void ResetIdEdits();
    void UpdateKeyNames();
    // Each layer radio says whether its layer has edits not yet written.
    void UpdateLayerMarks();
    void SelectLayer(Layer layer);
    DeviceContext Context();
    // Refuses a loaded map that changes keys this size does not show.
    std::optional<KeyMapError> RefuseHiddenChanges(const RemapEditor& loaded, std::string_view file) const;
    // Where the page records what it writes.
    WriteRecordPlace RecordPlace() const;
    // Runs request at the page's record place; when the old record cannot be
    // marked, asks whether to write anyway and writes again if so. finish
    // gets the outcome: at once, or once the question was answered (never
    // when the page went first). file: the key map's file name for the
    // history, when there is one.
    void WriteAskingAboutRecord(WriteRequest request, std::function<void(const WriteResult&)> finish,
                                std::string file = {});
    // While a question is open, a second command must not write: a screen
    // reader's action reaches a button the box's modality holds off. Says
    // so on the hint line; true when the command may go ahead.
    bool MayStartWrite();
    // The outcome's message box.
    void ShowOutcome(UploadOutcome outcome);
    void ShowActivated(Layer layer);
    // Both restores: the layer's factory table written, the page's edits of
    // that layer reset as one undo step called step_text.
    void RestoreFactoryLayer(Layer layer, const QString& step_text);
    void EndNotice();

    LayoutSize m_Size;
    PageModel m_Model;
    Layer m_Layer = Layer::Std;
    PageWidgets m_Widgets;  // all nullptr until built
    std::unique_ptr<KeyGesture> m_Gesture;
    QString m_IdleText;
    QTimer* m_NoticeTimer;
    QString m_Notice;        // what the hint line says while m_NoticeTimer runs
    QString m_BeforeNotice;  // and what it said before
    LastWrittenStore* m_Records = nullptr;
    bool m_Built = false;
    double m_Zoom = 1.0;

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
