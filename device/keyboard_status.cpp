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
    const HidResult<std::vector<HidInterface>> listed = ListMatchingInterfaces(platform, vendor_id, product_id);
    if (!listed.Ok()) return {KeyboardState::NotConnected, {}, listed.Error};
    // The interface the reports would go to, as a search chooses it.
    const std::vector<const HidInterface*> matches = MatchingInterfaces(listed.Value, vendor_id, product_id);
    const std::optional<ReportTarget> target = ChooseReportTarget(matches);
    if (!target) return {};
    return CheckInterfaceStatus(platform, matches[target->Index]->Path);
}
