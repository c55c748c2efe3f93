#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "device/hid_platform.h"

// What a set-feature call that answered `written` for a report of `size`
// bytes means: only the whole report is a written one.
HidError FeatureReportResult(int written, std::size_t size, int saved_errno, const std::string& hidapi_text);

// The change a udev event tells: its action (add, remove, anything else) and
// its node, which udev gives as a path and a kernel uevent as DEVNAME,
// relative to /dev; nothing for an event without a node.
std::optional<HidChange> ChangeOfEvent(const char* action, const char* node, const char* devname);

// The real platform: hidapi over Linux hidraw. The only code that sees
// hidapi; everything else goes through HidPlatform.
class HidapiPlatform : public HidPlatform {
public:
    HidapiPlatform();
    ~HidapiPlatform() override;
    HidapiPlatform(const HidapiPlatform&) = delete;
    HidapiPlatform& operator=(const HidapiPlatform&) = delete;

    HidResult<std::vector<HidInterface>> Enumerate(HidIds ids) override;
    HidResult<HidHandle> Open(const std::string& path) override;
    HidResult<HidIds> ReadIds(HidHandle handle) override;
    HidError SetFeatureReport(HidHandle handle, std::span<const std::uint8_t> report) override;
    void Close(HidHandle handle) override;
    void Pause(std::chrono::steady_clock::time_point since, std::chrono::milliseconds duration) override;
    HidError ProbeWriteAccess(const std::string& path) override;
    int ChangeDescriptor() override;
    std::vector<HidChange> TakeChanges() override;

private:
    struct Device;
    struct Watch;

    bool m_Initialised = false;
    HidError m_InitError;
    std::uint64_t m_NextId = 1;
    std::map<std::uint64_t, std::unique_ptr<Device>> m_Devices;
    std::unique_ptr<Watch> m_Watch;
    bool m_WatchTried = false;
};
