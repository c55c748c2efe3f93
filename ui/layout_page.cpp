#include "ui/layout_page.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QUndoStack>

#include <algorithm>

#include <stdexcept>
#include <string>
#include <vector>

#include "commands/upload_commands.h"
#include "commands/write_session.h"
#include "layouts/key_pictures.h"
#include "layouts/page_key_table.h"
#include "layouts/remap_keys.h"
#include "layouts/size_layout.h"
#include "ui/dialog_units.h"
#include "ui/drop_command.h"
#include "ui/edits_command.h"
#include "ui/fit_text.h"
#include "ui/key_button.h"
#include "ui/key_focus.h"
#include "ui/key_names.h"
#include "ui/message_prompter.h"
#include "ui/program_resources.h"
#include "ui/qt_text.h"
#include "ui/translations.h"

namespace {

constexpr int ActivateNewMapId = 1211;
constexpr int RestoreStandardMapId = 1212;
constexpr int WriteDeviceId = 1219;
constexpr int StdSetupId = 1221;
constexpr int FnSetupId = 1222;
constexpr int FullKeySetId = 1034;
constexpr int CompactKeySetId = 1220;
constexpr int VendorIdEditId = 1013;
constexpr int ProductIdEditId = 1030;
constexpr int StatusLogEditId = 1031;

// The status line under the command strip ends this far (dialog units)
// before the page's right edge.
constexpr int HintLineRightMargin = 16;

const QColor Red = QColor::fromRgb(255, 0, 0);
const QColor Black = QColor::fromRgb(0, 0, 0);

// A wrong key index is a caller's mistake; it must not read past the key
// arrays, in release builds neither.
std::size_t CheckedKeyIndex(int index) {
    if (index < 0 || index >= RemapKeyCount) {
        throw std::out_of_range("key index " + std::to_string(index) + " outside 0 to " +
                                std::to_string(RemapKeyCount - 1));
    }
    return static_cast<std::size_t>(index);
}

// A dialog makes its push buttons default buttons, which Return and keypad
// Enter press from anywhere in the window; no command of a page may run, or
// write to the keyboard, by a stray Return.
void NeverDefault(QPushButton* button) {
    button->setAutoDefault(false);
    button->setDefault(false);
}

// The Edit menu's name of the step of File > Open Last Written Map.
QString OpenLastWrittenStepText() { return LayoutPage::tr("Open Last Written Map"); }

// The page's texts are looked up when they are shown, in the language the
// window was started in.
QString IdleHint() {
    return LayoutPage::tr("Drag a key from the upper keyboard onto the lower one, or click one and then the other.");
}
QString UpperKeyHelp() {
    return LayoutPage::tr("Key Before Remap: activate to pick this key, then activate a key "
                          "of Key After Remap to put it there.");
}
QString LowerKeyHelp() {
    return LayoutPage::tr("Key After Remap: activate to put the picked key here; with Shift "
                          "held the two keys trade places.");
}
QString PickedKeyHelp() {
    return LayoutPage::tr("Picked. Activate a key of Key After Remap to put it there; activate "
                          "this key again or press Escape to cancel.");
}

// A caption of the page's layout data (context "PageControls").
QString ControlCaption(std::string_view caption) {
    return caption.empty() ? QString() : CoreText("PageControls", caption);
}

// The page's messages from the core are shown in the window's language;
// the prompter behind (a message box, or a test's recorder) gets them so.
class TranslatingPrompter : public Prompter {
public:
    explicit TranslatingPrompter(Prompter& shown) : m_Shown(shown) {}
    void ShowMessage(std::string_view text, PromptIcon icon) override {
        m_Shown.ShowMessage(CoreText("DeviceMessages", text).toStdString(), icon);
    }

private:
    Prompter& m_Shown;
};

QString RefusalText(DropResult result, int source, int target) {
    switch (result) {
    case DropResult::Applied: break;
    case DropResult::RefusedFnTarget:
        return LayoutPage::tr("%1 reads \"Fn\" and keeps it, so that the Fn key stays reachable; nothing was changed.")
            .arg(PositionName(target));
    case DropResult::NoPicture:
        return LayoutPage::tr("%1 has no Fn-layer function (no picture) to give; nothing was changed.")
            .arg(PositionName(source));
    case DropResult::NoSlot:
        return LayoutPage::tr("%1 cannot be remapped; nothing was changed.").arg(PositionName(target));
    }
    return QString();
}

// What the undo step of a drop is called ("Caps onto Ctrl"); the Undo and
// Redo items put their word in front.
QString DropText(int source, int target, bool swap, bool std_layer) {
    if (swap && source != target) {
        return (std_layer ? LayoutPage::tr("Swap %1 and %2") : LayoutPage::tr("Swap %1 and %2 in the Fn layer"))
            .arg(PositionName(source), PositionName(target));
    }
    return (std_layer ? LayoutPage::tr("%1 onto %2") : LayoutPage::tr("%1 onto %2 in the Fn layer"))
        .arg(PositionName(source), PositionName(target));
}

}  // namespace

