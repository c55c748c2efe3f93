/*
 * Turns a platform's flat interface list into keyboards, picks one and opens it for writing.
 * SearchKeyboard drives the rest: it lists, filters by ids, groups by place and serial, chooses,
 * opens, then checks the ids of the opened node. Groups and matches hold pointers into the listed
 * vector, so that vector must outlive them and stay unchanged. The outcome goes into the
 * DeviceLink, whose write handle stays open until CloseDeviceHandles.
 */
#include "device/keyboard_search.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <algorithm>

#include "device/report_descriptor.h"

namespace {

bool IdsMatch(const HidIds& ids, UsbId vendor_id, UsbId product_id) {
    // A device's 16-bit ids against what was asked: above 0xFFFF never matches.
    return ids.VendorId == vendor_id && ids.ProductId == product_id;
}

// Pads each id to four hex digits, so 0x5A and 0x1 give "005A:0001"; snprintf cuts off whatever
// would overrun the buffer.
std::string IdsText(const HidIds& ids) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(ids.VendorId),
                  static_cast<unsigned>(ids.ProductId));
    return text;
}

}  // namespace

// Resetting the handle to None makes a second call do nothing, so a handle is not closed twice.
void CloseDeviceHandles(HidPlatform& platform, DeviceLink& link) {
    if (link.WriteHandle != HidHandle::None) {
        platform.Close(link.WriteHandle);
        link.WriteHandle = HidHandle::None;
    }
}

HidResult<std::vector<HidInterface>> ListMatchingInterfaces(HidPlatform& platform, UsbId vendor_id,
                                                            UsbId product_id) {
    // The platform filters by 16-bit ids; a wider id asks for its low half,
    // and the walk turns away whatever that lists.
    const HidIds asked{static_cast<std::uint16_t>(vendor_id), static_cast<std::uint16_t>(product_id)};
    try {
        return platform.Enumerate(asked);
    } catch (const std::bad_alloc&) {
        return {{}, {ENOMEM, "no room for the interface list"}};
    }
}

void WalkMatchingInterfaces(const std::vector<HidInterface>& interfaces, UsbId vendor_id,
                            UsbId product_id, const std::function<bool(const HidInterface&)>& on_match) {
    for (const HidInterface& interface : interfaces) {
        // Asked for 0x12345, the platform lists devices with 0x2345; the full-width comparison
        // here skips them.
        if (!IdsMatch(interface.Ids, vendor_id, product_id)) continue;
        if (!on_match(interface)) return;
    }
}

SearchResult SearchKeyboard(HidPlatform& platform, DeviceLink& link, SearchObserver& observer,
                            bool first_of_several) {
    // A link may be searched again: its old handle is closed before a new one can overwrite it.
    // DevicePath is not cleared with the names.
    CloseDeviceHandles(platform, link);
    link.WriteOpenError = {};
    link.KeyboardNames.clear();
    link.KeyboardName.clear();

    // A list that cannot be had is searched as an empty one, and its cause
    // told; one that found no room stops the search.
    const HidResult<std::vector<HidInterface>> listed = ListMatchingInterfaces(platform, link.VendorId, link.ProductId);
    observer.SearchStarted();
    // Out of memory returns before ListFailed, so the observer hears only SearchStarted.
    if (listed.Error.Code == ENOMEM) return SearchResult::OutOfMemory;
    if (!listed.Ok()) observer.ListFailed(listed.Error);

    const std::vector<KeyboardDevice> keyboards =
        GroupKeyboards(MatchingInterfaces(listed.Value, link.VendorId, link.ProductId));
    // Names are stored before the choice, so the caller can still show them after NotNamed or
    // Several.
    for (const KeyboardDevice& keyboard : keyboards) link.KeyboardNames.push_back(KeyboardName(keyboard));
    const KeyboardDevice* keyboard = nullptr;
    // A wanted name is tested before emptiness: with nothing listed, the answer is then NotNamed,
    // not NotFound.
    if (!link.Wanted.empty()) {
        keyboard = FindKeyboardNamed(keyboards, link.Wanted);
        if (keyboard == nullptr) return SearchResult::NotNamed;
    } else if (keyboards.empty()) {
        return SearchResult::NotFound;
    } else if (keyboards.size() > 1 && !first_of_several) {
        return SearchResult::Several;
    } else {
        keyboard = &keyboards.front();
    }
    link.KeyboardName = KeyboardName(*keyboard);
    const std::string& path = keyboard->ReportInterface().Path;
    link.DevicePath = path;
    observer.KeyboardFound();
    HidResult<HidHandle> write = platform.Open(path);
    // None marks a closed link, so a successful open that yields None has to count as a failure.
    if (write.Ok() && write.Value == HidHandle::None) write.Error = {EBADF, "no handle"};
    if (write.Ok()) {
        // The node may have gone to another device since it was listed.
        const HidResult<HidIds> ids = platform.ReadIds(write.Value);
        if (!ids.Ok() || !IdsMatch(ids.Value, link.VendorId, link.ProductId)) {
            // This handle never reaches the link, so it must be closed here. Setting the error
            // then sends the code below down its failure branch.
            platform.Close(write.Value);
            write.Error = {ENODEV, ids.Ok() ? path + " now belongs to another device (" + IdsText(ids.Value) + ")"
                                            : path + ": the ids of the opened device cannot be read (" +
                                                  ids.Error.Text + ")"};
        }
    }
    if (write.Ok()) {
        link.WriteHandle = write.Value;
        observer.WriteOpened();
    } else {
        link.WriteHandle = HidHandle::None;
        link.WriteOpenError = write.Error;
        observer.WriteOpenFailed(write.Error);
    }
    // Found is returned even when the open failed; callers must look at WriteHandle or
    // WriteOpenError.
    return SearchResult::Found;
}

