#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/usb_id.h"

// Why a platform step failed: an errno value (never 0 on failure) and the
// platform's own explanation, e.g. hidapi's hid_error text.
struct HidError {
    int Code = 0;
    std::string Text;

    bool Failed() const { return Code != 0; }
};

// A platform value together with the cause of its absence.
template <typename T>
struct HidResult {
    T Value{};
    HidError Error;

    bool Ok() const { return !Error.Failed(); }
};

// Handles minted by the platform. None is the invalid value; closing or
// writing through None is always safe and always fails.
enum class HidHandle : std::uint64_t { None = 0 };

struct HidIds {
    UsbId VendorId = 0;
    UsbId ProductId = 0;
};

// One HID interface as the platform listed it.
struct HidInterface {
    std::string Path;  // its device node
    HidIds Ids;
    // Of the interface's top-level collection, when the platform knows it.
    std::optional<std::uint16_t> UsagePage;
    // Its HID report descriptor; nothing when it cannot be read.
    std::optional<std::vector<std::uint8_t>> ReportDescriptor{};
    // Where its device is plugged, the same for every interface of one
    // device (a USB port path in the form of udev's ID_PATH, e.g.
    // "pci-0000:00:14.0-usb-0:2"); empty when the platform cannot tell.
    std::string Place{};
    // The device's serial number; empty where it has none.
    std::string Serial{};
};

// A HID interface that came, went or changed (its permissions, say).
struct HidChange {
    enum class Kind { Added, Removed, Changed };
    Kind Action = Kind::Changed;
    std::string Path;
};

// Everything the device link needs from the operating system, shaped like
// hidapi: list, open, ask, send, close. The keyboard search is ours
// (device/keyboard_search.h); an implementation only delivers each call
// (hidapi for real hardware, the simulated keyboard for tests, benchmarks
// and --simulate).
class HidPlatform {
public:
    virtual ~HidPlatform() = default;

    // The HID interfaces present now that carry ids, in the platform's order.
    // An error of ENOMEM means the room for the list could not be had.
    virtual HidResult<std::vector<HidInterface>> Enumerate(HidIds ids) = 0;
    // Opens a path so that feature reports can be set, without taking the
    // device from its other users. EACCES tells a permission problem.
    virtual HidResult<HidHandle> Open(const std::string& path) = 0;
    // The ids of an open device as the opened device tells them, which need
    // not be those of the interface that was listed under its path.
    virtual HidResult<HidIds> ReadIds(HidHandle handle) = 0;
    // One feature report: byte 0 is the report number, the rest its data.
    virtual HidError SetFeatureReport(HidHandle handle, std::span<const std::uint8_t> report) = 0;
    virtual void Close(HidHandle handle) = 0;

    // Paces the keyboard between reports: returns once duration has passed
    // since the steady-clock time since, at once when it already has, so
    // that work done in between shortens the wait rather than adding to it.
    virtual void Pause(std::chrono::steady_clock::time_point since, std::chrono::milliseconds duration) = 0;
    // Whether this user could open the path for writing, without opening it;
    // Code 0 when yes, EACCES when a permission is missing.
    virtual HidError ProbeWriteAccess(const std::string& path) = 0;

    // For a live status: a descriptor that becomes readable when interfaces
    // came, went or changed, or -1 when the platform cannot tell (callers
    // then ask again now and then). Never blocks; TakeChanges reads it.
    virtual int ChangeDescriptor() = 0;
    virtual std::vector<HidChange> TakeChanges() = 0;
};