void LayoutPage::TagControl(QWidget* widget, int id) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) m_ButtonsById.insert(id, button);
}

// One of the hidden id edits, as the device link sees it.
class LayoutPage::IdEdit : public IdField {
public:
    explicit IdEdit(QLineEdit* edit) : m_Edit(edit) {}
    std::string Text() const override { return m_Edit->text().toStdString(); }
    void SetText(std::string_view text) override { m_Edit->setText(ToQString(text)); }
    void FocusAndSelectAll() override {
        m_Edit->setFocus(Qt::OtherFocusReason);
        m_Edit->selectAll();
    }

private:
    QLineEdit* m_Edit;
};

// The status log lives in the hidden multi-line edit. The exact text, CR LF
// line ends included, is kept here, since the edit itself keeps only lines.
class LayoutPage::LogSink : public StatusSink {
public:
    void Attach(QPlainTextEdit* edit) { m_Edit = edit; }
    std::string Text() const override { return m_Content; }
    void SetText(std::string text) override {
        m_Content = std::move(text);
        m_Edit->setPlainText(QString::fromStdString(m_Content));
    }
    void ScrollToEnd() override { m_Edit->verticalScrollBar()->setValue(m_Edit->verticalScrollBar()->maximum()); }
    const std::string& Content() const { return m_Content; }

private:
    std::string m_Content;
    QPlainTextEdit* m_Edit = nullptr;
};

LayoutPage::LayoutPage(LayoutSize size, HidPlatform& platform, Prompter* prompter, QWidget* parent)
    : QWidget(parent),
      m_Size(size),
      m_Editor(PageRemapKeys()),
      m_UndoStack(new QUndoStack(this)),
      m_Platform(platform),
      m_OwnPrompter(prompter ? nullptr : std::make_unique<MessageBoxPrompter>(this)),
      m_Prompt(prompter ? *prompter : *m_OwnPrompter),
      m_CorePrompt(std::make_unique<TranslatingPrompter>(m_Prompt)),
      m_Sink(std::make_unique<LogSink>()),
      m_Log(*m_Sink, LocalTimeOfDay, CoreTranslator("DeviceMessages")) {
    m_IdleText = IdleHint();
    QFont page_font = font();
    page_font.setPointSize(8);
    setFont(page_font);

    m_Editor.SetObserver(this);
}

LayoutPage::~LayoutPage() { EndDragCursor(); }

void LayoutPage::EnsureBuilt() {
    if (m_Built) return;
    m_Built = true;
    BuildControls();
    for (int i = 0; i < RemapKeyCount; ++i) AfterKeyChanged(i);  // edits made before the widgets existed
    UpdateKeyNames();
    ResetIdEdits();
}

KeyButton* LayoutPage::BeforeKey(int index) {
    const std::size_t checked = CheckedKeyIndex(index);
    EnsureBuilt();
    return m_BeforeKeys[checked];
}

KeyButton* LayoutPage::AfterKey(int index) {
    const std::size_t checked = CheckedKeyIndex(index);
    EnsureBuilt();
    return m_AfterKeys[checked];
}

QLineEdit* LayoutPage::VendorIdEdit() {
    EnsureBuilt();
    return m_VendorEdit;
}

QLineEdit* LayoutPage::ProductIdEdit() {
    EnsureBuilt();
    return m_ProductEdit;
}

