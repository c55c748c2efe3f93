#include "device/keyboard_search.h"

#include <cerrno>
#include <cstdio>
#include <new>

namespace {

bool IdsMatch(const HidIds& ids, std::uint32_t vendor_id, std::uint32_t product_id) {
    // 16-bit ids against the stored 32-bit values: above 0xFFFF never matches.
    return ids.VendorId == vendor_id && ids.ProductId == product_id;
}

std::string IdsText(const HidIds& ids) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(ids.VendorId),
                  static_cast<unsigned>(ids.ProductId));
    return text;
}

}  // namespace

void CloseDeviceHandles(HidPlatform& platform, DeviceLink& link) {
    if (link.WriteHandle != HidHandle::None) {
        platform.Close(link.WriteHandle);
        link.WriteHandle = HidHandle::None;
    }
}

WalkEnd WalkMatchingInterfaces(HidPlatform& platform, HidInterfaceList list, std::uint32_t vendor_id,
                               std::uint32_t product_id,
                               const std::function<bool(std::size_t index, const std::string& path)>& on_match,
                               const std::function<void(const std::string& path)>& on_path) {
    for (std::size_t index = 0; index < list.Count; ++index) {
        HidResult<std::string> path;
        try {
            path = platform.InterfacePath(list, index);
        } catch (const std::bad_alloc&) {
            return WalkEnd::OutOfMemory;
        }
        if (path.Error.Code == ENOMEM) return WalkEnd::OutOfMemory;
        if (!path.Ok()) continue;
        if (on_path) on_path(path.Value);

        const HidResult<HidHandle> query = platform.OpenForQuery(path.Value);
        if (!query.Ok() || query.Value == HidHandle::None) continue;
        const HidResult<HidIds> ids = platform.ReadIds(query.Value);
        platform.Close(query.Value);
        if (!ids.Ok() || !IdsMatch(ids.Value, vendor_id, product_id)) continue;
        if (!on_match(index, path.Value)) return WalkEnd::Stopped;
    }
    return WalkEnd::Completed;
}

SearchResult SearchKeyboard(HidPlatform& platform, DeviceLink& link, SearchObserver& observer) {
    CloseDeviceHandles(platform, link);
    link.WriteOpenError = {};

    // A list that cannot be had is searched as an empty one, and its cause told.
    const HidResult<HidInterfaceList> listed = platform.ListInterfaces();
    const HidInterfaceList list = listed.Ok() ? listed.Value : HidInterfaceList{};
    observer.SearchStarted();
    if (!listed.Ok()) observer.ListFailed(listed.Error);

    bool found = false;
    const WalkEnd end = WalkMatchingInterfaces(
        platform, list, link.VendorId, link.ProductId,
        [&](std::size_t, const std::string& path) {
            found = true;
            observer.KeyboardFound();
            HidResult<HidHandle> write = platform.OpenForWrite(path);
            if (write.Ok() && write.Value == HidHandle::None) write.Error = {EBADF, "no handle"};
            if (write.Ok()) {
                // The node may have gone to another device since it was listed.
                const HidResult<HidIds> ids = platform.ReadIds(write.Value);
                if (!ids.Ok() || !IdsMatch(ids.Value, link.VendorId, link.ProductId)) {
                    platform.Close(write.Value);
                    write.Error = {ENODEV, ids.Ok() ? path + " now belongs to another device (" +
                                                          IdsText(ids.Value) + ")"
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
            return false;
        },
        [&](const std::string& path) { link.DevicePath = path; });

    if (listed.Ok()) platform.FreeList(list);
    if (end == WalkEnd::OutOfMemory) return SearchResult::OutOfMemory;
    return found ? SearchResult::Found : SearchResult::NotFound;
}
