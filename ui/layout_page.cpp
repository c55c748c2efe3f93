#include "ui/layout_page.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <string>
#include <vector>

#include "layouts/page_key_table.h"
#include "layouts/remap_keys.h"
#include "session/device_context.h"
#include "session/write_session.h"
#include "ui/fit_text.h"
#include "ui/inert_buttons.h"
#include "ui/key_gesture.h"
#include "ui/key_names.h"
#include "ui/keyboard_view.h"
#include "ui/message_prompter.h"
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

// The page's messages from the core are shown in the window's language;
// the prompter behind (a message box, or a test's recorder) gets them so.
class TranslatingPrompter : public Prompter {
public:
    explicit TranslatingPrompter(Prompter& shown) : m_Shown(shown) {}
    void ShowMessage(std::string_view text, PromptIcon icon) override {
        m_Shown.ShowMessage(CoreText("DeviceMessages", text).toStdString(), icon);
    }
    void Confirm(std::string_view question, std::string_view proceed, std::function<void(bool)> answered) override {
        m_Shown.Confirm(CoreText("DeviceMessages", question).toStdString(),
                        CoreText("DeviceMessages", proceed).toStdString(), std::move(answered));
    }
    bool Asking() const override { return m_Shown.Asking(); }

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

// One of the hidden id edits, as the device link sees it. The text is kept
// here until the edit is made (nothing shows it; a search reads it).
class LayoutPage::IdEdit : public IdField {
public:
    explicit IdEdit(std::function<QLineEdit*()> make_edit) : m_MakeEdit(std::move(make_edit)) {}
    void Attach(QLineEdit* edit) {
        m_Edit = edit;
        m_Edit->setText(ToQString(m_Text));
    }
    std::string Text() const override { return m_Edit != nullptr ? m_Edit->text().toStdString() : m_Text; }
    void SetText(std::string_view text) override {
        m_Text = std::string(text);
        if (m_Edit != nullptr) m_Edit->setText(ToQString(text));
    }
    void FocusAndSelectAll() override {
        QLineEdit* edit = m_MakeEdit();
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }

private:
    std::function<QLineEdit*()> m_MakeEdit;
    std::string m_Text;
    QLineEdit* m_Edit = nullptr;
};

// The status log lives in the hidden multi-line edit. The exact text, CR LF
// line ends included, is kept here, since the edit itself keeps only lines.
class LayoutPage::LogSink : public StatusSink {
public:
    // Lines may come before the page is built (a record ignored at start):
    // the edit gets them when it is made.
    void Attach(QPlainTextEdit* edit) {
        m_Edit = edit;
        if (m_Content.empty()) return;
        SetText(m_Content);
        ScrollToEnd();
    }
    std::string Text() const override { return m_Content; }
    void SetText(std::string text) override {
        m_Content = std::move(text);
        if (m_Edit != nullptr) m_Edit->setPlainText(QString::fromStdString(m_Content));
    }
    void ScrollToEnd() override {
        if (m_Edit != nullptr) m_Edit->verticalScrollBar()->setValue(m_Edit->verticalScrollBar()->maximum());
    }
    const std::string& Content() const { return m_Content; }

private:
    std::string m_Content;
    QPlainTextEdit* m_Edit = nullptr;
};

LayoutPage::LayoutPage(LayoutSize size, HidPlatform& platform, Prompter* prompter, QWidget* parent)
    : QWidget(parent),
      m_Size(size),
      m_Model(PageRemapKeys()),
      m_NoticeTimer(new QTimer(this)),
      m_Platform(platform),
      m_OwnPrompter(prompter ? nullptr : std::make_unique<MessageBoxPrompter>(this)),
      m_Prompt(prompter ? *prompter : *m_OwnPrompter),
      m_CorePrompt(std::make_unique<TranslatingPrompter>(m_Prompt)),
      m_Sink(std::make_unique<LogSink>()),
      m_Log(*m_Sink, LocalTimeOfDay, CoreTranslator("DeviceMessages")) {
    m_IdleText = IdleHint();
    ShowOnlyShownChildrenToScreenReaders(*this);
    QFont page_font = font();
    page_font.setPointSize(8);
    setFont(page_font);
    m_VendorField = std::make_unique<IdEdit>([this] { return VendorIdEdit(); });
    m_ProductField = std::make_unique<IdEdit>([this] { return ProductIdEdit(); });
    m_Ids = std::make_unique<IdFieldSource>(*m_VendorField, *m_ProductField);
    ResetIdEdits();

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
    m_Sink->Attach(m_Widgets.LogEdit);
    m_VendorField->Attach(m_Widgets.VendorEdit);
    m_ProductField->Attach(m_Widgets.ProductEdit);
    const auto on_click = [this](PageControl control, auto slot) {
        connect(m_Widgets.Button(control), &QAbstractButton::clicked, this, slot);
    };
    on_click(PageControl::FindKeyboard, [this] { FindKeyboardOnly(); });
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
    on_click(PageControl::ActivateNewMap, [this] { ActivateNewMap(); });
    on_click(PageControl::RestoreStandardMap, [this] { RestoreStandardMap(); });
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

const std::string& LayoutPage::StatusLogText() const { return m_Sink->Content(); }

void LayoutPage::ResetIdEdits() {
    m_VendorField->SetText(DefaultVendorIdText);
    m_ProductField->SetText(DefaultProductIdText);
}

void LayoutPage::showEvent(QShowEvent* event) {
    EnsureBuilt();
    QWidget::showEvent(event);
    ResetIdEdits();
}

void LayoutPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!m_Built) return;
    m_Gesture->CancelDrag();
    CancelPick();
    ResetIdEdits();
}

