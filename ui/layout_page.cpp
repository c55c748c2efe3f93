#include "ui/layout_page.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <string>
#include <vector>

#include "layouts/hidden_changes.h"
#include "layouts/page_key_table.h"
#include "layouts/remap_keys.h"
#include "ui/fit_text.h"
#include "ui/inert_buttons.h"
#include "ui/key_gesture.h"
#include "ui/key_names.h"
#include "ui/keyboard_view.h"
#include "ui/program_resources.h"
#include "ui/qt_values.h"
#include "ui/shown_children_accessible.h"
#include "ui/translations.h"
#include "ui/zoom.h"

namespace {

const QColor Red = QColor::fromRgb(255, 0, 0);
// Where a layer radio keeps the font the page fitted its caption to.
constexpr char FittedFont[] = "quillo_fitted_font";
const QColor Black = QColor::fromRgb(0, 0, 0);

// The Edit menu's name of the step of File > Open Last Written Map.
QString OpenLastWrittenStepText() { return LayoutPage::tr("Open Last Written Map"); }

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
QString DropText(int source, int target, bool swap, Layer layer) {
    const bool std_layer = layer == Layer::Std;
    if (swap && source != target) {
        return (std_layer ? LayoutPage::tr("Swap %1 and %2") : LayoutPage::tr("Swap %1 and %2 in the Fn layer"))
            .arg(PositionName(source), PositionName(target));
    }
    return (std_layer ? LayoutPage::tr("%1 onto %2") : LayoutPage::tr("%1 onto %2 in the Fn layer"))
        .arg(PositionName(source), PositionName(target));
}

}  // namespace

LayoutPage::LayoutPage(LayoutSize size, HidPlatform& platform, Prompter* prompter, QWidget* parent)
    : QWidget(parent),
      m_Size(size),
      m_Model(PageRemapKeys()),
      m_NoticeTimer(new QTimer(this)),
      m_Writes(size, m_Model, platform, prompter, this,
               PageWrites::PageSide{[this] { EnsureBuilt(); }, [this] { return VendorIdEdit(); },
                                    [this] { return ProductIdEdit(); },
                                    [this](const QString& text) { ShowNotice(text); },
                                    [this](Layer layer) { MarkWritten(layer); }}) {
    m_IdleText = IdleHint();
    ShowOnlyShownChildrenToScreenReaders(*this);
    QFont page_font = font();
    page_font.setPointSize(8);
    setFont(page_font);

    m_Model.SetObserver(this);
    // Every edit is an undo step, and so is taking one back.
    connect(&m_Model.UndoStack(), &QUndoStack::indexChanged, this, &LayoutPage::UpdateLayerMarks);
    m_NoticeTimer->setObjectName(QStringLiteral("noticeTimer"));
    m_NoticeTimer->setSingleShot(true);
    m_NoticeTimer->setInterval(NoticeTime);
    connect(m_NoticeTimer, &QTimer::timeout, this, &LayoutPage::EndNotice);
}

LayoutPage::~LayoutPage() = default;

void LayoutPage::EnsureBuilt() {
    if (m_Built) return;
    m_Built = true;
    // Built at actual size, then zoomed as a whole.
    if (m_Zoom != 1.0) ZoomWidgets(*this, 1.0);
    m_Widgets = PageBuilder::Build(*this, m_Size, m_IdleText);
    if (m_Zoom != 1.0) ZoomWidgets(*this, m_Zoom);
    ConnectPageControls();
    if (InertButtons* inert = m_Widgets.Inert) {
        connect(inert, &InertButtons::Pressed, this,
                [this, inert](int index) { m_Widgets.HintLine->setText(InertKeyHelp(inert->Caption(index))); });
    }
    m_Gesture = std::make_unique<KeyGesture>(
        m_Widgets, m_IdleText,
        [this](int source, std::vector<int> targets, bool swap) { DropKey(source, std::move(targets), swap); },
        [this](int source) -> std::optional<QString> {
            // In the Fn layer a key without a function has nothing to give,
            // whichever key it would be dropped onto.
            if (m_Layer != Layer::Fn || m_Model.Editor().KeyDefs()[CheckedKeyIndex(source)].PictureId != NoPicture)
                return std::nullopt;
            return RefusalText(DropResult::NoPicture, source, source);
        });
    for (int i = 0; i < RemapKeyCount; ++i) AfterKeyChanged(i);  // edits made before the widgets existed
    UpdateKeyNames();
    UpdateLayerMarks();
}

void LayoutPage::SetZoom(double zoom) {
    m_Zoom = zoom;
    if (m_Built) ZoomWidgets(*this, zoom);
}