void LayoutPage::BuildControls() {
    const SizeLayout& layout = LayoutOf(m_Size);
    std::span<const PageKey> keys = PageKeyTable();

    auto make_key = [this, &layout](KeyGroup group, int index) {
        const PageKey& key = PageKeyTable()[static_cast<std::size_t>(index)];
        auto* button = new KeyButton(this);
        button->setText(ToQString(key.Caption));
        button->setGeometry(DialogUnitsToPixels(layout.KeyRect(group, index)));
        button->setVisible(layout.IsKeyShown(index));
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAccessibleDescription(group == KeyGroup::Before ? UpperKeyHelp() : LowerKeyHelp());
        // A click, Space, Enter or a screen reader's "press": all end here.
        connect(button, &QAbstractButton::clicked, this, [this, group, index] {
            ActivateKey(group, index, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
        });
        connect(button, &KeyButton::FocusMoveAsked, this, [this, button](Qt::Key key) { MoveFocus(button, key); });
        if (group == KeyGroup::Before) {
            TagControl(button, key.BeforeId);
            m_BeforeKeys[static_cast<std::size_t>(index)] = button;
        } else {
            TagControl(button, key.AfterId);
            m_AfterKeys[static_cast<std::size_t>(index)] = button;
        }
    };
    auto make_box = [this](const GroupBoxFrame& frame) {
        auto* box = new QGroupBox(ControlCaption(frame.Caption), this);
        box->setAccessibleName(ControlCaption(frame.Caption));
        box->setGeometry(DialogUnitsToPixels(frame.Rect));
        box->show();  // the page may already be on screen when it is built
    };

    // Creation order is the tab order: the upper keys, the lower keys, the
    // commands, the print-screen block, the hidden controls, the inert keys.
    constexpr int FirstTrailingKey = 101;  // "PrtSc", "ScrLk", "Pause" come after the commands
    make_box(layout.BeforeBox);
    for (int i = 0; i < FirstTrailingKey; ++i) make_key(KeyGroup::Before, i);
    make_box(layout.AfterBox);
    for (int i = 0; i < FirstTrailingKey; ++i) make_key(KeyGroup::After, i);

    QButtonGroup* layer_group = new QButtonGroup(this);
    QButtonGroup* key_set_group = new QButtonGroup(this);
    std::vector<QWidget*> captioned;  // shown radios and labels, fitted together
    auto make_strip_control = [&](const StripControl& control) {
        QWidget* widget = nullptr;
        const QString caption = ControlCaption(control.Caption);
        switch (control.Kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(caption, this);
            NeverDefault(button);
            widget = button;
            break;
        }
        case ControlKind::Radio: {
            auto* radio = new QRadioButton(caption, this);
            (control.Id == StdSetupId || control.Id == FnSetupId ? layer_group : key_set_group)->addButton(radio);
            widget = radio;
            break;
        }
        case ControlKind::GroupBox: widget = new QGroupBox(caption, this); break;
        case ControlKind::Label: widget = new QLabel(caption, this); break;
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            (control.Id == VendorIdEditId ? m_VendorEdit : m_ProductEdit) = edit;
            widget = edit;
            break;
        }
        case ControlKind::MultiLineEdit: {
            m_LogEdit = new QPlainTextEdit(this);
            m_LogEdit->setReadOnly(true);
            m_LogEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            widget = m_LogEdit;
            break;
        }
        }
        if (control.Id != NoControlId) TagControl(widget, control.Id);
        widget->setGeometry(DialogUnitsToPixels(control.Rect));
        widget->setVisible(control.Shown);
        // Hidden controls keep the page's font: nobody reads their captions.
        if (control.Shown && (control.Kind == ControlKind::Radio || control.Kind == ControlKind::Label)) {
            captioned.push_back(widget);
        }
    };
    for (const StripControl& control : layout.CommandStrip) {
        if (control.Id == ActivateNewMapId || control.Id == RestoreStandardMapId) make_strip_control(control);
    }
    // Right under the two buttons, one line high, so that it clears the
    // window's size radios below the page.
    m_HintLine = new QLabel(m_IdleText, this);
    // Read as its text; what it is for goes in the description.
    m_HintLine->setAccessibleDescription(tr("Editing hint"));
    // Once the window has read what was last written, that is the line's
    // idle text; how to edit stays at hand here.
    m_HintLine->setToolTip(IdleHint());
    const QRect strip = Control(ActivateNewMapId)->geometry();
    const int line_right = DialogUnitsToPixels(DialogRect{layout.PageWidth - HintLineRightMargin, 0, 0, 0}).left();
    m_HintLine->setGeometry(strip.left(), strip.bottom() + 2, line_right - strip.left(),
                              m_HintLine->fontMetrics().height() + 2);
    m_HintLine->show();
    for (int i = FirstTrailingKey; i < static_cast<int>(keys.size()); ++i) make_key(KeyGroup::Before, i);
    for (int i = FirstTrailingKey; i < static_cast<int>(keys.size()); ++i) make_key(KeyGroup::After, i);
    for (const StripControl& control : layout.CommandStrip) {
        if (control.Id != ActivateNewMapId && control.Id != RestoreStandardMapId) make_strip_control(control);
    }
    FitCaptionsToWidth(captioned);
    std::vector<QPushButton*> shown_inert;  // fitted together, like the radios
    for (const InertButton& inert : layout.InertButtons) {
        auto* button = new QPushButton(ToQString(inert.Caption), this);
        NeverDefault(button);
        TagControl(button, inert.Id);
        button->setGeometry(DialogUnitsToPixels(inert.Rect));
        button->setVisible(inert.Shown);
        if (inert.Shown) shown_inert.push_back(button);
    }
    FitButtonCaptionsToWidth(shown_inert);

    m_Sink->Attach(m_LogEdit);
    m_VendorField = std::make_unique<IdEdit>(m_VendorEdit);
    m_ProductField = std::make_unique<IdEdit>(m_ProductEdit);
    m_Ids = std::make_unique<IdFieldSource>(*m_VendorField, *m_ProductField);

    // The legend pictures of the upper keys, then the raised look for all keys.
    for (const KeyPicture& picture : BeforeKeyPictures()) {
        KeyButton* key = BeforeKey(picture.KeyIndex);
        key->SetPictureById(picture.ResourceId);
        key->SetPictureAlign(KeyButton::PictureAlignment::Overlap);
        key->SetFlatLook(false);
    }
    for (int i = 0; i < RemapKeyCount; ++i) {
        BeforeKey(i)->SetFlatLook(false);
        AfterKey(i)->SetFlatLook(false);
    }

    Control(FullKeySetId)->setChecked(true);
    Control(StdSetupId)->setChecked(true);
    connect(Control(ActivateNewMapId), &QAbstractButton::clicked, this, &LayoutPage::ActivateNewMap);
    connect(Control(RestoreStandardMapId), &QAbstractButton::clicked, this, &LayoutPage::RestoreStandardMap);
    connect(Control(WriteDeviceId), &QAbstractButton::clicked, this, &LayoutPage::FindKeyboardOnly);
    connect(Control(StdSetupId), &QAbstractButton::clicked, this, [this] { SelectLayer(true); });
    connect(Control(FnSetupId), &QAbstractButton::clicked, this, [this] { SelectLayer(false); });
    connect(Control(CompactKeySetId), &QAbstractButton::clicked, this, [this] { ShowCompactKeySet(true); });
    connect(Control(FullKeySetId), &QAbstractButton::clicked, this, [this] { ShowCompactKeySet(false); });

    // The drag gesture watches every press and release on the page and its
    // controls before they are handled, and never takes them away.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

