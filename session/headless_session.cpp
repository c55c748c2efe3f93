/*
 * Binds the context to the session's own members and empties its log.
 */
#include "session/headless_session.h"

HeadlessSession::HeadlessSession(HidPlatform& platform, Prompter& prompt, HidIds ids)
    : m_Ids(ids), m_Context{platform, m_Link, m_Ids, m_Log, prompt} {}

void HeadlessSession::Reset() { m_Sink.Content.clear(); }
