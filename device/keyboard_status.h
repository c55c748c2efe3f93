#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/hid_platform.h"

// What a writing command would meet right now, told before anything is
// written. The status never opens the keyboard for writing.
enum class KeyboardState {
    Writable,      // connected, and this user may write to it
    NoPermission,  // connected, but this user may not write to it (EACCES)
    OpenFailed,    // connected, but it cannot be opened for another reason
    NotConnected,  // no HID interface with the ids
};

struct KeyboardStatus {
    KeyboardState State = KeyboardState::NotConnected;
    std::string Path;  // the interface the state is about; empty when not connected
    HidError Error;    // why it cannot be written (or why the list could not be had)
    // The keyboards connected, by name (KeyboardName), and the one the state
    // is about.
    std::vector<std::string> Keyboards{};
    std::string Keyboard{};

    bool operator==(const KeyboardStatus& other) const {
        return State == other.State && Path == other.Path && Error.Code == other.Error.Code &&
               Error.Text == other.Error.Text && Keyboards == other.Keyboards && Keyboard == other.Keyboard;
    }
};

// The state of one interface from the platform's access probe; `quillo list`
// and the status line read interfaces alike through it.
KeyboardState AccessState(const HidError& probe);

// The status of the keyboard wanted names (FindKeyboardNamed), or of the
// first one where it names none that is there: of its interface that takes
// the reports, as the search would take it.
KeyboardStatus CheckKeyboardStatus(HidPlatform& platform, UsbId vendor_id, UsbId product_id,
                                   std::string_view wanted = {});

// The status of one interface known to carry the ids.
KeyboardStatus CheckInterfaceStatus(HidPlatform& platform, const std::string& path);
