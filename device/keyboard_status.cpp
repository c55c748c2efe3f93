/*
 * Tells whether a keyboard could be written now by probing access to its node instead of opening
 * it. It lists, groups and targets interfaces with the search's own functions, then turns the
 * probe's error code into a state.
 */
#include "device/keyboard_status.h"

#include <cerrno>

#include "device/keyboard_search.h"

KeyboardState AccessState(const HidError& probe) {
    if (!probe.Failed()) return KeyboardState::Writable;
    return probe.Code == EACCES || probe.Code == EPERM ? KeyboardState::NoPermission : KeyboardState::OpenFailed;
}

KeyboardStatus CheckInterfaceStatus(HidPlatform& platform, const std::string& path) {
    const HidError probe = platform.ProbeWriteAccess(path);
    return {AccessState(probe), path, probe};
}

KeyboardStatus CheckKeyboardStatus(HidPlatform& platform, UsbId vendor_id, UsbId product_id,
                                   std::string_view wanted) {
    const HidResult<std::vector<HidInterface>> listed = ListMatchingInterfaces(platform, vendor_id, product_id);
    // Any listing failure, ENOMEM included, reads as NotConnected; the error separates it from an
    // empty list, which leaves the error at its default.
    if (!listed.Ok()) return {KeyboardState::NotConnected, {}, listed.Error};
    const std::vector<KeyboardDevice> keyboards =
        GroupKeyboards(MatchingInterfaces(listed.Value, vendor_id, product_id));
    if (keyboards.empty()) return {};
    const KeyboardDevice* keyboard = wanted.empty() ? nullptr : FindKeyboardNamed(keyboards, wanted);
    // More lenient than the search: an unknown name, or several keyboards with none wanted, falls
    // back to the first one listed.
    if (keyboard == nullptr) keyboard = &keyboards.front();
    // The interface the reports would go to, as a search chooses it.
    KeyboardStatus status = CheckInterfaceStatus(platform, keyboard->ReportInterface().Path);
    for (const KeyboardDevice& each : keyboards) status.Keyboards.push_back(KeyboardName(each));
    status.Keyboard = KeyboardName(*keyboard);
    return status;
}
