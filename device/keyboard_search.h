#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "device/hid_platform.h"

// A page's connection to the keyboard.
struct DeviceLink {
    std::string DevicePath;  // of the last interface whose path was read
    std::uint32_t VendorId = 0;
    std::uint32_t ProductId = 0;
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
};

// How a walk over an interface list ended.
enum class WalkEnd { Completed, Stopped, OutOfMemory };

// Reads the path and the ids of every interface of list in order and calls
// on_match for those whose ids are vendor_id:product_id (ids above 0xFFFF
// never match), until on_match answers false. on_path, when given, sees every
// path that could be read. The query handle is closed before on_match runs.
WalkEnd WalkMatchingInterfaces(HidPlatform& platform, HidInterfaceList list, std::uint32_t vendor_id,
                               std::uint32_t product_id,
                               const std::function<bool(std::size_t index, const std::string& path)>& on_match,
                               const std::function<void(const std::string& path)>& on_path = {});

// Searches the present HID interfaces for the link's ids and opens the first
// match for writing. The opened device must still carry the ids: a node that
// was reused by another device between listing and opening is closed again and
// counts as an open that failed (ENODEV).
SearchResult SearchKeyboard(HidPlatform& platform, DeviceLink& link, SearchObserver& observer);

// Closes the link's write handle, if open, and sets it to None.
void CloseDeviceHandles(HidPlatform& platform, DeviceLink& link);
