/*
 * Swaps descriptor 2 for a memory file and back: the constructor keeps a copy of the real one,
 * which Release restores before it reads the file.
 */
#include "app/held_stderr.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

HeldStderr::HeldStderr() {
    std::fflush(stderr);
    m_Saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (m_Saved < 0) return;
    // A file in memory: no folder needed, and no pipe that a long text could fill.
    m_Held = memfd_create("quillo-held-stderr", MFD_CLOEXEC);
    if (m_Held >= 0 && dup2(m_Held, STDERR_FILENO) >= 0) return;
    if (m_Held >= 0) close(m_Held);
    close(m_Saved);
    m_Held = m_Saved = -1;
}

HeldStderr::~HeldStderr() {
    const std::string text = Release();
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string HeldStderr::Release() {
    if (m_Saved < 0) return {};
    // Text still in stdio's buffer has to reach the held file while descriptor 2 names it.
    std::fflush(stderr);
    dup2(m_Saved, STDERR_FILENO);
    close(m_Saved);
    m_Saved = -1;
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        // The writes left the file's own position at their end, so reading starts from an explicit
        // offset of 0.
        const ssize_t got = pread(m_Held, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        at += got;
    }
    close(m_Held);
    m_Held = -1;
    return text;
}
