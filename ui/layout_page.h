#pragma once

#include <QWidget>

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
#include "records/last_written.h"
#include "ui/page_builder.h"
#include "ui/page_model.h"
#include "ui/page_writes.h"
#include "ui/zoom.h"

class KeyGesture;
class InertButtons;
class KeyboardView;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QTimer;
class HidPlatform;
class Prompter;

// One keyboard size as the user sees it: the upper keyboard ("Key Before
// Remap") to drag or pick from, the lower one ("Key After Remap") to drop
// onto, the layer radios, the two commands that write into the keyboard,
// the hidden device controls and the line that says what a pick is waiting
// for. What it shows is its model (the edits and their undo history); what
// its commands write, its writer.
class LayoutPage : public QWidget, public ZoomsItsInside, private RemapObserver {
    Q_OBJECT
public:
    // prompter: where the writer's message boxes go; nullptr shows real
    // message boxes.
    LayoutPage(LayoutSize size, HidPlatform& platform, Prompter* prompter, QWidget* parent = nullptr);
    ~LayoutPage() override;

    LayoutSize Size() const { return m_Size; }
    // The editor, the edits' undo history and which layers are safe.
    PageModel& Model() { return m_Model; }
    // What the page writes into the keyboard, and the status log of it.
    PageWrites& Writes() { return m_Writes; }
    // The layer the radios show ("Std Setup" / "Fn Setup"): where drops go
    // and what "Activate New Map" writes.
    Layer ShownLayer() const { return m_Layer; }

    // The one way an edit by drop reaches the editor, whatever started it (a
    // drag, an activation, a key, a screen reader): the upper key onto the
    // lower keys hit, as one undo step. A drop that would change nothing, or
    // is refused, makes no step. swap: see RemapEditor::DropOnto.
    DropResult DropKey(int source_index, std::vector<int> target_indices, bool swap);

    // The drag and the pick on the two keyboards (the page is built first):
    // an upper key activated is picked, a lower key activated then takes it.
    KeyGesture& Gesture();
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

    // The layer as it is now is in the keyboard: its radio loses its mark
    // of edits not yet written (PageModel::HasUnwrittenEdits).
    void MarkWritten(Layer layer);

    // Key maps and the Edit menu, each one undo step.
    std::optional<KeyMapError> OpenMapFrom(const std::string& path);
    // The layers as last written (records/last_written.h); a layer without
    // a record keeps the page's edits. One undo step.
    std::optional<KeyMapError> OpenLastWritten(const LastWrittenRecord* std_layer, const LastWrittenRecord* fn_layer,
                                               const QString& step_text = {});
    // What the hint line says while nothing is picked: the editing hint, or
    // (once the window read its records) what was last written.
    void SetIdleText(const QString& text);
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

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Return or Enter on a focused command button writes nothing (a stray
    // one must not write the keyboard); the hint line says what does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectPageControls();
    void AfterKeyChanged(int index) override;
    int PickedKey() const;  // -1 for none, and on a page not built
    bool CancelPick();
    // The hidden "61 Key" / "104 Key" radios: hide or show the 43 key pairs.
    void ShowCompactKeySet(bool compact);
    void UpdateKeyNames();
    // Each layer radio says whether its layer has edits not yet written.
    void UpdateLayerMarks();
    void SelectLayer(Layer layer);
    // Refuses a loaded map that changes keys this size does not show.
    std::optional<KeyMapError> RefuseHiddenChanges(const RemapEditor& loaded, std::string_view file) const;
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
    bool m_Built = false;
    double m_Zoom = 1.0;
    PageWrites m_Writes;
};
