// How the record of writes stays honest: never written through a link or in
// a folder that is not this user's own, marked unfinished while a write is
// under way, kept under the write lock, with strict times, and whole when
// the program is interrupted mid-write.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/write_lock.h"
#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "records/last_written.h"
#include "session/device_context.h"
#include "session/write_session.h"
#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "tests/session/session_test_support.h"
#include "tests/special_files.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::int64_t Written = 1765795327;  // 2025-12-15T10:42:07Z
// The simulated keyboard's own record, as its writes keep it.
const LastWrittenKey StdKey{0x0C45, 0x7908, false, SimulatedKeyboard::KeyboardPlace, true};

constexpr const char* OldMap =
    R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps", "PAD9": "PAD7"}, "fn": {}})";
constexpr const char* NewMap = R"({"format": "quillo-keymap", "version": 1, "std": {"A": "B"}, "fn": {}})";
constexpr const char* OutsideText = "a file of someone else's, not a record\n";
constexpr std::string_view UnfinishedReason = "a later write of this layer was cut off or its record could not be kept";

std::string RecordsFolder(const ScratchFolder& folder) { return (folder.Path() / "state" / "quillo").string(); }

LastWrittenStore StoreIn(const ScratchFolder& folder) {
    return LastWrittenStore(RecordsFolder(folder), [] { return Written; });
}

// The bytes of every file under path (links as links), to tell that nothing was touched.
std::map<std::string, std::string> Snapshot(const fs::path& path) {
    std::map<std::string, std::string> files;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(path, ignored)) {
        if (entry.is_symlink()) {
            files[entry.path().string()] = "-> " + fs::read_symlink(entry.path()).string();
        } else {
            files[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "<folder>";
        }
    }
    return files;
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// An editor whose standard layer differs from OldMap; its key map is what a write of it records.
RemapEditor NewEdits() {
    RemapEditor editor(PageRemapKeys());
    EXPECT_EQ(editor.Drop(Layer::Std, KeyMapIndexOfLabel(PageRemapKeys(), "Caps"),
                          KeyMapIndexOfLabel(PageRemapKeys(), "Ctrl")),
              DropResult::Applied);
    EXPECT_NE(SaveKeyMap(editor, KeyMapLayers::StdOnly), OldMap);
    return editor;
}

// The simulated keyboard, telling the test of each report: just before it
// is taken and once it was (n counts from 1).
class WatchedKeyboard : public SimulatedKeyboard {
public:
    explicit WatchedKeyboard(bool real_pause = false) : SimulatedKeyboard(real_pause) {}

    HidError SetFeatureReport(HidHandle handle, std::span<const std::uint8_t> report) override {
        ++m_Reports;
        if (BeforeReport) BeforeReport(m_Reports);
        HidError error = SimulatedKeyboard::SetFeatureReport(handle, report);
        if (AfterReport && !error.Failed()) AfterReport(m_Reports);
        return error;
    }

    std::function<void(int)> BeforeReport;
    std::function<void(int)> AfterReport;

private:
    int m_Reports = 0;
};

// A test page around a watched keyboard.
using WatchedPage = BasicTestPage<WatchedKeyboard>;

// --- Links and folders that are not this user's own -------------------------

// A link planted at a record file is replaced as a link; what it named stays.
TEST(RecordKeeping, ALinkAtARecordFileIsReplacedNeverFollowed) {
    struct Case {
        const char* Name;
        bool Meta;      // the link stands at the meta file, else at the key map
        bool Dangling;  // it names a file that does not exist
    };
    const Case cases[] = {
        {"LinkAtTheMap", false, false},
        {"LinkAtTheMeta", true, false},
        {"DanglingLinkAtTheMap", false, true},
        {"DanglingLinkAtTheMeta", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder folder;
        LastWrittenStore store = StoreIn(folder);
        ASSERT_EQ(store.Record(StdKey, OldMap, "87Key"), std::nullopt);
        const std::string outside =
            c.Dangling ? folder.File("not-there.json") : folder.Write("outside.json", OutsideText);
        const std::string at = c.Meta ? store.MetaPath(StdKey) : store.MapPath(StdKey);
        fs::remove(at);
        fs::create_symlink(outside, at);

        // A write marks the record unfinished first, then records it: both through the link's name.
        EXPECT_EQ(store.MarkUnfinished(StdKey), std::nullopt);
        ASSERT_EQ(store.Record(StdKey, NewMap, "87Key"), std::nullopt);

        if (c.Dangling) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << "a file was made where the link pointed";
        } else {
            EXPECT_EQ(ReadFile(outside), OutsideText);
        }
        EXPECT_EQ(fs::symlink_status(at).type(), fs::file_type::regular);
        const LastWrittenLookup lookup = store.Read(StdKey);
        EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Found) << lookup.Reason;
        EXPECT_EQ(lookup.Record.MapText, NewMap);
        EXPECT_FALSE(lookup.Record.Uncertain);
    }
}

