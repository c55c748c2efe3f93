#include "session/keyboard_status_tracker.h"

std::string KeyboardStatusText(const KeyboardStatus& status, const TextTranslator& translate) {
    switch (status.State) {
    case KeyboardState::Writable: return FillTemplate(TranslatedText(translate, WritableStatusText), {status.Path});
    case KeyboardState::NoPermission:
        return FillTemplate(TranslatedText(translate, NoPermissionStatusText), {status.Path});
    case KeyboardState::OpenFailed:
        return FillTemplate(TranslatedText(translate, OpenFailedStatusText), {status.Path, status.Error.Text});
    case KeyboardState::NotConnected: break;
    }
    return TranslatedText(translate, NotConnectedStatusText);
}

KeyboardStatusTracker::KeyboardStatusTracker(HidPlatform& platform, UsbId vendor_id, UsbId product_id)
    : m_Platform(platform), m_VendorId(vendor_id), m_ProductId(product_id) {}

bool KeyboardStatusTracker::Choose(std::string name) {
    m_Wanted = std::move(name);
    return Refresh();
}

bool KeyboardStatusTracker::Refresh() {
    KeyboardStatus status = CheckKeyboardStatus(m_Platform, m_VendorId, m_ProductId, m_Wanted);
    if (status.Keyboard != m_Wanted) m_Wanted.clear();  // it went
    // A list that cannot be had is "not connected"; its cause is for the log, not the line.
    if (status.State == KeyboardState::NotConnected) status = {};
    const bool changed = !(status == m_Status);
    m_Status = std::move(status);
    return changed;
}

bool KeyboardStatusTracker::Apply(const std::vector<HidChange>& changes) {
    bool look_again = false;
    bool recheck_node = false;
    for (const HidChange& change : changes) {
        const bool ours = !m_Status.Path.empty() && change.Path == m_Status.Path;
        if (change.Action != HidChange::Kind::Changed) {
            look_again = true;  // a keyboard, or an interface of one, came or went
        } else if (ours) {
            recheck_node = true;  // its permissions may have changed
        } else if (m_Status.State != KeyboardState::Writable) {
            look_again = true;  // this may be the keyboard, or a writable one
        }
    }
    if (look_again) return Refresh();
    if (!recheck_node) return false;
    KeyboardStatus status = CheckInterfaceStatus(m_Platform, m_Status.Path);
    status.Keyboards = m_Status.Keyboards;
    status.Keyboard = m_Status.Keyboard;
    const bool changed = !(status == m_Status);
    m_Status = std::move(status);
    return changed;
}
