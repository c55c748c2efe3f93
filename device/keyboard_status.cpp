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

KeyboardStatus CheckKeyboardStatus(HidPlatform& platform, std::uint32_t vendor_id, std::uint32_t product_id) {
    const HidResult<HidInterfaceList> listed = platform.ListInterfaces();
    if (!listed.Ok()) return {KeyboardState::NotConnected, {}, listed.Error};
    KeyboardStatus status;
    WalkMatchingInterfaces(platform, listed.Value, vendor_id, product_id, [&](std::size_t, const std::string& path) {
        status = CheckInterfaceStatus(platform, path);
        return false;
    });
    platform.FreeList(listed.Value);
    return status;
}