// A records folder that is a link, writable by others or another user's is
// neither read nor written; the reason is told both ways.
TEST(RecordKeeping, AFolderThatIsNotThisUsersOwnIsNeitherReadNorWritten) {
    struct Case {
        const char* Name;
        bool NeedsRoot;
        // Turns the good records folder into a foreign one; answers the folder whose files must stay.
        std::function<std::string(const ScratchFolder&, const std::string& records)> Spoil;
        const char* Said;
    };
    const Case cases[] = {
        {"ALinkToAFolder", false,
         [](const ScratchFolder& f, const std::string& records) {
             const std::string real = f.File("elsewhere");
             fs::rename(records, real);
             fs::create_directory_symlink(real, records);
             return real;
         },
         "is a symbolic link"},
        {"WritableByOthers", false,
         [](const ScratchFolder&, const std::string& records) {
             EXPECT_EQ(chmod(records.c_str(), 0777), 0);
             return records;
         },
         "other users may write to it"},
        {"WritableByItsGroup", false,
         [](const ScratchFolder&, const std::string& records) {
             EXPECT_EQ(chmod(records.c_str(), 0770), 0);
             return records;
         },
         "other users may write to it"},
        {"OfAnotherUser", true,
         [](const ScratchFolder&, const std::string& records) {
             EXPECT_EQ(chown(records.c_str(), 65534, 65534), 0);
             return records;
         },
         "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && geteuid() != 0) {
            std::cout << "[  SKIPPED ] " << c.Name << ": only root can give a folder to another user\n";
            continue;
        }
        ScratchFolder folder;
        LastWrittenStore store = StoreIn(folder);
        ASSERT_EQ(store.Record(StdKey, OldMap, "87Key"), std::nullopt);
        ASSERT_EQ(store.Read(StdKey).State, LastWrittenLookup::Kind::Found);
        const std::string kept = c.Spoil(folder, *store.Folder());
        const auto before = Snapshot(kept);
        ASSERT_FALSE(before.empty());

        const LastWrittenLookup lookup = store.Read(StdKey);
        EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Ignored);
        EXPECT_TRUE(Contains(lookup.Reason, c.Said)) << lookup.Reason;
        EXPECT_TRUE(lookup.Record.MapText.empty());

        // A whole write's worth of record keeping: none of it may land
        // there, and each step says why.
        for (const std::optional<std::string>& problem :
             {store.MarkUnfinished(StdKey), store.Record(StdKey, NewMap, "87Key"), store.MarkUncertain(StdKey)}) {
            EXPECT_TRUE(problem.has_value());
            EXPECT_TRUE(Contains(problem.value_or(""), c.Said)) << problem.value_or("(kept)");
        }
        EXPECT_EQ(Snapshot(kept), before);
    }
}

// --- Unfinished while a write is under way -----------------------------------