std::vector<const HidInterface*> MatchingInterfaces(const std::vector<HidInterface>& interfaces,
                                                    UsbId vendor_id, UsbId product_id) {
    std::vector<const HidInterface*> matches;
    WalkMatchingInterfaces(interfaces, vendor_id, product_id, [&matches](const HidInterface& interface) {
        matches.push_back(&interface);
        return true;
    });
    return matches;
}

// With three matches of which only the second declares the report, this gives {1, true}; if none
// does, {0, false}. Interfaces without a readable descriptor are passed over.
std::optional<ReportTarget> ChooseReportTarget(const std::vector<const HidInterface*>& matches) {
    if (matches.empty()) return std::nullopt;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const std::optional<std::vector<std::uint8_t>>& descriptor = matches[i]->ReportDescriptor;
        if (descriptor && DeclaresKeyMapReport(ReadFeatureReports(*descriptor))) return ReportTarget{i, true};
    }
    return ReportTarget{0, false};
}

std::string ReportTargetReason(const ReportTarget& target) {
    return target.Declared ? "feature report, 64 bytes, no report id"
                           : "first match: no interface declares a feature report of 64 bytes without a report id";
}

std::vector<KeyboardDevice> GroupKeyboards(const std::vector<const HidInterface*>& matches) {
    std::vector<KeyboardDevice> keyboards;
    for (const HidInterface* interface : matches) {
        const auto same = [interface](const KeyboardDevice& keyboard) {
            // Two empty serials compare equal, so interfaces without a serial still group by
            // place; differing serials at one place stay apart.
            return !interface->Place.empty() && keyboard.Place == interface->Place && keyboard.Serial == interface->Serial;
        };
        auto keyboard = std::find_if(keyboards.begin(), keyboards.end(), same);
        if (keyboard == keyboards.end()) {
            // Without a place the node is the only name there is.
            keyboards.push_back({interface->Place.empty() ? interface->Path : interface->Place, interface->Serial, {}, {}});
            // push_back may move the vector's storage, so the iterator is taken afresh.
            keyboard = keyboards.end() - 1;
        }
        keyboard->Interfaces.push_back(interface);
    }
    // Each keyboard was created together with its first interface, so the optional holds a value.
    // Index counts within that keyboard's own Interfaces, not within matches.
    for (KeyboardDevice& keyboard : keyboards) keyboard.Target = *ChooseReportTarget(keyboard.Interfaces);
    return keyboards;
}

std::string KeyboardName(const KeyboardDevice& keyboard) {
    return keyboard.Serial.empty() ? keyboard.Place : keyboard.Place + " serial " + keyboard.Serial;
}

// Comparison is exact and the first hit wins: where two keyboards share a place but not a serial,
// the bare place picks the earlier one and the full name tells them apart. The result points into
// keyboards.
const KeyboardDevice* FindKeyboardNamed(const std::vector<KeyboardDevice>& keyboards, std::string_view wanted) {
    for (const KeyboardDevice& keyboard : keyboards) {
        if (wanted == keyboard.Place || wanted == KeyboardName(keyboard)) return &keyboard;
        for (const HidInterface* interface : keyboard.Interfaces) {
            if (wanted == interface->Path) return &keyboard;
        }
    }
    return nullptr;
}
