#pragma once

#include "session/device_context.h"

// A page's device parts without a page: fixed ids instead of edits, the
// status log kept in memory, messages to a prompter of the caller's. The
// command line, the VM test client and the benchmarks run the page's commands
// on it.
class HeadlessSession {
public:
    HeadlessSession(HidPlatform& platform, Prompter& prompt, HidIds ids = DefaultKeyboardIds)
        : m_Ids(ids), m_Context{platform, m_Link, m_Ids, m_Log, prompt} {}

    DeviceContext& Context() { return m_Context; }
    const DeviceLink& Link() const { return m_Link; }
    const std::string& StatusText() const { return m_Sink.Content; }
    // An empty log, as before the first command.
    void Reset() { m_Sink.Content.clear(); }

private:
    DeviceLink m_Link;
    FixedIdSource m_Ids;
    MemoryStatusSink m_Sink;
    StatusLog m_Log{m_Sink};
    DeviceContext m_Context;
};