TEST(RecordKeeping, AnUnfinishedRecordIsIgnoredUntilTheWriteIsSettled) {
    ScratchFolder folder;
    LastWrittenStore store = StoreIn(folder);
    // Nothing recorded: nothing is made up.
    EXPECT_EQ(store.MarkUnfinished(StdKey), std::nullopt);
    EXPECT_EQ(store.Read(StdKey).State, LastWrittenLookup::Kind::None);

    struct Step {
        const char* Name;
        std::function<std::optional<std::string>(LastWrittenStore&)> Settle;  // after MarkUnfinished
        std::string Map;
        bool Uncertain;
    };
    const Step steps[] = {
        {"Complete", [](LastWrittenStore& s) { return s.Record(StdKey, NewMap, "61Key"); }, NewMap, false},
        {"Partial", [](LastWrittenStore& s) { return s.MarkUncertain(StdKey); }, NewMap, true},
        {"CompleteAgain", [](LastWrittenStore& s) { return s.Record(StdKey, OldMap, "87Key"); }, OldMap, false},
    };
    ASSERT_EQ(store.Record(StdKey, NewMap, "61Key"), std::nullopt);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        ASSERT_EQ(store.MarkUnfinished(StdKey), std::nullopt);
        EXPECT_TRUE(Contains(ReadFile(store.MetaPath(StdKey)), "\"unfinished\": true"));
        LastWrittenLookup lookup = store.Read(StdKey);
        EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Ignored);
        EXPECT_TRUE(Contains(lookup.Reason, UnfinishedReason)) << lookup.Reason;
        EXPECT_TRUE(Contains(lookup.Reason, store.MetaPath(StdKey))) << lookup.Reason;

        ASSERT_EQ(step.Settle(store), std::nullopt);
        EXPECT_FALSE(Contains(ReadFile(store.MetaPath(StdKey)), "unfinished"));
        lookup = store.Read(StdKey);
        EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Found) << lookup.Reason;
        EXPECT_EQ(lookup.Record.MapText, step.Map);
        EXPECT_EQ(lookup.Record.Uncertain, step.Uncertain);
    }
}

// Marked right before the first report; afterwards the record says how the
// write ended, or stays unfinished when that could not be kept.
TEST(RecordKeeping, AWriteMarksItsRecordUnfinishedBeforeTheFirstReportAndSettlesIt) {
    struct Case {
        const char* Name;
        std::function<void(WatchedKeyboard&, const LastWrittenStore&)> Setup;
        UploadOutcome Outcome;
        std::optional<std::string> Map;  // the record Found afterwards, or nothing: ignored as unfinished
        bool Uncertain;
        const char* Problem;  // part of the record problem, or nothing
    };
    const RemapEditor edits = NewEdits();
    const std::string new_map = SaveKeyMap(edits, KeyMapLayers::StdOnly);
    const Case cases[] = {
        {"Complete", {}, UploadOutcome::NewMapActivated, new_map, false, nullptr},
        {"Partial", [](WatchedKeyboard& k, const LastWrittenStore&) { k.Fail(SimStep::FeatureWrite, 2); },
         UploadOutcome::WriteFailed, std::string(OldMap), true, nullptr},
        // Once the last report went out, the key map's name turns into a folder: its rename fails.
        {"CompleteButNotKept",
         [](WatchedKeyboard& k, const LastWrittenStore& s) {
             k.AfterReport = [path = s.MapPath(StdKey)](int n) {
                 if (n != 3) return;
                 fs::remove(path);
                 fs::create_directory(path);
             };
         },
         UploadOutcome::NewMapActivated, std::nullopt, false, "cannot be written: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder folder;
        const ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().string());
        LastWrittenStore store = StoreIn(folder);
        ASSERT_EQ(store.Record(StdKey, OldMap, "87Key"), std::nullopt);
        WatchedPage page;
        std::vector<std::string> metas_before_report_1;
        page.Keyboard.BeforeReport = [&](int n) {
            if (n == 1) metas_before_report_1.push_back(ReadFile(store.MetaPath(StdKey)));
        };
        if (c.Setup) c.Setup(page.Keyboard, store);

        const WriteResult result = WriteToKeyboard(page.Context, LayerWrite(edits, Layer::Std), {&store, "87Key"});
        EXPECT_EQ(result.Outcome, c.Outcome);
        ASSERT_EQ(metas_before_report_1.size(), 1u);
        EXPECT_TRUE(Contains(metas_before_report_1[0], "\"unfinished\": true")) << metas_before_report_1[0];

        const LastWrittenLookup lookup = store.Read(StdKey);
        if (c.Map) {
            EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Found) << lookup.Reason;
            EXPECT_EQ(lookup.Record.MapText, *c.Map);
            EXPECT_EQ(lookup.Record.Uncertain, c.Uncertain);
            EXPECT_FALSE(Contains(ReadFile(store.MetaPath(StdKey)), "unfinished"));
        } else {
            EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Ignored);
            EXPECT_TRUE(Contains(lookup.Reason, UnfinishedReason)) << lookup.Reason;
        }
        if (c.Problem) {
            EXPECT_TRUE(result.RecordProblem.has_value());
            EXPECT_TRUE(Contains(result.RecordProblem.value_or(""), c.Problem))
                << result.RecordProblem.value_or("(kept)");
        } else {
            EXPECT_EQ(result.RecordProblem, std::nullopt);
        }
    }
}

