#pragma once

#include <string_view>

#include "commands/upload_commands.h"

// A page's device parts without a page: id texts instead of edits, the status
// log kept in memory, messages to a prompter of the caller's. The command
// line, the VM test client and the benchmarks run the page's commands on it.
class HeadlessSession {
public:
    HeadlessSession(HidPlatform& platform, Prompter& prompt, std::string_view vendor_id_text = DefaultVendorIdText,
                    std::string_view product_id_text = DefaultProductIdText);

    DeviceContext& Context() { return m_Context; }
    const DeviceLink& Link() const { return m_Link; }
    const std::string& StatusText() const { return m_Sink.Content; }
    // The ids as a page shows them again before each command, and an empty log.
    void Reset();

private:
    std::string m_VendorIdText;
    std::string m_ProductIdText;
    DeviceLink m_Link;
    TextIdField m_VendorEdit;
    TextIdField m_ProductEdit;
    MemoryStatusSink m_Sink;
    StatusLog m_Log{m_Sink};
    DeviceContext m_Context;
};