void LayoutPage::EnsureHiddenControls() {
    EnsureBuilt();
    if (m_Widgets.LogEdit != nullptr) return;
    PageBuilder::BuildHidden(*this, m_Size, m_Widgets);
    m_Writes.AttachHiddenControls(m_Widgets.LogEdit, m_Widgets.VendorEdit, m_Widgets.ProductEdit);
    const auto on_click = [this](PageControl control, auto slot) {
        connect(m_Widgets.Button(control), &QAbstractButton::clicked, this, slot);
    };
    on_click(PageControl::FindKeyboard, [this] { m_Writes.FindKeyboardOnly(); });
    on_click(PageControl::CompactKeySet, [this] { ShowCompactKeySet(true); });
    on_click(PageControl::FullKeySet, [this] { ShowCompactKeySet(false); });
}

KeyboardView& LayoutPage::BeforeKeys() { return Keys(KeyGroup::Before); }

KeyboardView& LayoutPage::AfterKeys() { return Keys(KeyGroup::After); }

KeyboardView& LayoutPage::Keys(KeyGroup group) {
    EnsureBuilt();
    return m_Widgets.Keys(group);
}

QLineEdit* LayoutPage::VendorIdEdit() {
    EnsureHiddenControls();
    return m_Widgets.VendorEdit;
}

QLineEdit* LayoutPage::ProductIdEdit() {
    EnsureHiddenControls();
    return m_Widgets.ProductEdit;
}

void LayoutPage::ConnectPageControls() {
    const auto on_click = [this](PageControl control, auto slot) {
        connect(m_Widgets.Button(control), &QAbstractButton::clicked, this, slot);
    };
    on_click(PageControl::ActivateNewMap, [this] { m_Writes.ActivateNewMap(m_Layer); });
    on_click(PageControl::RestoreStandardMap, [this] { m_Writes.RestoreStandardMap(); });
    for (PageControl command : {PageControl::ActivateNewMap, PageControl::RestoreStandardMap})
        m_Widgets.Button(command)->installEventFilter(this);
    // The radios are followed whichever way they are checked: a click, the
    // arrow keys, or a screen reader's toggle.
    for (const auto& [control, layer] :
         {std::pair{PageControl::StdLayer, Layer::Std}, {PageControl::FnLayer, Layer::Fn}}) {
        connect(m_Widgets.Button(control), &QAbstractButton::toggled, this, [this, layer](bool checked) {
            if (checked) SelectLayer(layer);
        });
    }
}

QAbstractButton* LayoutPage::Button(PageControl control) {
    EnsureBuilt();
    if (m_Widgets.Button(control) == nullptr) EnsureHiddenControls();
    return m_Widgets.Button(control);
}

InertButtons* LayoutPage::Inert() {
    EnsureBuilt();
    return m_Widgets.Inert;
}

void LayoutPage::showEvent(QShowEvent* event) {
    EnsureBuilt();
    QWidget::showEvent(event);
    m_Writes.ResetIds();
}

void LayoutPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!m_Built) return;
    m_Gesture->CancelDrag();
    CancelPick();
    m_Writes.ResetIds();
}

void LayoutPage::ShowCompactKeySet(bool compact) {
    for (int i = 0; i < RemapKeyCount; ++i) {
        if (!InCompactSet(i)) continue;
        BeforeKeys().SetShown(i, !compact);
        AfterKeys().SetShown(i, !compact);
        if (compact && i == PickedKey()) CancelPick();
    }
}

void LayoutPage::SelectLayer(Layer layer) {
    if (m_Layer == layer) return;
    m_Layer = layer;
    CancelPick();
    // The lower keys show the edits of the layer selected, and only those.
    if (m_Built) {
        for (int i = 0; i < RemapKeyCount; ++i) AfterKeyChanged(i);
    }
    UpdateKeyNames();
}

void LayoutPage::MarkWritten(Layer layer) {
    m_Model.MarkWritten(layer);
    UpdateLayerMarks();
}

void LayoutPage::UpdateLayerMarks() {
    if (!m_Built) return;  // EnsureBuilt marks the radios when they are made
    for (const auto& [control, layer] :
         {std::pair{PageControl::StdLayer, Layer::Std}, {PageControl::FnLayer, Layer::Fn}}) {
        QAbstractButton* radio = m_Widgets.Button(control);
        // The name stays the caption (PageBuilder names the radio by it);
        // the mark is a star after it.
        const QString caption = radio->accessibleName();
        const bool unwritten = m_Model.HasUnwrittenEdits(layer);
        if (radio->text() == (unwritten ? LayerMarkedCaption(caption) : caption)) continue;
        // The caption's font as the page fitted it; a marked caption that
        // does not fit steps down on its own, the unmarked one keeps it.
        const QVariant fitted = radio->property(FittedFont);
        if (!fitted.isValid()) radio->setProperty(FittedFont, radio->font());
        radio->setFont(radio->property(FittedFont).value<QFont>());
        radio->setText(unwritten ? LayerMarkedCaption(caption) : caption);
        if (unwritten) {
            QWidget* widget = radio;
            FitCaptionsToWidth(std::span<QWidget* const>(&widget, 1));
        }
        radio->setAccessibleDescription(unwritten ? LayerUnwrittenDescription() : QString());
    }
}