// --- A record that cannot be updated ----------------------------------------

// Writes edits in a child process with a mount namespace of its own, its
// records on a small tmpfs that `spoil` fills or makes read-only, before the
// write or once its last report went out. Answers what the child saw, a
// line each: the outcome, the record problem, the tables the keyboard got,
// the record's state and reason afterwards; or nothing when the child could
// have no such mount (not root, no CAP_SYS_ADMIN).
std::optional<std::vector<std::string>> WriteOnASmallTmpfs(const ScratchFolder& folder, const RemapEditor& edits,
                                                           const std::function<void(const std::string&)>& spoil,
                                                           bool spoil_before) {
    constexpr int NoMount = 77;
    int seen[2];
    if (pipe(seen) != 0) return std::vector<std::string>{"no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(seen[0]);
        const std::string mounted = (folder.Path() / "state").string();
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mkdir(mounted.c_str(), 0700) != 0 ||
            mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
            _exit(NoMount);
        }
        LastWrittenStore store = StoreIn(folder);
        if (store.Record(StdKey, OldMap, "87Key")) _exit(4);
        WatchedPage page;
        if (spoil_before) {
            spoil(mounted);
        } else {
            page.Keyboard.AfterReport = [&](int n) {
                if (n == 3) spoil(mounted);
            };
        }
        const WriteResult result = WriteToKeyboard(page.Context, LayerWrite(edits, Layer::Std), {&store, "87Key"});
        const LastWrittenLookup lookup = store.Read(StdKey);
        std::string lines = std::to_string(static_cast<int>(result.Outcome)) + "\n";
        lines += result.RecordProblem.value_or("-") + "\n";
        lines += std::to_string(page.Keyboard.Tables().size()) + "\n";
        lines += lookup.State == LastWrittenLookup::Kind::Found ? "found\n" : "not found\n";
        lines += lookup.Reason + "\n";
        if (write(seen[1], lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) _exit(5);
        _exit(0);
    }
    close(seen[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(seen[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(seen[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == NoMount) return std::nullopt;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

void FillUp(const std::string& mounted) {
    std::FILE* filler = std::fopen((mounted + "/filler").c_str(), "wb");
    if (filler == nullptr) _exit(6);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
}

void MakeReadOnly(const std::string& mounted) {
    if (mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(6);
}

// Once a write has begun, the old record never reads as current again: a
// full disk still takes the mark (in place) and the record stays
// unfinished; a read-only one takes nothing, so the write is refused before
// its first report, and a record there is no record to trust anyway.
TEST(RecordKeeping, ARecordThatCannotBeUpdatedIsNeverTakenAsCurrent) {
    struct Case {
        const char* Name;
        void (*Spoil)(const std::string&);
        bool Before;  // spoilt before the write, else once the last report went out
        UploadOutcome Outcome;
        std::size_t Tables;
        const char* Problem;
        std::string_view Reason;
    };
    const Case cases[] = {
        {"FullBefore", FillUp, true, UploadOutcome::NewMapActivated, 1, "No space left on device", UnfinishedReason},
        {"FullAfter", FillUp, false, UploadOutcome::NewMapActivated, 1, "No space left on device", UnfinishedReason},
        {"ReadOnlyBefore", MakeReadOnly, true, UploadOutcome::RecordNotMarked, 0, "Read-only file system",
         "Read-only file system; a write since this record could not have updated it"},
        {"ReadOnlyAfter", MakeReadOnly, false, UploadOutcome::NewMapActivated, 1, "Read-only file system",
         "Read-only file system; a write since this record could not have updated it"},
    };
    const RemapEditor edits = NewEdits();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder folder;
        const ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().string());
        const std::optional<std::vector<std::string>> seen = WriteOnASmallTmpfs(folder, edits, c.Spoil, c.Before);
        if (!seen) {
            GTEST_SKIP() << "no mount namespace of its own here (needs root with CAP_SYS_ADMIN)";
        }
        ASSERT_EQ(seen->size(), 5u);
        EXPECT_EQ((*seen)[0], std::to_string(static_cast<int>(c.Outcome)));
        EXPECT_TRUE(Contains((*seen)[1], c.Problem)) << (*seen)[1];
        EXPECT_EQ((*seen)[2], std::to_string(c.Tables));
        EXPECT_EQ((*seen)[3], "not found");
        EXPECT_TRUE(Contains((*seen)[4], c.Reason)) << (*seen)[4];
    }
}

// A folder that takes no new file (read-only to its owner, or no access at
// all) lets a write go ahead only when the old record can still be marked:
// in place, in a meta file its owner may write and that has no second name
// (a hard link would carry the mark into another file). Otherwise the write
// is refused before its first report, and the old map is never taken as
// current afterwards. The writes run as another user when the test is root,
// which ignores permission bits.
TEST(RecordKeeping, AFolderThatTakesNoNewFileGetsTheMarkInPlaceOrTheWriteIsRefused) {
    constexpr uid_t Nobody = NobodyUser;
    struct Case {
        const char* Name;
        mode_t FolderMode;
        mode_t MetaMode;
        bool SecondName;  // the meta file hard-linked from outside the folder
        UploadOutcome Outcome;
        bool Marked;  // the meta file says unfinished afterwards
    };
    const Case cases[] = {
        {"WritableMeta", 0500, 0600, false, UploadOutcome::NewMapActivated, true},
        {"ReadOnlyMeta", 0500, 0400, false, UploadOutcome::RecordNotMarked, false},
        {"MetaWithASecondName", 0500, 0600, true, UploadOutcome::RecordNotMarked, false},
        {"NoAccessToTheFolder", 0000, 0600, false, UploadOutcome::RecordNotMarked, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder folder;
        LastWrittenStore store = StoreIn(folder);
        ASSERT_EQ(store.Record(StdKey, OldMap, "87Key"), std::nullopt);
        const std::string records = *store.Folder();
        const std::string runtime = folder.File("runtime");
        const std::string second_name = folder.File("elsewhere.json");
        ASSERT_TRUE(fs::create_directory(runtime));
        ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
        if (c.SecondName) {
            ASSERT_EQ(link(store.MetaPath(StdKey).c_str(), second_name.c_str()), 0);
        }
        if (geteuid() == 0) {
            for (const std::string& path : {folder.Path().string(), (folder.Path() / "state").string(), records,
                                            runtime, store.MapPath(StdKey), store.MetaPath(StdKey)}) {
                ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0) << path;
            }
        }
        const std::string meta_before = ReadFile(store.MetaPath(StdKey));
        ASSERT_EQ(chmod(store.MetaPath(StdKey).c_str(), c.MetaMode), 0);
        ASSERT_EQ(chmod(records.c_str(), c.FolderMode), 0);
        const RemapEditor edits = NewEdits();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(100);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            TestPage page;
            const WriteResult result = WriteToKeyboard(page.Context, LayerWrite(edits, Layer::Std), {&store, "87Key"});
            const LastWrittenLookup lookup = store.Read(StdKey);
            int seen = static_cast<int>(result.Outcome);  // bits 0-3
            if (result.RecordProblem) seen |= 16;
            if (lookup.State != LastWrittenLookup::Kind::Found) seen |= 32;
            if (!page.Keyboard.Tables().empty()) seen |= 64;
            _exit(seen);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_EQ(chmod(records.c_str(), 0700), 0);
        ASSERT_TRUE(WIFEXITED(status));
        const int seen = WEXITSTATUS(status);
        ASSERT_NE(seen, 100) << "could not become another user";
        EXPECT_EQ(seen & 15, static_cast<int>(c.Outcome));
        EXPECT_TRUE(seen & 16) << "the mark or the record not kept is told";
        EXPECT_TRUE(seen & 32) << "the old map does not read as current";
        EXPECT_EQ((seen & 64) != 0, c.Outcome == UploadOutcome::NewMapActivated) << "tables sent";
        EXPECT_EQ(Contains(ReadFile(store.MetaPath(StdKey)), "\"unfinished\": true"), c.Marked);
        if (c.SecondName) {
            EXPECT_EQ(ReadFile(second_name), meta_before);
        }
        if (!c.Marked) {
            // Nothing was sent: once the folder is open again (and, for a
            // root test, this user's own), the old record is still the truth.
            if (geteuid() == 0) {
                for (const std::string& path : {records, store.MapPath(StdKey), store.MetaPath(StdKey)}) {
                    ASSERT_EQ(chown(path.c_str(), 0, 0), 0) << path;
                }
            }
            const LastWrittenLookup lookup = store.Read(StdKey);
            EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Found) << lookup.Reason;
        }
    }
}

// --- Under the write lock ----------------------------------------------------

// The store's clock runs inside Record and where the write's own entry is
// made, right before the first report: there a second writer (another open
// of the lock file, which flock sets against the first even in one process)
// must find the lock taken.
TEST(RecordKeeping, TheRecordIsKeptWhileTheWriteLockIsStillHeld) {
    ScratchFolder folder;
    const ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().string());
    std::vector<bool> second_writer_got_it;
    LastWrittenStore store(RecordsFolder(folder), [&second_writer_got_it] {
        second_writer_got_it.push_back(
            WriteLock::Acquire(SimulatedKeyboard::KeyboardPath, milliseconds(0)).has_value());
        return Written;
    });
    // Outside any write the same attempt succeeds.
    ASSERT_EQ(store.Record(StdKey, OldMap, "87Key"), std::nullopt);
    ASSERT_EQ(second_writer_got_it, std::vector<bool>{true});

    const RemapEditor edits = NewEdits();
    TestPage page;
    WriteResult result = WriteToKeyboard(page.Context, LayerWrite(edits, Layer::Std), {&store, "87Key"});
    ASSERT_EQ(result.Outcome, UploadOutcome::NewMapActivated);
    EXPECT_EQ(result.RecordProblem, std::nullopt);
    result = WriteToKeyboard(page.Context, FactoryRestore(Layer::Std, [] {}), {&store, "87Key"});
    ASSERT_EQ(result.Outcome, UploadOutcome::StandardMapRestored);
    EXPECT_EQ(second_writer_got_it, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_TRUE(WriteLock::Acquire(SimulatedKeyboard::KeyboardPath, milliseconds(0)).has_value());
}

// --- Interrupted writes ------------------------------------------------------

struct ChildEnd {
    int Status = 0;
    int Reports = 0;  // taken by the keyboard
};

// Writes edits in a child process that gets signal_number right after the
// keyboard took report `after`.
ChildEnd WriteInChild(LastWrittenStore& store, const RemapEditor& edits, int signal_number, int after) {
    int reports[2];
    if (pipe(reports) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(reports[0]);
        // A test runner started in the background has SIGINT ignored; the
        // child wants what a user's terminal gives.
        signal(signal_number, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        WatchedPage page;
        page.Keyboard.AfterReport = [&](int n) {
            if (write(reports[1], "r", 1) != 1) _exit(3);
            if (n == after) raise(signal_number);
        };
        const WriteResult result = WriteToKeyboard(page.Context, LayerWrite(edits, Layer::Std), {&store, "87Key"});
        _exit(result.Outcome == UploadOutcome::NewMapActivated ? 0 : 2);
    }
    close(reports[1]);
    ChildEnd end;
    EXPECT_GT(child, 0);
    if (child > 0) {
        EXPECT_EQ(waitpid(child, &end.Status, 0), child);
    }
    char byte = 0;
    while (read(reports[0], &byte, 1) == 1) ++end.Reports;
    close(reports[0]);
    return end;
}

TEST(RecordKeeping, AnInterruptedWriteLeavesAnHonestRecordAndAFreeLock) {
    struct Case {
        const char* Name;
        int Signal;
        int After;
        bool Held;  // the signal waits until all three reports and the record are done
    };
    const Case cases[] = {
        {"KillAfterReport1", SIGKILL, 1, false}, {"KillAfterReport2", SIGKILL, 2, false},
        {"TermAfterReport1", SIGTERM, 1, true},  {"TermAfterReport2", SIGTERM, 2, true},
        {"IntAfterReport1", SIGINT, 1, true},    {"IntAfterReport2", SIGINT, 2, true},
        {"HupAfterReport2", SIGHUP, 2, true},
    };
    const RemapEditor edits = NewEdits();
    const std::string new_map = SaveKeyMap(edits, KeyMapLayers::StdOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder folder;
        const ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().string());
        LastWrittenStore store = StoreIn(folder);
        ASSERT_EQ(store.Record(StdKey, OldMap, "87Key"), std::nullopt);

        const ChildEnd end = WriteInChild(store, edits, c.Signal, c.After);
        EXPECT_TRUE(WIFSIGNALED(end.Status)) << "exit status " << end.Status;
        EXPECT_EQ(WTERMSIG(end.Status), c.Signal);
        EXPECT_EQ(end.Reports, c.Held ? 3 : c.After);

        const LastWrittenLookup lookup = store.Read(StdKey);
        if (c.Held) {
            EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Found) << lookup.Reason;
            EXPECT_EQ(lookup.Record.MapText, new_map);
            EXPECT_FALSE(lookup.Record.Uncertain);
        } else {
            EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Ignored);
            EXPECT_TRUE(Contains(lookup.Reason, UnfinishedReason)) << lookup.Reason;
        }
        EXPECT_TRUE(WriteLock::Acquire(SimulatedKeyboard::KeyboardPath, milliseconds(0)).has_value());
        // Nothing half written is left beside the record.
        for (const auto& entry : fs::directory_iterator(*store.Folder())) {
            EXPECT_NE(entry.path().filename().string().rfind(".quillo-", 0), 0u) << entry.path();
        }
    }
}

// --- Strict times ------------------------------------------------------------

TEST(RecordKeeping, OnlyARealUtcTimeInTheFormWrittenIsTaken) {
    struct Case {
        const char* Stamp;
        std::optional<std::int64_t> Seconds;  // nothing: ignored
        const char* Reason = "written is missing or not a UTC time";
    };
    const Case cases[] = {
        {"2026-12-15T10:42:07Z", 1797331327},    {"2024-02-29T23:59:59Z", 1709251199},
        {"2026-02-31T00:00:00Z", std::nullopt},  {"2025-02-29T12:00:00Z", std::nullopt},
        {"2026-12-15T24:00:00Z", std::nullopt},  {"2026-12-15T10:60:00Z", std::nullopt},
        {"2026-12-15T10:42:60Z", std::nullopt},  {"-026-12-15T10:42:07Z", std::nullopt},
        {"+026-12-15T10:42:07Z", std::nullopt},  {"+2026-12-15T10:42:07Z", std::nullopt},
        {"20261-12-15T10:42:07Z", std::nullopt}, {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-00-10T00:00:00Z", std::nullopt},  {"2026-12-00T00:00:00Z", std::nullopt},
        {"2026-12-15 10:42:07Z", std::nullopt},  {"2026-12-15T10:42:07+", std::nullopt},
        {"2026-12-15T1:042:07Z", std::nullopt},  {" 2026-12-15T10:42:07", std::nullopt},
        // Real times, but from a clock that is wrong by more than a day.
        {"9999-12-31T23:59:59Z", std::nullopt, "more than a day from now"},
        {"2999-01-01T00:00:00Z", std::nullopt, "more than a day from now"},
    };
    ScratchFolder folder;
    LastWrittenStore store = StoreIn(folder);
    ASSERT_EQ(store.Record(StdKey, OldMap, "87Key"), std::nullopt);
    const std::string meta = ReadFile(store.MetaPath(StdKey));
    const std::string written = "\"2025-12-15T10:42:07Z\"";
    ASSERT_TRUE(Contains(meta, written)) << meta;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stamp);
        std::string edited = meta;
        // Quoted piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about `"literal" + std::string`.
        std::string quoted(1, '"');
        quoted += c.Stamp;
        quoted += '"';
        edited.replace(edited.find(written), written.size(), quoted);
        std::ofstream(store.MetaPath(StdKey), std::ios::binary | std::ios::trunc) << edited;
        const LastWrittenLookup lookup = store.Read(StdKey);
        if (c.Seconds) {
            EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Found) << lookup.Reason;
            EXPECT_EQ(lookup.Record.WrittenAt, *c.Seconds);
        } else {
            EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Ignored);
            EXPECT_TRUE(Contains(lookup.Reason, c.Reason)) << lookup.Reason;
        }
    }
}

}  // namespace
