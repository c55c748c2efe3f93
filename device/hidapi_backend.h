#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "device/hid_platform.h"

// What a set-feature call that answered `written` for a report of `size`
// bytes means: only the whole report is a written one.
HidError FeatureReportResult(int written, std::size_t size, int saved_errno, const std::string& hidapi_text);

// The real platform: hidapi over Linux hidraw. The only code that sees
// hidapi; everything else goes through HidPlatform.
class HidapiPlatform : public HidPlatform {
public:
    HidapiPlatform();
    ~HidapiPlatform() override;
    HidapiPlatform(const HidapiPlatform&) = delete;
    HidapiPlatform& operator=(const HidapiPlatform&) = delete;

    HidResult<HidInterfaceList> ListInterfaces() override;
    HidResult<std::string> InterfacePath(HidInterfaceList list, std::size_t index) override;
    HidResult<HidHandle> OpenForQuery(const std::string& path) override;
    HidResult<HidIds> ReadIds(HidHandle handle) override;
    HidResult<HidHandle> OpenForWrite(const std::string& path) override;
    HidError SetFeatureReport(HidHandle write, std::span<const std::uint8_t> report) override;
    void Close(HidHandle handle) override;
    void FreeList(HidInterfaceList list) override;
    void Pause(std::chrono::milliseconds duration) override;
    std::optional<std::uint16_t> InterfaceUsagePage(HidInterfaceList list, std::size_t index) override;
    HidError ProbeWriteAccess(const std::string& path) override;
    int ChangeDescriptor() override;
    std::vector<HidChange> TakeChanges() override;

private:
    struct Enumeration;
    struct Device;
    struct Watch;

    const Enumeration* FindList(HidInterfaceList list) const;

    bool m_Initialised = false;
    HidError m_InitError;
    std::uint64_t m_NextId = 1;
    std::map<std::uint64_t, std::unique_ptr<Enumeration>> m_Lists;
    std::map<std::uint64_t, std::unique_ptr<Device>> m_Devices;
    std::unique_ptr<Watch> m_Watch;
    bool m_WatchTried = false;
};