QAbstractButton* LayoutPage::Control(int id) {
    EnsureBuilt();
    return m_ButtonsById.value(id, nullptr);
}

const std::string& LayoutPage::StatusLogText() const { return m_Sink->Content(); }

void LayoutPage::ResetIdEdits() {
    m_VendorEdit->setText(ToQString(DefaultVendorIdText));
    m_ProductEdit->setText(ToQString(DefaultProductIdText));
}

void LayoutPage::showEvent(QShowEvent* event) {
    EnsureBuilt();
    QWidget::showEvent(event);
    ResetIdEdits();
}

void LayoutPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!m_Built) return;
    CancelDrag();
    CancelPick();
    ResetIdEdits();
}

DeviceContext LayoutPage::Context() {
    // A command may reach a page that was never shown; the id edits and the
    // log it works with are made when the page is built.
    EnsureBuilt();
    return DeviceContext{m_Platform, m_Link, *m_Ids, m_Log, *m_CorePrompt};
}

WriteRecordPlace LayoutPage::RecordPlace() const {
    return WriteRecordPlace{m_Records, std::string(SizeCaption(m_Size))};
}

void LayoutPage::ActivateNewMap() {
    DeviceContext context = Context();
    const WriteResult result = WriteLayer(context, m_Editor, !m_Editor.IsStdLayerSelected(), RecordPlace());
    emit WriteAttempted();
    m_CorePrompt->ShowMessage(UploadOutcomeMessage(result.Outcome), PromptIcon::None);
}