DeviceContext LayoutPage::Context() {
    // A command may reach a page that was never shown: it is built first, as
    // the page the command speaks of.
    EnsureBuilt();
    return DeviceContext{m_Platform, m_Link, *m_Ids, m_Log, *m_CorePrompt};
}

WriteRecordPlace LayoutPage::RecordPlace() const {
    return WriteRecordPlace{m_Records, std::string(SizeCaption(m_Size)), false, WriteSource::Window};
}

void LayoutPage::WriteAskingAboutRecord(WriteRequest request, std::function<void(const WriteResult&)> finish,
                                        std::string file) {
    WriteRecordPlace place = RecordPlace();
    place.File = std::move(file);
    DeviceContext context = Context();
    WriteResult result = WriteToKeyboard(context, request, place);
    if (result.Outcome != UploadOutcome::RecordNotMarked) {
        finish(result);
        return;
    }
    // Nothing was sent. Written anyway, the old record would still name the
    // map before: only when the user says so.
    const QString question =
        CoreText("DeviceMessages", RecordNotMarkedQuestion).arg(ToQString(result.RecordProblem.value_or("")));
    m_Prompt.Confirm(question.toStdString(), CoreText("DeviceMessages", WriteAnywayButton).toStdString(),
                     [page = QPointer<LayoutPage>(this), request = std::move(request), place, result,
                      finish = std::move(finish)](bool write_anyway) mutable {
                         if (page.isNull()) return;
                         if (!write_anyway) {
                             // Called off: the question said it all, the status log keeps the outcome.
                             page->m_Log.AppendStatus(UploadOutcomeMessage(result.Outcome));
                             finish(result);
                             return;
                         }
                         place.WriteAnyway = true;
                         DeviceContext again = page->Context();
                         finish(WriteToKeyboard(again, request, place));
                     });
}

bool LayoutPage::MayStartWrite() {
    if (!m_Prompt.Asking()) return true;
    ShowNotice(tr("一个问题还在等待回答，键盘没有写入。请先回答问题。"));
    return false;
}

void LayoutPage::ActivateNewMap() {
    if (!MayStartWrite()) return;
    const Layer layer = m_Layer;
    // The table of the press, whenever the question before it is answered.
    WriteAskingAboutRecord(LayerWrite(m_Model.Editor(), layer), [this, layer](const WriteResult& result) {
        if (result.Outcome != UploadOutcome::NewMapActivated) {
            emit WriteAttempted();
            ShowOutcome(result.Outcome);
            return;
        }
        MarkSafe(layer);
        MarkWritten(layer);
        emit WriteAttempted();
        ShowActivated(layer);
    });
}

