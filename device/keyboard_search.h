#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/hid_platform.h"

// A page's connection to the keyboard.
struct DeviceLink {
    std::string DevicePath;  // of the interface the last search found; kept when none was
    UsbId VendorId = 0;
    UsbId ProductId = 0;
    // Which keyboard to write (see FindKeyboardNamed): a port path, a
    // keyboard's name or one of its nodes; empty for the only one there.
    std::string Wanted;
    // The keyboards the last search found, by name, in their order, and the
    // one it took (empty when it took none).
    std::vector<std::string> KeyboardNames;
    std::string KeyboardName;
    HidHandle WriteHandle = HidHandle::None;  // from a successful search until CloseDeviceHandles
    // Why the last open for writing failed; Code 0 when it did not.
    HidError WriteOpenError;
};

// The steps of a search, told as they happen; the caller decides what the
// user reads about them.
class SearchObserver {
public:
    virtual ~SearchObserver() = default;
    virtual void SearchStarted() = 0;
    // The interface list could not be had; the search goes on over no interfaces.
    virtual void ListFailed(const HidError& error) = 0;
    virtual void KeyboardFound() = 0;
    virtual void WriteOpened() = 0;
    virtual void WriteOpenFailed(const HidError& error) = 0;
};

enum class SearchResult {
    NotFound,
    Found,        // an interface with the ids; the write handle tells whether it opened
    OutOfMemory,  // the room for a device path could not be had; the search stopped
    Several,      // several keyboards and none wanted: none taken
    NotNamed,     // no keyboard is the one wanted (others may be there)
};

// The present HID interfaces with the ids vendor_id:product_id, as the
// platform lists them. Ids above 0xFFFF are still asked for (so that a list
// that cannot be had is told) but never match. An error of ENOMEM means the
// room for the list could not be had.
HidResult<std::vector<HidInterface>> ListMatchingInterfaces(HidPlatform& platform, UsbId vendor_id,
                                                            UsbId product_id);

// Calls on_match for each interface whose ids are vendor_id:product_id, in
// order, until on_match answers false. The platform filtered the list
// already; the search does not take a platform's word for the match.
void WalkMatchingInterfaces(const std::vector<HidInterface>& interfaces, UsbId vendor_id,
                            UsbId product_id, const std::function<bool(const HidInterface&)>& on_match);

// Which of a keyboard's matching interfaces takes the key-map reports: the
// first whose report descriptor declares a feature report of 64 data bytes
// without a report id; where none does (or no descriptor can be read), the
// first match, as the keyboard's own program writes.
struct ReportTarget {
    std::size_t Index = 0;  // among the matches, in their order
    bool Declared = false;  // chosen by its descriptor, not as the first match
};
std::optional<ReportTarget> ChooseReportTarget(const std::vector<const HidInterface*>& matches);
// Why the target takes the reports, as `quillo list` says it.
std::string ReportTargetReason(const ReportTarget& target);

// One physical keyboard: the matching interfaces of one device (one Place
// and Serial), in the platform's order, and the one that takes the reports.
struct KeyboardDevice {
    std::string Place;
    std::string Serial;
    std::vector<const HidInterface*> Interfaces;
    ReportTarget Target;

    const HidInterface& ReportInterface() const { return *Interfaces[Target.Index]; }
};

// Groups matching interfaces into keyboards, in the order each keyboard's
// first interface was listed. An interface whose place the platform cannot
// tell is a keyboard of its own.
std::vector<KeyboardDevice> GroupKeyboards(const std::vector<const HidInterface*>& matches);

// How the user names a keyboard: its place, then its serial number where it
// has one ("pci-0000:00:14.0-usb-0:2 serial 5A01").
std::string KeyboardName(const KeyboardDevice& keyboard);

// The keyboard wanted names: its name, its place or the node of one of its
// interfaces; null when none is.
const KeyboardDevice* FindKeyboardNamed(const std::vector<KeyboardDevice>& keyboards, std::string_view wanted);

// The matching interfaces of a list, in its order (see WalkMatchingInterfaces).
std::vector<const HidInterface*> MatchingInterfaces(const std::vector<HidInterface>& interfaces,
                                                    UsbId vendor_id, UsbId product_id);

// Searches the present HID interfaces for the link's ids, takes the keyboard
// the link wants (the only one when it wants none; with several it takes
// none, unless first_of_several) and opens its interface that takes the
// reports (ChooseReportTarget) for writing. The opened device must still carry the ids: a node that
// was reused by another device between listing and opening is closed again and
// counts as an open that failed (ENODEV).
SearchResult SearchKeyboard(HidPlatform& platform, DeviceLink& link, SearchObserver& observer,
                            bool first_of_several = false);

// Closes the link's write handle, if open, and sets it to None.
void CloseDeviceHandles(HidPlatform& platform, DeviceLink& link);