void LayoutPage::RestoreStandardMap() {
    DeviceContext context = Context();
    // The page side is an undo step like any edit; undoing it brings the
    // edits back on screen but cannot take the standard map out of the keyboard.
    const WriteResult result = RestoreStandardLayer(
        context,
        [this] {
            RemapEditor reset(m_Editor);
            reset.SetObserver(nullptr);
            reset.ResetStandardLayer();
            PushEdits(reset.Edits(), tr("Restore Standard Map (the keyboard keeps the standard map)"));
        },
        RecordPlace());
    emit WriteAttempted();
    m_CorePrompt->ShowMessage(UploadOutcomeMessage(result.Outcome), PromptIcon::None);
}

void LayoutPage::FindKeyboardOnly() {
    DeviceContext context = Context();
    FindKeyboard(context);
}

void LayoutPage::ShowCompactKeySet(bool compact) {
    for (int i = 0; i < RemapKeyCount; ++i) {
        if (!InCompactSet(i)) continue;
        BeforeKey(i)->setVisible(!compact);
        AfterKey(i)->setVisible(!compact);
        if (compact && i == m_Picked) CancelPick();
    }
}

void LayoutPage::SelectLayer(bool std_layer) {
    if (std_layer) m_Editor.SelectStdLayer();
    else m_Editor.SelectFnLayer();
    CancelPick();
    UpdateKeyNames();
}

void LayoutPage::UpdateKeyNames() {
    if (!m_Built) return;
    const bool fn_layer = !m_Editor.IsStdLayerSelected();
    for (int i = 0; i < RemapKeyCount; ++i) {
        BeforeKey(i)->setAccessibleName(BeforeKeyName(i, fn_layer));
        AfterKey(i)->setAccessibleName(AfterKeyName(i, m_Editor.AfterKey(i), fn_layer));
    }
}

QLabel* LayoutPage::HintLine() {
    EnsureBuilt();
    return m_HintLine;
}

void LayoutPage::PushEdits(const RemapEdits& after, const QString& text) {
    RemapEdits before = m_Editor.Edits();
    if (before == after) return;  // nothing to take back
    m_UndoStack->push(new EditsCommand(m_Editor, std::move(before), after, text));
}

std::optional<KeyMapError> LayoutPage::OpenMapFrom(const std::string& path) {
    RemapEditor loaded(m_Editor);
    loaded.SetObserver(nullptr);
    if (std::optional<KeyMapError> error = LoadKeyMapFile(path, loaded)) return error;
    PushEdits(loaded.Edits(), tr("Open Map %1").arg(QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName()));
    return std::nullopt;
}

std::optional<KeyMapError> LayoutPage::OpenLastWritten(const LastWrittenRecord* std_layer,
                                                       const LastWrittenRecord* fn_layer) {
    // A layer without a record keeps what the page has: its drops, as Save
    // Map would write them.
    KeyMapError error;
    std::optional<KeyMap> map = ParseKeyMap(SaveKeyMap(m_Editor), "", m_Editor.KeyDefs(), error);
    if (!map) return error;
    if (std_layer != nullptr) map->Std = std_layer->Map.Std;
    if (fn_layer != nullptr) map->Fn = fn_layer->Map.Fn;
    RemapEditor loaded(m_Editor);
    loaded.SetObserver(nullptr);
    if (std::optional<KeyMapError> refused =
            ApplyKeyMap(*map, std_layer != nullptr ? std_layer->MapPath : fn_layer != nullptr ? fn_layer->MapPath : "",
                        loaded)) {
        return refused;
    }
    PushEdits(loaded.Edits(), OpenLastWrittenStepText());
    return std::nullopt;
}

void LayoutPage::SetIdleText(const QString& text) {
    m_IdleText = text;
    if (m_HintLine != nullptr && m_Picked < 0) m_HintLine->setText(text);
}

void LayoutPage::RevertPage() {
    const RemapEditor factory(m_Editor.KeyDefs());
    PushEdits(factory.Edits(), tr("Revert Page"));
}