void LayoutPage::ShowActivated(Layer layer) {
    // The box says which layer went in: the other keeps what it had.
    const QString text = layer == Layer::Std ? tr("启用新布局成功!\n标准层。") : tr("启用新布局成功!\nFn 层。");
    m_Prompt.ShowMessage(text.toStdString(), UploadOutcomeIcon(UploadOutcome::NewMapActivated));
}

void LayoutPage::RestoreStandardMap() {
    RestoreFactoryLayer(Layer::Std, tr("Restore Standard Map (the keyboard keeps the standard map)"));
}

void LayoutPage::RestoreFactoryFnLayer() {
    RestoreFactoryLayer(Layer::Fn, tr("Restore Factory Fn Layer (the keyboard keeps the factory Fn layer)"));
}

void LayoutPage::RestoreFactoryLayer(Layer layer, const QString& step_text) {
    if (!MayStartWrite()) return;
    // The page side is an undo step like any edit; undoing it brings the
    // edits back on screen but cannot take the factory layer out of the keyboard.
    WriteRequest request = FactoryRestore(layer, [this, layer, step_text] {
        RemapEditor reset(m_Model.Editor());
        if (layer == Layer::Fn) {
            reset.ResetFnLayer();
        } else {
            reset.ResetStandardLayer();
        }
        m_Model.PushEdits(reset.Edits(), step_text);
    });
    const UploadOutcome success = request.Success;
    WriteAskingAboutRecord(std::move(request), [this, layer, success](const WriteResult& result) {
        if (result.Outcome == success) {
            MarkSafe(layer);
            MarkWritten(layer);
        }
        emit WriteAttempted();
        ShowOutcome(result.Outcome);
    });
}

void LayoutPage::ShowOutcome(UploadOutcome outcome) {
    // A write the user called off after the question needs no second box.
    if (outcome == UploadOutcome::RecordNotMarked) return;
    m_CorePrompt->ShowMessage(UploadOutcomeMessage(outcome), UploadOutcomeIcon(outcome));
}

void LayoutPage::FindKeyboardOnly() {
    DeviceContext context = Context();
    FindKeyboard(context);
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
    const SizeLayout& layout = LayoutOf(m_Size);
    QStringList keys;
    for (int i = 0; i < RemapKeyCount; ++i) {
        if (layout.IsKeyShown(i) || loaded.LowerKey(i) == m_Model.Editor().LowerKey(i)) continue;
        QStringList sizes;
        for (const SizeInfo& info : SizesInDisplayOrder()) {
            if (LayoutOf(info.Size).IsKeyShown(i)) sizes << ToQString(SizeCaption(info.Size));
        }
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

void LayoutPage::WriteAgain(const HistoryRecord& record, std::function<void(bool)> written) {
    if (!MayStartWrite()) return;
    const Layer layer = record.Entry.FnLayer ? Layer::Fn : Layer::Std;
    WriteAskingAboutRecord(
        HistoryWrite(record),
        [this, layer, written = std::move(written)](const WriteResult& result) {
            emit WriteAttempted();
            const bool whole = result.Outcome == UploadOutcome::NewMapActivated;
            if (whole) {
                ShowActivated(layer);
            } else {
                ShowOutcome(result.Outcome);
            }
            if (written) written(whole);
        },
        record.Entry.File);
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

void LayoutPage::ActivateKey(KeyGroup group, int index, bool swap) {
    EnsureBuilt();
    m_Gesture->Activate(group, index, swap);
}

int LayoutPage::PickedKey() const { return m_Gesture ? m_Gesture->PickedKey() : -1; }

bool LayoutPage::CancelPick() { return m_Gesture && m_Gesture->CancelPick(); }

bool LayoutPage::IsDragActive() const { return m_Gesture && m_Gesture->IsDragActive(); }

void LayoutPage::CancelDrag() {
    if (m_Gesture) m_Gesture->CancelDrag();
}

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
