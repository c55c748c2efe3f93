#include "ui/keyboard_status_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>

#include "ui/qt_text.h"

KeyboardStatusLine::KeyboardStatusLine(HidPlatform& platform, std::uint32_t vendor_id, std::uint32_t product_id,
                                       QWidget* parent)
    : QWidget(parent), m_Platform(platform), m_Tracker(platform, vendor_id, product_id) {
    m_Label = new QLabel(this);
    m_Label->setTextFormat(Qt::RichText);
    m_Label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_Label->setAccessibleName(QStringLiteral("Keyboard status"));
    connect(m_Label, &QLabel::linkActivated, this, &KeyboardStatusLine::HowToFixRequested);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 4);
    layout->addWidget(m_Label);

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
    m_Label->setText(ToQString(KeyboardStatusText(Status())));
    // The first look comes once the window is up, so it never delays it.
    QTimer::singleShot(0, this, &KeyboardStatusLine::Refresh);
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

void KeyboardStatusLine::Show() {
    QString text = ToQString(KeyboardStatusText(Status())).toHtmlEscaped();
    if (Status().State == KeyboardState::NoPermission) {
        text += QStringLiteral(" <a href=\"fix\">") + ToQString(HowToFixLinkText) + QStringLiteral("</a>");
    }
    if (m_Label->text() != text) m_Label->setText(text);
}