DropResult LayoutPage::DropKey(int source_index, std::vector<int> target_indices, bool swap) {
    if (target_indices.empty()) return DropResult::NoSlot;
    const int target = target_indices.front();
    // Tried on a copy first: a refused drop or one that changes nothing
    // leaves the history (and its redo steps) alone.
    RemapEditor trial(m_Editor);
    trial.SetObserver(nullptr);
    const DropResult result = trial.DropOnto(source_index, target_indices, swap);
    const bool std_layer = m_Editor.IsStdLayerSelected();
    QString status;
    if (result != DropResult::Applied) {
        status = RefusalText(result, source_index, target);
    } else if (trial.Edits() == m_Editor.Edits()) {
        status = tr("%1 already has that; nothing was changed.").arg(PositionName(target));
    } else {
        const QString text = DropText(source_index, target, swap, std_layer);
        m_UndoStack->push(new DropCommand(m_Editor, source_index, std::move(target_indices), swap, text));
        status = text + QLatin1Char('.');
    }
    if (m_HintLine != nullptr) m_HintLine->setText(status);
    return result;
}

void LayoutPage::ActivateKey(KeyGroup group, int index, bool swap) {
    EnsureBuilt();
    if (group == KeyGroup::Before) {
        if (index == m_Picked) CancelPick();
        else SetPicked(index);
        return;
    }
    if (m_Picked < 0) {
        m_HintLine->setText(tr("Pick a key of the upper keyboard first: click it, or press Space or Enter on it."));
        return;
    }
    const int source = m_Picked;
    SetPicked(-1);
    // Where a release would drop: the key and any hidden key parked under it.
    std::vector<int> targets = AfterKeysAt(CentreOfKey(AfterKey(index)));
    if (std::find(targets.begin(), targets.end(), index) == targets.end()) targets.insert(targets.begin(), index);
    DropKey(source, std::move(targets), swap);
}

void LayoutPage::SetPicked(int index) {
    if (m_Picked >= 0) {
        BeforeKey(m_Picked)->SetPicked(false);
        BeforeKey(m_Picked)->setAccessibleDescription(UpperKeyHelp());
    }
    m_Picked = index;
    if (index < 0) {
        m_HintLine->setText(m_IdleText);
        return;
    }
    BeforeKey(index)->SetPicked(true);
    BeforeKey(index)->setAccessibleDescription(PickedKeyHelp());
    m_HintLine->setText(tr("%1 picked: now click a key of the lower keyboard to put it there (hold "
                           "Shift to swap the two). Escape cancels.")
                              .arg(PositionName(index)));
}

bool LayoutPage::CancelPick() {
    if (m_Picked < 0) return false;
    SetPicked(-1);
    return true;
}

std::optional<KeyGroup> LayoutPage::GroupOf(const QObject* object) const {
    if (object == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < m_BeforeKeys.size(); ++i) {
        if (m_BeforeKeys[i] == object) return KeyGroup::Before;
        if (m_AfterKeys[i] == object) return KeyGroup::After;
    }
    return std::nullopt;
}

void LayoutPage::MoveFocus(KeyButton* from, Qt::Key key) {
    const std::optional<KeyGroup> group = GroupOf(from);
    if (!group) return;
    // The group's shown keys, the one with the focus among them.
    std::vector<KeyButton*> shown;
    std::vector<QRect> places;
    for (KeyButton* other : *group == KeyGroup::Before ? m_BeforeKeys : m_AfterKeys) {
        if (other != from && other->isHidden()) continue;
        shown.push_back(other);
        places.push_back(other->geometry());
    }
    const auto here = static_cast<std::size_t>(std::find(shown.begin(), shown.end(), from) - shown.begin());
    if (const std::optional<std::size_t> target = KeyFocusTarget(places, here, key)) {
        shown[*target]->setFocus(Qt::OtherFocusReason);
    }
}

