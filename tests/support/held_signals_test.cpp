// Ctrl+C (and SIGTERM, SIGHUP) held back while something would be left half
// done, and let through afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/atomic_file.h"
#include "support/held_signals.h"
#include "tests/scratch_folder.h"

namespace {

// Set in a child process only: the next fsync sends the process SIGINT first.
volatile sig_atomic_t g_InterruptAtNextSync = 0;

}  // namespace

// This test program's own fsync. WriteFileAtomically syncs its temporary file
// before the rename, the moment a Ctrl+C would leave that file behind: here
// the interruption comes exactly then, every time.
extern "C" int fsync(int fd) {
    if (g_InterruptAtNextSync != 0) {
        g_InterruptAtNextSync = 0;
        raise(SIGINT);
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

volatile sig_atomic_t g_Delivered = 0;
void CountDelivery(int) { g_Delivered = g_Delivered + 1; }

bool Pending(int signal_number) {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, signal_number) == 1;
}

bool Blocked(int signal_number) {
    sigset_t mask;
    sigemptyset(&mask);
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal_number) == 1;
}

TEST(HeldSignals, HoldsEachSignalUntilTheScopeEndsThenDeliversIt) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        struct sigaction counting {};
        counting.sa_handler = CountDelivery;
        sigemptyset(&counting.sa_mask);
        struct sigaction previous {};
        ASSERT_EQ(sigaction(signal_number, &counting, &previous), 0);
        g_Delivered = 0;
        ASSERT_FALSE(Blocked(signal_number));
        {
            const HeldSignals held;
            EXPECT_TRUE(Blocked(signal_number));
            raise(signal_number);
            EXPECT_EQ(g_Delivered, 0);
            EXPECT_TRUE(Pending(signal_number));
        }
        EXPECT_EQ(g_Delivered, 1);
        EXPECT_FALSE(Pending(signal_number));
        EXPECT_FALSE(Blocked(signal_number));
        sigaction(signal_number, &previous, nullptr);
    }
}

// A signal the caller had blocked already stays blocked afterwards; other signals are never held.
TEST(HeldSignals, PutsBackTheCallersMaskAndHoldsNothingElse) {
    sigset_t hup;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &hup, &before), 0);
    {
        const HeldSignals held;
        EXPECT_TRUE(Blocked(SIGINT));
        EXPECT_FALSE(Blocked(SIGUSR1));
        EXPECT_FALSE(Blocked(SIGQUIT));
    }
    EXPECT_TRUE(Blocked(SIGHUP));
    EXPECT_FALSE(Blocked(SIGINT));
    EXPECT_FALSE(Blocked(SIGTERM));
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Ctrl+C while the temporary file is being synced: the process still ends by
// SIGINT, but only once the file is in place whole and the temporary gone.
TEST(WriteFileAtomically, ACtrlCWhileTheTemporaryFileExistsLeavesNothingHalfDone) {
    struct Case {
        const char* Name;
        bool Existing;  // a file to replace is there already
        LinkAtPath Links;
    };
    const Case cases[] = {
        {"NewFile", false, LinkAtPath::Follow},
        {"ReplacedFile", true, LinkAtPath::Follow},
        {"ReplacedRecord", true, LinkAtPath::Replace},
    };
    const std::string contents(256 * 1024, 'q');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder folder;
        const std::string target = folder.File("target.json");
        if (c.Existing) folder.Write("target.json", "the old contents");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A runner started in the background has SIGINT ignored; the child
            // wants what a terminal gives.
            signal(SIGINT, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            g_InterruptAtNextSync = 1;
            const int error = WriteFileAtomically(target, contents, c.Links);
            _exit(error == 0 ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGINT);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"target.json"});
        EXPECT_EQ(ReadFile(target), contents);
    }
}

}  // namespace
