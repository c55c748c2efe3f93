/*
 * Derives a name for a device's port from the spelling of its sysfs path alone, without reading
 * the file system. DevicePlace splits the path, looks from the deepest component upwards for a USB
 * device and then its root hub, and takes the component before the hub as the controller. If that
 * chain is incomplete, it falls back to the HID_PHYS text and then to the path's last component.
 */
#include "device/device_place.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <vector>

namespace {

// Empty parts are dropped, so "/sys//devices/" gives "sys" and "devices". The views point into
// path's text and are valid only as long as it is.
std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
}

// A USB device's sysfs name: the bus, '-' and the ports from the root
// ("1-2", "3-1.4.2"); an interface adds ":CONFIG.INTERFACE".
bool IsUsbDeviceName(std::string_view name) {
    // Each port between dots must be all digits: "3-1.4.2" passes with 1, 4 and 2, while the
    // interface "1-2:1.0" fails at "2:1".
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || !AllDigits(name.substr(0, dash))) return false;
    std::string_view ports = name.substr(dash + 1);
    while (true) {
        const std::size_t dot = ports.find('.');
        if (!AllDigits(ports.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return true;
        ports.remove_prefix(dot + 1);
    }
}

// "usb1": a USB bus's root hub.
bool IsRootHubName(std::string_view name) { return name.starts_with("usb") && AllDigits(name.substr(3)); }

// "0000:00:14.0": a PCI device.
bool IsPciName(std::string_view name) {
    if (name.size() != 12 || name[4] != ':' || name[7] != ':' || name[10] != '.') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11}) {
        if (std::isxdigit(static_cast<unsigned char>(name[i])) == 0) return false;
    }
    return true;
}

}  // namespace

std::string DevicePlace(std::string_view sysfs_path, std::string_view hid_phys) {
    const std::vector<std::string_view> parts = Components(sysfs_path);
    // The deepest USB device above the HID device is the keyboard itself;
    // the root hub above the first USB device, the controller above that.
    for (std::size_t i = parts.size(); i-- > 1;) {
        if (!IsUsbDeviceName(parts[i])) continue;
        std::size_t hub = i;
        while (hub > 0 && !IsRootHubName(parts[hub])) --hub;
        // Without a hub, or with nothing before it to be the controller, the fallbacks below name
        // the device.
        if (hub == 0 || !IsRootHubName(parts[hub])) break;
        // For ".../0000:00:14.0/usb1/1-2/1-2.1/..." the device is "1-2.1", the hub "usb1" and the
        // place "pci-0000:00:14.0-usb-0:2.1".
        const std::string_view controller = parts[hub - 1];
        const bool pci = IsPciName(controller);
        const bool platform = !pci && std::find(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(hub),
                                                "platform") != parts.begin() + static_cast<std::ptrdiff_t>(hub);
        std::string place = pci ? "pci-" : platform ? "platform-" : "";
        place += controller;
        place += "-usb-0:";
        place += parts[i].substr(parts[i].find('-') + 1);
        return place;
    }
    if (!hid_phys.empty()) {
        const std::size_t slash = hid_phys.rfind('/');
        // Text whose only slash is its first character is kept whole, since cutting there would
        // leave an empty name.
        return std::string(slash == std::string_view::npos || slash == 0 ? hid_phys : hid_phys.substr(0, slash));
    }
    return parts.empty() ? std::string() : std::string(parts.back());
}
