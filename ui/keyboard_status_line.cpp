#include "ui/keyboard_status_line.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>

#include "ui/qt_values.h"
#include "ui/translations.h"

KeyboardStatusLine::KeyboardStatusLine(HidPlatform& platform, UsbId vendor_id, UsbId product_id,
                                       QWidget* parent)
    : QWidget(parent), m_Platform(platform), m_Tracker(platform, vendor_id, product_id) {
    m_Label = new QLabel(this);
    // Plain text unless the link is shown: a rich-text label costs the
    // window's start a text document.
    m_Label->setTextFormat(Qt::PlainText);
    // The name stays the text itself, so a screen reader reads the status.
    m_Label->setAccessibleDescription(tr("Keyboard status"));
    connect(m_Label, &QLabel::linkActivated, this, &KeyboardStatusLine::HowToFixRequested);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 4);
    layout->addWidget(m_Label, 1);

    const int descriptor = m_Platform.ChangeDescriptor();
    if (descriptor >= 0) {
        m_Notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(m_Notifier, &QSocketNotifier::activated, this, &KeyboardStatusLine::TakeChanges);
    } else {
        // No device events to be had (no udev here): ask again now and then.
        m_Poll = new QTimer(this);
        connect(m_Poll, &QTimer::timeout, this, &KeyboardStatusLine::Refresh);
        m_Poll->start(PollMilliseconds);
    }
    // The first look costs well under a millisecond: the line is drawn once,
    // with its text, in the window's first frame.
    Refresh();
}

KeyboardStatusLine::~KeyboardStatusLine() = default;

QString KeyboardStatusLine::Text() const { return m_Label->text(); }

void KeyboardStatusLine::Refresh() {
    if (m_Notifier != nullptr) m_Platform.TakeChanges();  // a full look covers them
    m_Tracker.Refresh();
    Show();
}

void KeyboardStatusLine::TakeChanges() {
    if (m_Tracker.Apply(m_Platform.TakeChanges())) Show();
}

void KeyboardStatusLine::ChooseKeyboard(const std::string& name) {
    if (m_Tracker.Choose(name)) Show();
}

void KeyboardStatusLine::Show() {
    const KeyboardStatus& status = Status();
    const bool several = status.Keyboards.size() > 1;
    if (several && m_Chooser == nullptr) {
        m_Chooser = new QComboBox(this);
        m_Chooser->setAccessibleName(tr("写入的键盘"));
        m_Chooser->setToolTip(tr("“启用新布局”和“恢复标准布局”写入这个键盘"));
        m_Chooser->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        layout()->addWidget(m_Chooser);
        connect(m_Chooser, &QComboBox::activated, this,
                [this](int index) { ChooseKeyboard(m_Chooser->itemText(index).toStdString()); });
    }
    if (m_Chooser != nullptr) {
        QStringList names;
        for (const std::string& name : status.Keyboards) names << QString::fromStdString(name);
        QStringList shown;
        for (int i = 0; i < m_Chooser->count(); ++i) shown << m_Chooser->itemText(i);
        if (shown != names) {
            m_Chooser->clear();
            m_Chooser->addItems(names);
        }
        m_Chooser->setCurrentIndex(static_cast<int>(names.indexOf(QString::fromStdString(status.Keyboard))));
        m_Chooser->setVisible(several);
    }
    if (status.Keyboards != m_ShownKeyboards || status.Keyboard != m_ShownKeyboard) {
        m_ShownKeyboards = status.Keyboards;
        m_ShownKeyboard = status.Keyboard;
        emit KeyboardsChanged();
    }
    QString text = ToQString(KeyboardStatusText(Status(), CoreTranslator("KeyboardStatus")));
    const bool link = Status().State == KeyboardState::NoPermission;
    if (link) {
        text = text.toHtmlEscaped() + QStringLiteral(" <a href=\"fix\">") +
               CoreText("KeyboardStatus", HowToFixLinkText).toHtmlEscaped() + QStringLiteral("</a>");
    }
    m_Label->setTextFormat(link ? Qt::RichText : Qt::PlainText);
    // Only a link makes the line a place to click or Tab to; plain status
    // text takes no focus and no pointer.
    m_Label->setTextInteractionFlags(link ? Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard
                                          : Qt::NoTextInteraction);
    if (m_Label->text() != text) m_Label->setText(text);
}