void LayoutPage::UpdateKeyNames() {
    if (!m_Built) return;
    const bool fn_layer = m_Layer == Layer::Fn;
    for (int i = 0; i < RemapKeyCount; ++i) {
        BeforeKeys().SetName(i, BeforeKeyName(i, fn_layer));
        AfterKeys().SetName(i, AfterKeyName(m_Model.Editor(), i, fn_layer));
    }
}

std::vector<QWidget*> LayoutPage::TabStops() {
    EnsureBuilt();
    auto* fn = m_Widgets.Button(PageControl::FnLayer);
    return {m_Widgets.BeforeKeys, m_Widgets.AfterKeys, m_Widgets.Button(PageControl::ActivateNewMap),
            m_Widgets.Button(PageControl::RestoreStandardMap),
            fn->isChecked() ? fn : m_Widgets.Button(PageControl::StdLayer)};
}

QLabel* LayoutPage::HintLine() {
    EnsureBuilt();
    return m_Widgets.HintLine;
}

std::optional<KeyMapError> LayoutPage::RefuseHiddenChanges(const RemapEditor& loaded, std::string_view file) const {
    // A map may change keys this size does not show; taking it here would
    // write edits the window cannot show. The keys are named, with the
    // sizes that show them.
    QStringList keys;
    for (const int i : HiddenChangedKeys(m_Size, loaded, m_Model.Editor())) {
        QStringList sizes;
        for (const LayoutSize size : SizesShowingKey(i)) sizes << ToQString(SizeCaption(size));
        keys << tr("%1 (shown on %2)").arg(PositionName(i), sizes.join(QStringLiteral(", ")));
    }
    if (keys.isEmpty()) return std::nullopt;
    return KeyMapError{std::string(file), "",
                       tr("it changes keys that %1 does not show: %2. Show a size that has those keys and open "
                          "the map there.")
                           .arg(ToQString(SizeCaption(m_Size)), keys.join(QStringLiteral("; ")))
                           .toStdString()};
}

std::optional<KeyMapError> LayoutPage::OpenMapFrom(const std::string& path) {
    RemapEditor loaded(m_Model.Editor());
    if (std::optional<KeyMapError> error = LoadKeyMapFile(path, loaded)) return error;
    if (std::optional<KeyMapError> refused = RefuseHiddenChanges(loaded, path)) return refused;
    m_Model.PushEdits(loaded.Edits(),
                      tr("Open Map %1").arg(QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName()));
    return std::nullopt;
}

std::optional<KeyMapError> LayoutPage::OpenLastWritten(const LastWrittenRecord* std_layer,
                                                       const LastWrittenRecord* fn_layer, const QString& step_text) {
    // A layer without a record keeps what the page has: its drops, as Save
    // Map would write them.
    KeyMapError error;
    std::optional<KeyMap> map = ParseKeyMap(SaveKeyMap(m_Model.Editor()), "", m_Model.Editor().KeyDefs(), error);
    if (!map) return error;
    if (std_layer != nullptr) map->Std = std_layer->Map.Std;
    if (fn_layer != nullptr) map->Fn = fn_layer->Map.Fn;
    RemapEditor loaded(m_Model.Editor());
    const std::string& map_path = std_layer != nullptr  ? std_layer->MapPath
                                  : fn_layer != nullptr ? fn_layer->MapPath
                                                        : std::string();
    if (std::optional<KeyMapError> refused = ApplyKeyMap(*map, map_path, loaded)) return refused;
    if (std::optional<KeyMapError> refused = RefuseHiddenChanges(loaded, map_path)) return refused;
    m_Model.PushEdits(loaded.Edits(), step_text.isEmpty() ? OpenLastWrittenStepText() : step_text);
    return std::nullopt;
}

void LayoutPage::SetIdleText(const QString& text) {
    m_IdleText = text;
    // A notice keeps the line until it ends; the new idle text follows it.
    if (m_Widgets.HintLine == nullptr || PickedKey() >= 0) return;
    if (m_NoticeTimer->isActive() && m_Widgets.HintLine->text() == m_Notice) return;
    m_Widgets.HintLine->setText(text);
}

void LayoutPage::ShowNotice(const QString& text) {
    EnsureBuilt();
    if (!m_NoticeTimer->isActive()) m_BeforeNotice = m_Widgets.HintLine->text();
    m_Notice = text;
    m_Widgets.HintLine->setText(text);
    m_NoticeTimer->start();
}

