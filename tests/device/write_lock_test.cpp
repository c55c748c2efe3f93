/*
 * Drives WriteLock::Acquire and WriteToKeyboard against real files, pipes and forked processes,
 * with a simulated keyboard in place of a device. Each test steers the lock's place through
 * XDG_RUNTIME_DIR and TMPDIR, so those variables must be set before the lock is asked for and
 * before any fork. Two outcomes are kept apart throughout: a lock held by another writer is busy
 * and carries no failure, while a lock file or folder that cannot be used is a failure with a
 * reason. In both cases nothing may reach the keyboard.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "device/write_lock.h"
#include "session/device_context.h"
#include "session/write_session.h"
#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "tests/session/session_test_support.h"

namespace {

using namespace std::chrono_literals;

// Points the lock file into a folder of the test's own, so that other test
// programs writing at the same time are not held up by this one's lock.
class LockFolder {
public:
    std::string File(const std::string& name) const { return m_Folder.File(name); }

private:
    ScratchFolder m_Folder;
    // Must stay below m_Folder: members are built in declaration order, and this initialiser reads
    // m_Folder's path.
    ScopedVariable m_Runtime{"XDG_RUNTIME_DIR", m_Folder.Path().string()};
};

// The kind of write the second writer attempts in the two-process test.
enum class Command { Activate, Restore };

KeyCodeTable PatternTable() {
    KeyCodeTable table;
    // The cast keeps the low 8 bits: entry 50 is 251, entry 51 is 256 and so wraps to 0.
    // Neighbouring entries differ, so a shifted or half-written table does not compare equal.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i * 5 + 1);
    return table;
}

TEST(WriteLock, LivesInTheRuntimeFolderElseAPerUserTemporaryFolder) {
    {
        const LockFolder folder;
        EXPECT_EQ(WriteLock::LockFilePath(), folder.File("quillo-write.lock"));
    }
    const ScopedVariable no_tmp("TMPDIR", nullptr);
    // An empty value, a relative path and an absolute path that does not exist must each be passed
    // over for the per-user folder.
    for (const char* runtime : {"", "relative/folder", "/no/such/folder/here"}) {
        SCOPED_TRACE(runtime);
        const ScopedVariable runtime_folder("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(WriteLock::LockFilePath(), "/tmp/quillo-" + std::to_string(getuid()) + "/quillo-write.lock");
    }
}

TEST(WriteLock, TheFallbackFolderIsMadePrivateAndTheLockTakenThere) {
    ScratchFolder temporary;
    const ScopedVariable no_runtime("XDG_RUNTIME_DIR", nullptr);
    const ScopedVariable tmp("TMPDIR", temporary.Path().string());
    const std::string folder = temporary.File("quillo-" + std::to_string(getuid()));
    // No wait is needed, as the scratch folder is new and nobody else can hold this lock. The
    // result stays in scope so that the second Acquire below meets a held lock.
    std::optional<WriteLock> first = WriteLock::Acquire(SimulatedKeyboard::KeyboardPath, 0ms);
    ASSERT_TRUE(first.has_value());
    struct stat info {};
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
    // Filled in beforehand so that the check on Failed() shows Acquire clearing it; an empty error
    // would pass even if it were never touched.
    HidError failure{1, "untouched"};
    EXPECT_FALSE(WriteLock::Acquire(SimulatedKeyboard::KeyboardPath, 50ms, &failure).has_value());
    EXPECT_FALSE(failure.Failed()) << "held by a writer is busy, not a failure: " << failure.Text;
}

// What is at the lock's place before a write, in a folder of the test's own.
struct BadLockCase {
    const char* Name;
    bool Fallback;                                  // no XDG_RUNTIME_DIR: the folder quillo-UID of TMPDIR
    std::function<bool(const std::string&)> Plant;  // given the folder it lives in; false: cannot here
    std::string Said;                               // in the reason
};

void PrintTo(const BadLockCase& c, std::ostream* os) { *os << c.Name; }

class BadLock : public testing::TestWithParam<BadLockCase> {};

constexpr uid_t OtherUser = 65534;  // nobody

// Plants the obstacle, then meets it twice: first by asking for the lock directly, then through a
// complete write. The write has to report the very text the lock gave, in the link's error and in
// the last status line.
TEST_P(BadLock, RefusesTheWriteWithTheReasonAndWritesNothing) {
    ScratchFolder temporary;
    const std::string runtime = temporary.File("runtime");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    const ScopedVariable runtime_variable("XDG_RUNTIME_DIR", GetParam().Fallback ? nullptr : runtime.c_str());
    const ScopedVariable tmp("TMPDIR", temporary.Path().string());
    // In the fallback cases this folder does not exist yet; Plant creates whatever stands there.
    const std::string folder = GetParam().Fallback ? temporary.File("quillo-" + std::to_string(getuid())) : runtime;
    // Giving a file away with chown needs privilege, so the cases with another owner are skipped
    // for ordinary users.
    if (!GetParam().Plant(folder)) GTEST_SKIP() << "only root can give a file to another user";

    HidError failure;
    EXPECT_FALSE(WriteLock::Acquire(SimulatedKeyboard::KeyboardPath, 50ms, &failure).has_value());
    EXPECT_TRUE(failure.Failed());
    EXPECT_NE(failure.Text.find(GetParam().Said), std::string::npos) << failure.Text;

    TestPage page;
    // The outcome must be WriteOpenFailed and not Busy, since waiting longer would not help here.
    // The environment variables above are still in force for this call.
    EXPECT_EQ(WriteToKeyboard(page.Context, {PatternTable()}, {}, 50ms).Outcome, UploadOutcome::WriteOpenFailed);
    EXPECT_TRUE(page.Keyboard.Reports().empty());
    EXPECT_EQ(page.Keyboard.OpenHandleCount(), 0);
    EXPECT_EQ(page.Link.WriteOpenError.Text, failure.Text);
    const std::vector<std::string> lines = page.StatusLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(std::string("写访问打开设备失败: ") + failure.Text), std::string::npos) << lines.back();
}

// Searched for as substrings of the reason, so the rest of the message is free to change.
const std::string NotPrivate = "is not a private folder of this user";
const std::string NotOwnFile = "is not a file of this user's own";

INSTANTIATE_TEST_SUITE_P(
    Places, BadLock,
    testing::Values(
        BadLockCase{"FallbackFolderIsALink", true,
                    [](const std::string& folder) {
                        // The link's target is itself a private folder of this user, so the case
                        // is refused only if the link is noticed and not followed.
                        const std::string elsewhere = folder + "-elsewhere";
                        return mkdir(elsewhere.c_str(), 0700) == 0 && symlink(elsewhere.c_str(), folder.c_str()) == 0;
                    },
                    NotPrivate},
        BadLockCase{"FallbackFolderOfAnotherUser", true,
                    [](const std::string& folder) {
                        return mkdir(folder.c_str(), 0700) == 0 && chown(folder.c_str(), OtherUser, OtherUser) == 0;
                    },
                    NotPrivate},
        BadLockCase{"FallbackFolderOpenToOthers", true,
                    [](const std::string& folder) {
                        // chmod is a separate step because mkdir's mode is cut by the umask: with
                        // umask 022, 0777 would become 0755. The mode 01777 is that of a shared
                        // folder like /tmp.
                        return mkdir(folder.c_str(), 0700) == 0 && chmod(folder.c_str(), 01777) == 0;
                    },
                    NotPrivate},
        BadLockCase{"LockFileOfAnotherUser", false,
                    [](const std::string& folder) {
                        const std::string lock = folder + "/quillo-write.lock";
                        const int fd = open(lock.c_str(), O_CREAT | O_WRONLY, 0666);
                        if (fd >= 0) close(fd);
                        // Where this chown succeeds the process is privileged and could open the
                        // file all the same, so the refusal has to come from comparing the owner.
                        return fd >= 0 && chown(lock.c_str(), OtherUser, OtherUser) == 0;
                    },
                    NotOwnFile},
        BadLockCase{"LockFileALink", false,
                    [](const std::string& folder) {
                        // The target does not exist, so an open that followed the link with
                        // O_CREAT would create it. ELOOP is what open reports for a link when told
                        // not to follow it.
                        return symlink((folder + "/elsewhere").c_str(), (folder + "/quillo-write.lock").c_str()) == 0;
                    },
                    std::strerror(ELOOP)},
        BadLockCase{"LockFileAFolder", false,
                    [](const std::string& folder) { return mkdir((folder + "/quillo-write.lock").c_str(), 0700) == 0; },
                    std::strerror(EISDIR)}),
    [](const testing::TestParamInfo<BadLockCase>& info) { return std::string(info.param.Name); });

TEST(WriteLock, ASecondHolderWaitsThenGivesUpUntilTheFirstLetsGo) {
    const LockFolder folder;
    std::optional<WriteLock> first = WriteLock::Acquire(SimulatedKeyboard::KeyboardPath);
    ASSERT_TRUE(first.has_value());
    // flock conflicts between two opens of the file even in one process.
    EXPECT_FALSE(WriteLock::Acquire(SimulatedKeyboard::KeyboardPath, 50ms).has_value());
    // Destroying the held lock is what releases it; the Acquire that follows would otherwise time
    // out like the one before.
    first.reset();
    EXPECT_TRUE(WriteLock::Acquire(SimulatedKeyboard::KeyboardPath, 50ms).has_value());
}

// A simulated keyboard with real pauses that, after the first report, tells
// the other process and waits for its word before sending the rest.
class GatedKeyboard : public SimulatedKeyboard {
public:
    GatedKeyboard(int tell_fd, int wait_fd) : SimulatedKeyboard(true), m_TellFd(tell_fd), m_WaitFd(wait_fd) {}

    // Used as a hook: the first call comes when one report is out and more are to follow, so the
    // write is stopped halfway with the lock held. m_Told makes the later calls plain pauses.
    void Pause(std::chrono::steady_clock::time_point since, std::chrono::milliseconds duration) override {
        SimulatedKeyboard::Pause(since, duration);
        if (m_Told) return;
        m_Told = true;
        const char byte = 1;
        char word = 0;
        // Tells first, then blocks in read until the parent answers. If either step fails the
        // child exits with 3, which the parent's check of the exit status catches.
        if (write(m_TellFd, &byte, 1) != 1 || read(m_WaitFd, &word, 1) != 1) _exit(3);
    }

private:
    int m_TellFd;
    int m_WaitFd;
    bool m_Told = false;
};

// What the first writer saw, sent back through a pipe.
struct WriterSummary {
    // Plain numbers and a bool, so the struct can cross the pipe as raw bytes between two
    // processes of the same program. No count can be -1, so an unfilled field stands out.
    int Outcome = -1;
    int Reports = -1;
    int Tables = -1;
    int Rejections = -1;
    bool TableMatches = false;
};

// The first writer, in a child process: writes the table through a gated
// keyboard and sends its summary.
[[noreturn]] void RunFirstWriter(const KeyCodeTable& table, int tell_fd, int wait_fd, int summary_fd) {
    GatedKeyboard keyboard(tell_fd, wait_fd);
    DeviceLink link;
    FixedIdSource ids;
    MemoryStatusSink sink;
    StatusLog log{sink, [] { return TimeOfDay{9, 0, 0}; }};
    RecordingPrompter prompt;
    DeviceContext context{keyboard, link, ids, log, prompt};
    WriterSummary summary;
    summary.Outcome = static_cast<int>(WriteToKeyboard(context, {table}).Outcome);
    summary.Reports = static_cast<int>(keyboard.Reports().size());
    summary.Tables = static_cast<int>(keyboard.Tables().size());
    summary.Rejections = static_cast<int>(keyboard.Rejections().size());
    // The size is tested first because front() on an empty list is undefined.
    summary.TableMatches = keyboard.Tables().size() == 1 && keyboard.Tables().front() == table;
    const bool sent = write(summary_fd, &summary, sizeof summary) == static_cast<ssize_t>(sizeof summary);
    // _exit keeps the child from running the exit handlers and flushing the output buffers it
    // copied from the parent, and from returning into the test body.
    _exit(sent ? 0 : 4);
}

TEST(WriteLock, ASecondWriterIsBusyAndWritesNothingWhileTheFirstFinishesIntact) {
    const LockFolder folder;
    const KeyCodeTable first_table = PatternTable();
    for (Command command : {Command::Activate, Command::Restore}) {
        SCOPED_TRACE(command == Command::Activate ? "activate" : "restore");
        // told carries the child's signal to the parent, word the parent's answer, and
        // summary_pipe the result. In each pair [0] is read and [1] is written.
        int told[2], word[2], summary_pipe[2];
        ASSERT_EQ(pipe(told), 0);
        ASSERT_EQ(pipe(word), 0);
        ASSERT_EQ(pipe(summary_pipe), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) RunFirstWriter(first_table, told[1], word[0], summary_pipe[1]);

        // The first writer holds the lock once its first report is out.
        char byte = 0;
        // Blocks until the child is stopped in its first pause, so the second write cannot start
        // before the lock is held.
        ASSERT_EQ(read(told[0], &byte, 1), 1);
        TestPage page;
        int resets = 0;
        const UploadOutcome second = command == Command::Activate
                                         ? WriteToKeyboard(page.Context, {KeyCodeTable{}}, {}, 200ms).Outcome
                                         : WriteToKeyboard(page.Context,
                                                           {KeyCodeTable{}, UploadOutcome::StandardMapRestored,
                                                            false, "", [&resets] { ++resets; }},
                                                           {}, 200ms)
                                               .Outcome;
        EXPECT_EQ(second, UploadOutcome::Busy);
        EXPECT_TRUE(page.Keyboard.Reports().empty());
        // No pauses either: the busy answer must come before any exchange with the keyboard
        // begins.
        EXPECT_TRUE(page.Keyboard.Pauses().empty());
        EXPECT_EQ(resets, 0);  // the page keeps its edits
        EXPECT_EQ(page.Link.WriteHandle, HidHandle::None);
        EXPECT_EQ(page.Keyboard.OpenHandleCount(), 0);
        const std::vector<std::string> lines = page.StatusLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(KeyboardBusyStatus), std::string::npos) << lines.back();

        // Sent only after all checks on the second writer, so the first holds the lock throughout
        // them.
        ASSERT_EQ(write(word[1], &byte, 1), 1);
        WriterSummary summary;
        ASSERT_EQ(read(summary_pipe[0], &summary, sizeof summary), static_cast<ssize_t>(sizeof summary));
        int status = 0;
        // Waiting for the child's exit also ensures its lock is gone, as the kernel drops it with
        // the process's descriptors. The last write below relies on that.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(summary.Outcome, static_cast<int>(UploadOutcome::NewMapActivated));
        EXPECT_EQ(summary.Reports, 3);
        EXPECT_EQ(summary.Tables, 1);
        EXPECT_EQ(summary.Rejections, 0);
        EXPECT_TRUE(summary.TableMatches);
        for (int fd : {told[0], told[1], word[0], word[1], summary_pipe[0], summary_pipe[1]}) close(fd);

        // Once the first is done, the second gets through.
        EXPECT_EQ(WriteToKeyboard(page.Context, {first_table}, {}, 200ms).Outcome, UploadOutcome::NewMapActivated);
        // Exactly one table, since the busy attempt on the same page left none.
        EXPECT_EQ(page.Keyboard.Tables().size(), 1u);
    }
}

// A lock file this user may not open refuses the write; it is not passed
// over. Root opens any file, so as root the check runs in a child process as
// another user.
TEST(WriteLock, AnUnreadableLockFileRefusesTheWrite) {
    ScratchFolder temporary;
    const std::string runtime = temporary.File("runtime");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    const std::string lock = runtime + "/quillo-write.lock";
    // The mode applies to later opens only, so this creating open succeeds although the file ends
    // up with no permissions.
    const int fd = open(lock.c_str(), O_CREAT | O_WRONLY, 0000);
    ASSERT_GE(fd, 0);
    close(fd);
    const bool as_other = geteuid() == 0;
    if (as_other) {
        // The folders and the file all go to the other user, who can then reach the file and owns
        // it. That leaves the missing permissions as the one reason to refuse.
        for (const std::string& path : {temporary.Path().string(), runtime, lock}) {
            ASSERT_EQ(chown(path.c_str(), OtherUser, OtherUser), 0) << path;
        }
    }
    const ScopedVariable runtime_variable("XDG_RUNTIME_DIR", runtime);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Groups go first and the user id last, because after setuid the process may no longer
        // change its groups. Exit code 2 means the switch failed.
        if (as_other && (setgroups(0, nullptr) != 0 || setgid(OtherUser) != 0 || setuid(OtherUser) != 0)) _exit(2);
        HidError failure;
        const bool locked = WriteLock::Acquire(SimulatedKeyboard::KeyboardPath, 0ms, &failure).has_value();
        const bool told = failure.Code == EACCES && failure.Text.find(std::strerror(EACCES)) != std::string::npos &&
                          failure.Text.find(lock) != std::string::npos;
        _exit(locked ? 3 : told ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 3: the lock was had anyway; 4: refused without the reason.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
