#include "ui/layout_page.h"

#include <QApplication>
#include <QButtonGroup>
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

#include <stdexcept>
#include <string>
#include <vector>

#include "commands/upload_commands.h"
#include "layouts/key_pictures.h"
#include "layouts/page_key_table.h"
#include "layouts/remap_keys.h"
#include "layouts/size_layout.h"
#include "ui/dialog_units.h"
#include "ui/fit_text.h"
#include "ui/key_button.h"
#include "ui/message_prompter.h"
#include "ui/program_resources.h"
#include "ui/qt_text.h"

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
      m_Platform(platform),
      m_OwnPrompter(prompter ? nullptr : std::make_unique<MessageBoxPrompter>(this)),
      m_Prompt(prompter ? *prompter : *m_OwnPrompter),
      m_Sink(std::make_unique<LogSink>()),
      m_Log(*m_Sink) {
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
        if (group == KeyGroup::Before) {
            TagControl(button, key.BeforeId);
            m_BeforeKeys[static_cast<std::size_t>(index)] = button;
        } else {
            TagControl(button, key.AfterId);
            m_AfterKeys[static_cast<std::size_t>(index)] = button;
        }
    };
    auto make_box = [this](const GroupBoxFrame& frame) {
        auto* box = new QGroupBox(ToQString(frame.Caption), this);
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
        const QString caption = ToQString(control.Caption);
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
    connect(Control(StdSetupId), &QAbstractButton::clicked, this, [this] { m_Editor.SelectStdLayer(); });
    connect(Control(FnSetupId), &QAbstractButton::clicked, this, [this] { m_Editor.SelectFnLayer(); });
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
    ResetIdEdits();
}

DeviceContext LayoutPage::Context() {
    // A command may reach a page that was never shown; the id edits and the
    // log it works with are made when the page is built.
    EnsureBuilt();
    return DeviceContext{m_Platform, m_Link, *m_VendorField, *m_ProductField, m_Log, m_Prompt};
}

void LayoutPage::ActivateNewMap() {
    DeviceContext context = Context();
    const UploadOutcome outcome = ActivateNewMapOnDevice(context, m_Editor.TableToUpload());
    m_Prompt.ShowMessage(UploadOutcomeMessage(outcome), PromptIcon::None);
}

void LayoutPage::RestoreStandardMap() {
    DeviceContext context = Context();
    const UploadOutcome outcome =
        RestoreStandardMapOnDevice(context, [this] { return m_Editor.ResetStandardLayer(); });
    m_Prompt.ShowMessage(UploadOutcomeMessage(outcome), PromptIcon::None);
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
    }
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

void LayoutPage::ReleaseAt(QPoint global_point) {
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
    m_Editor.Release(hits);
    EndDragCursor();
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
            ReleaseAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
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