bool LayoutPage::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go from group to group; the arrow keys move inside one.
    // A group is entered at the key that last had the focus in it.
    QWidget* from = QApplication::focusWidget();
    if (from == nullptr || !isAncestorOf(from)) return QWidget::focusNextPrevChild(next);
    const std::optional<KeyGroup> group = GroupOf(from);
    if (group) m_GroupFocus[static_cast<std::size_t>(*group)] = static_cast<KeyButton*>(from);
    for (QWidget* widget = next ? from->nextInFocusChain() : from->previousInFocusChain(); widget != from;
         widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        const std::optional<KeyGroup> widget_group = GroupOf(widget);
        if (group && widget_group == group) continue;
        if (!widget->isVisible() || !widget->isEnabled() || (widget->focusPolicy() & Qt::TabFocus) == 0 ||
            widget->window() != window()) {
            continue;
        }
        if (widget_group) {
            KeyButton* last = m_GroupFocus[static_cast<std::size_t>(*widget_group)];
            if (last != nullptr && last->isVisible()) widget = last;
        }
        widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void LayoutPage::AfterKeyChanged(int index) {
    if (!m_Built) return;  // EnsureBuilt shows every edit when the keys are made
    const AfterKeyState& state = m_Editor.AfterKey(index);
    KeyButton* key = AfterKey(index);
    const QString caption = QString::fromStdString(state.Caption);
    if (key->text() != caption) key->setText(caption);
    // A loaded key map may also take an edit back: no picture, system colours.
    if (key->PictureId() != state.PictureId) {
        key->SetPictureById(state.PictureId);
        key->SetPictureAlign(state.PictureId == NoPicture ? KeyButton::PictureAlignment::Horizontal
                                                          : KeyButton::PictureAlignment::Overlap);
    }
    QColor colour = key->palette().color(QPalette::Active, QPalette::ButtonText);
    if (state.TextColour != KeyTextColour::SystemDefault) colour = state.TextColour == KeyTextColour::Red ? Red : Black;
    key->setAccessibleName(AfterKeyName(index, state, !m_Editor.IsStdLayerSelected()));
    if (key->GetStateColour(KeyButton::StateColour::TextColourOut) != colour ||
        key->GetStateColour(KeyButton::StateColour::TextColourIn) != colour) {
        key->SetStateColour(KeyButton::StateColour::TextColourIn, colour);
        key->SetStateColour(KeyButton::StateColour::TextColourOut, colour);
    }
}

int LayoutPage::BeforeIndexOf(const QObject* object) const {
    for (int i = 0; i < RemapKeyCount; ++i) {
        if (m_BeforeKeys[static_cast<std::size_t>(i)] == object) return i;
    }
    return -1;
}

void LayoutPage::PressAt(const QObject* watched) {
    const int index = BeforeIndexOf(watched);
    const std::optional<int> pushed = m_Editor.Press(index);
    if (index >= 0 && !m_DragCursorShown) {
        QApplication::setOverrideCursor(DragCursor());
        m_DragCursorShown = true;
    }
    if (pushed) BeforeKey(*pushed)->setDown(true);
}

void LayoutPage::ReleaseAt(QPoint global_point, Qt::KeyboardModifiers modifiers) {
    const bool dragging = m_Editor.IsDragActive();
    const int source = m_Editor.DragSource();
    m_Editor.Release({});
    EndDragCursor();
    if (!dragging) return;
    std::vector<int> hits = AfterKeysAt(global_point);
    if (!hits.empty()) DropKey(source, std::move(hits), modifiers.testFlag(Qt::ShiftModifier));
}

QPoint LayoutPage::CentreOfKey(const QWidget* key) { return key->mapToGlobal(key->rect().center()); }

std::vector<int> LayoutPage::AfterKeysAt(QPoint global_point) {
    // Every lower key is tested, hidden ones too; a point on a key's edge
    // hits nothing, so a release between two keys never edits both.
    std::vector<int> hits;
    for (int i = 0; i < RemapKeyCount; ++i) {
        const KeyButton* key = AfterKey(i);
        const QPoint top_left = key->mapToGlobal(QPoint(0, 0));
        const int left = top_left.x();
        const int top = top_left.y();
        const int right = left + key->width();
        const int bottom = top + key->height();
        if (left < global_point.x() && global_point.x() < right && top < global_point.y() &&
            global_point.y() < bottom) {
            hits.push_back(i);
        }
    }
    return hits;
}

void LayoutPage::CancelDrag() {
    if (m_Editor.IsDragActive()) {
        BeforeKey(m_Editor.DragSource())->setDown(false);
        m_Editor.CancelDrag();
    }
    EndDragCursor();
}

void LayoutPage::EndDragCursor() {
    if (m_DragCursorShown) {
        QApplication::restoreOverrideCursor();
        m_DragCursorShown = false;
    }
}

bool LayoutPage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) PressAt(watched);
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            ReleaseAt(mouse->globalPosition().toPoint(), mouse->modifiers());
        }
        break;
    case QEvent::MouseMove:
        if (std::optional<int> pushed = m_Editor.PushedDuringMove()) {
            BeforeKey(*pushed)->setDown(true);
            // The held key would lift itself as the pointer leaves it; the
            // drag keeps it pressed until the release.
            if (watched == BeforeKey(*pushed)) return true;
        }
        break;
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
        CancelDrag();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