bool LayoutPage::eventFilter(QObject* watched, QEvent* event) {
    // Observed, never taken: the button and the window see the key as before.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button != nullptr && !key->isAutoRepeat() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            ShowNotice(tr("回车键不会写入键盘：请单击“%1”，或在它有焦点时按空格键。")
                           .arg(button->text().remove(QLatin1Char('&'))));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LayoutPage::EndNotice() {
    // A pick or a drop that said something else meanwhile keeps the line.
    // A pick still pending was there before the notice (a new one would
    // have said so): its words come back.
    if (m_Widgets.HintLine->text() == m_Notice) {
        m_Widgets.HintLine->setText(PickedKey() >= 0 ? m_BeforeNotice : m_IdleText);
    }
    m_Notice.clear();
}

void LayoutPage::RevertPage() {
    const RemapEditor factory(m_Model.Editor().KeyDefs());
    m_Model.PushEdits(factory.Edits(), tr("Revert Page"));
}

DropResult LayoutPage::DropKey(int source_index, std::vector<int> target_indices, bool swap) {
    if (target_indices.empty()) return DropResult::NoSlot;
    const int target = target_indices.front();
    // Only keys this size shows take part: an edit the window cannot show
    // would still be written.
    const SizeLayout& layout = LayoutOf(m_Size);
    const auto hidden = [&layout](int index) { return !layout.IsKeyShown(static_cast<int>(CheckedKeyIndex(index))); };
    std::optional<int> missing;
    if (hidden(source_index)) missing = source_index;
    for (const int other : target_indices) {
        if (!missing && hidden(other)) missing = other;
    }
    if (missing) {
        if (m_Widgets.HintLine != nullptr) {
            m_Widgets.HintLine->setText(tr("%1 is not on %2; nothing was changed.")
                                            .arg(PositionName(*missing), ToQString(SizeCaption(m_Size))));
        }
        return DropResult::NoSlot;
    }
    // Tried on a copy first: a refused drop or one that changes nothing
    // leaves the history (and its redo steps) alone.
    RemapEditor trial(m_Model.Editor());
    const DropOutcome outcome = trial.DropOnto(m_Layer, source_index, target_indices, swap);
    QString status;
    if (outcome.Result != DropResult::Applied) {
        // The drop that refused names its keys: a swap's second half drops
        // the target's upper key onto the source's position.
        status = RefusalText(outcome.Result, outcome.RefusedSource, outcome.RefusedTarget);
    } else if (trial.Edits() == m_Model.Editor().Edits()) {
        status = tr("%1 already has that; nothing was changed.").arg(PositionName(target));
    } else {
        // The step holds the edits after the drop: redo never replays it,
        // whatever layer is shown by then.
        const QString text = DropText(source_index, target, swap, m_Layer);
        m_Model.PushEdits(trial.Edits(), text);
        status = text + QLatin1Char('.');
    }
    if (m_Widgets.HintLine != nullptr) m_Widgets.HintLine->setText(status);
    return outcome.Result;
}

KeyGesture& LayoutPage::Gesture() {
    EnsureBuilt();
    return *m_Gesture;
}

int LayoutPage::PickedKey() const { return m_Gesture ? m_Gesture->PickedKey() : -1; }

bool LayoutPage::CancelPick() { return m_Gesture && m_Gesture->CancelPick(); }

void LayoutPage::AfterKeyChanged(int index) {
    if (!m_Built) return;  // EnsureBuilt shows every edit when the keys are made
    const RemapEditor& editor = m_Model.Editor();
    const LowerKeyEdit& edit = editor.LowerKey(index);
    KeyboardView& keys = AfterKeys();
    // The key shows the edits of the layer selected only: in the standard
    // layer the caption dropped on it, in the Fn layer the function's picture
    // over its own caption. The key's own caption is this size's.
    const bool std_layer = m_Layer == Layer::Std;
    // A position that holds another code is marked, whatever its caption reads.
    const Layer layer = std_layer ? Layer::Std : Layer::Fn;
    const bool edited = (std_layer ? edit.StdSource : edit.FnSource) >= 0 || editor.HoldsOtherCode(layer, index);
    keys.SetCaption(index, std_layer && edit.StdSource >= 0 ? ShownCaption(editor, index)
                                                            : ToQString(LayoutOf(m_Size).KeyCaption(index)));
    const int picture = std_layer ? NoPicture : ShownPicture(editor, index);
    if (keys.PictureId(index) != picture) keys.SetPictureById(index, picture);
    // A key a restore reset after its last drop is black ("Restore Standard
    // Map" leaves every key so).
    QColor colour = keys.palette().color(QPalette::Active, QPalette::ButtonText);
    if (edited)
        colour = Red;
    else if (edit.ResetByRestore)
        colour = Black;
    keys.SetName(index, AfterKeyName(editor, index, !std_layer));
    keys.SetTextColour(index, colour);
}
