// The history of writes: every write an entry, kept across restarts, an
// interrupted or partial write an uncertain entry and never the current
// record, the last MaxHistoryEntries per keyboard, hostile files left out
// with their reason, and an entry written again exactly.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "records/last_written.h"
#include "session/write_session.h"
#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "tests/session/session_test_support.h"

namespace {

namespace fs = std::filesystem;

// The tests look up by this key what WriteToKeyboard recorded for the simulated keyboard, so it
// has to match the key such a write is filed under. If one field differed, History and Read would
// find nothing.
const LastWrittenKey Keyboard{0x0C45, 0x7908, false, SimulatedKeyboard::KeyboardPlace, true};

// Copies Keyboard and changes only the layer. Read and Record work on one layer and need this,
// while History takes plain Keyboard and lists both layers. The type Layer has the same name, yet
// Layer::Std still means the type, because a name before :: is looked up only among types and
// namespaces.
LastWrittenKey Layer(bool fn) {
    LastWrittenKey key = Keyboard;
    key.FnLayer = fn;
    return key;
}

// Two calls with the same folder open the same files, which is how the tests act out a restart.
// The clock is stepped before it is read, so *clock holds the last time handed out. The store
// keeps the pointer, so the clock must outlive it.
LastWrittenStore StoreIn(const ScratchFolder& folder, std::int64_t* clock = nullptr) {
    // The subfolder keeps the store's files apart from what a test puts straight into the scratch
    // folder, so the files below "state" can be counted on their own.
    const std::string path = (folder.Path() / "state" / "quillo").string();
    if (clock == nullptr) return LastWrittenStore(path);
    return LastWrittenStore(path, [clock] { return ++*clock; });
}

// An editor whose standard layer has `drops` of Caps onto Ctrl, A onto B, ...
RemapEditor Edits(int drops) {
    // Each drop changes just the key dropped onto: Caps onto Ctrl makes Ctrl send Caps and leaves
    // the Caps key as it was. Edits(n) therefore has n changed keys, and drops must stay between 0
    // and 3, the number of pairs.
    static constexpr std::pair<const char*, const char*> Pairs[] = {{"Caps", "Ctrl"}, {"A", "B"}, {"Esc", "Del"}};
    RemapEditor editor(PageRemapKeys());
    for (int i = 0; i < drops; ++i) {
        // A refused drop would leave fewer changed keys than the tests count on, so it is reported
        // here and not later as a wrong history.
        EXPECT_EQ(editor.Drop(Layer::Std, KeyMapIndexOfLabel(PageRemapKeys(), Pairs[i].first),
                              KeyMapIndexOfLabel(PageRemapKeys(), Pairs[i].second)),
                  DropResult::Applied);
    }
    return editor;
}

// A simulated keyboard that ends the process (as a kill would) before its
// second report of the next write.
class DyingKeyboard : public SimulatedKeyboard {
public:
    explicit DyingKeyboard(bool real_pause = false) : SimulatedKeyboard(real_pause) {}
    HidError SetFeatureReport(HidHandle handle, std::span<const std::uint8_t> report) override {
        // The first report still reaches the simulated keyboard. _exit runs no destructors, so the
        // store in this process gets no chance to finish or tidy up its entry. Status 0 tells the
        // parent that the process ended at this point, as the children leave with 3 when the write
        // returns.
        if (++m_Reports == 2) _exit(0);
        return SimulatedKeyboard::SetFeatureReport(handle, report);
    }

private:
    int m_Reports = 0;
};

// The parts of a history entry that a test can foretell. Numbers, times and paths are left out, so
// that whole lists can be compared at once.
struct Seen {
    WriteOutcome Outcome;
    bool FnLayer;
    int ChangedKeys;
};

// Keeps the order of the history, newest entry first, so expected lists must be written that way
// round too.
std::vector<Seen> Listed(const WriteHistory& history) {
    std::vector<Seen> seen;
    for (const HistoryEntry& entry : history.Entries) seen.push_back({entry.Outcome, entry.FnLayer, entry.ChangedKeys});
    return seen;
}

// EXPECT_EQ on two vectors of Seen compares their elements with this operator.
bool operator==(const Seen& a, const Seen& b) {
    return a.Outcome == b.Outcome && a.FnLayer == b.FnLayer && a.ChangedKeys == b.ChangedKeys;
}

// GoogleTest finds this function by its name and argument type, and a failed comparison then shows
// entries as text, such as "certain std 2" in form, in place of raw bytes.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << WriteOutcomeName(seen.Outcome) << (seen.FnLayer ? " fn " : " std ") << seen.ChangedKeys;
}

// All steps share one folder, so each one builds on the files the earlier ones left, and their
// order matters. After every step the whole list is compared, which also shows that a later write
// leaves the older entries unaltered.
TEST(WriteHistory, EveryWriteIsAnEntryAcrossRestartsAndFailures) {
    ScratchFolder folder;
    // Whatever reads this variable during the test, the forked child included, is pointed at the
    // scratch folder and not at the user's own runtime folder.
    const ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().string());
    struct Step {
        const char* Name;
        int Drops;         // the standard layer written: this many keys changed (-1: the factory Fn layer)
        bool Partial;      // the second report fails
        bool Killed;       // the process ends before the second report
        int CurrentDrops;  // afterwards, the current record of the standard layer has this many (-1: none)
        // Compared only when CurrentDrops is not negative. A partial write leaves the earlier
        // record current but in doubt, since some of the keyboard's keys may have changed.
        bool Uncertain;
    };
    // Partial tries 3 keys, so the current record stays at the 2 of Second, now uncertain, until
    // AfterPartial writes completely. Killed leaves no current record at all until AfterKilled.
    // FnLayer leaves the standard layer's record alone, hence the 2 in its row.
    const Step steps[] = {
        {"First", 1, false, false, 1, false},        {"Second", 2, false, false, 2, false},
        {"FnLayer", -1, false, false, 2, false},     {"Partial", 3, true, false, 2, true},
        {"AfterPartial", 1, false, false, 1, false}, {"Killed", 3, false, true, -1, false},
        {"AfterKilled", 2, false, false, 2, false},
    };
    // Newest first, like the history. After Partial it reads: uncertain std 3, certain fn 0,
    // certain std 2, certain std 1.
    std::vector<Seen> expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        // A new store each time: the history is what the files say, as after a restart.
        const bool fn = step.Drops < 0;
        const WriteRequest request = fn ? FactoryRestore(Layer::Fn, {}) : LayerWrite(Edits(step.Drops), Layer::Std);
        if (step.Killed) {
            // The write has to die in a process of its own, as _exit would otherwise end the whole
            // test run. The child also leaves by _exit on its other path, so it never goes on to
            // the remaining steps or removes the scratch folder that the parent still uses.
            const pid_t child = fork();
            if (child == 0) {
                LastWrittenStore store = StoreIn(folder);
                BasicTestPage<DyingKeyboard> page;
                // Window is used here and Command in the other branch, so the check of Source
                // below shows that even a killed write had its source on disk.
                WriteToKeyboard(page.Context, request, {&store, "87Key", false, WriteSource::Window});
                _exit(3);
            }
            int status = 0;
            // The files may be read only after the child has ended. Status 3 would mean that the
            // write returned without reaching a second report.
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            LastWrittenStore store = StoreIn(folder);
            TestPage page;
            // Breaks off at the same report as DyingKeyboard does, but here the process lives on
            // and can record the failure.
            if (step.Partial) page.Keyboard.Fail(SimStep::FeatureWrite, 2);
            const WriteResult result =
                WriteToKeyboard(page.Context, request, {&store, "", false, WriteSource::Command});
            EXPECT_EQ(result.Outcome, step.Partial ? UploadOutcome::WriteFailed
                                      : fn         ? UploadOutcome::FnLayerRestored
                                                   : UploadOutcome::NewMapActivated);
            // Holds for the partial write as well: the keyboard failed, while saving the uncertain
            // entry did not.
            EXPECT_EQ(result.RecordProblem, std::nullopt);
        }
        // No code ran after the killed write's end, so Interrupted has to follow from what was on
        // disk before the second report.
        const WriteOutcome outcome = step.Killed    ? WriteOutcome::Interrupted
                                     : step.Partial ? WriteOutcome::Uncertain
                                                    : WriteOutcome::Certain;
        // Keys are counted against the factory layer, not against the write before: Second follows
        // First and still counts 2, not 1. Restoring the factory Fn layer therefore counts 0.
        expected.insert(expected.begin(), Seen{outcome, fn, fn ? 0 : step.Drops});

        const LastWrittenStore store = StoreIn(folder);
        const WriteHistory history = store.History(Keyboard);
        // The killed write belongs in the list as an entry, not among the files left out.
        EXPECT_EQ(history.Ignored, std::vector<std::string>{});
        EXPECT_EQ(Listed(history), expected);
        ASSERT_FALSE(history.Entries.empty());
        EXPECT_EQ(history.Entries.front().Source, step.Killed ? WriteSource::Window : WriteSource::Command);
        const LastWrittenLookup current = store.Read(Layer(false));
        if (step.CurrentDrops < 0) {
            // The keyboard may hold a mix of two maps now, so neither the old map nor the new one
            // may be offered as current.
            EXPECT_EQ(current.State, LastWrittenLookup::Kind::Ignored);
            EXPECT_TRUE(current.Unfinished);
        } else {
            ASSERT_EQ(current.State, LastWrittenLookup::Kind::Found) << current.Reason;
            EXPECT_EQ(current.Record.MapText, SaveKeyMap(Edits(step.CurrentDrops), KeyMapLayers::StdOnly));
            EXPECT_EQ(current.Record.Uncertain, step.Uncertain);
        }
    }
}

// Before the first report only the names of a write's pending entry are
// synced; a power failure may leave its files empty. The map before it must
// still not look current, stay in the history, and the next write go ahead.
TEST(WriteHistory, APendingEntryLeftEmptyHidesTheMapBeforeIt) {
    ScratchFolder folder;
    const ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().string());
    {
        LastWrittenStore store = StoreIn(folder);
        TestPage page;
        ASSERT_EQ(WriteToKeyboard(page.Context, LayerWrite(Edits(1), Layer::Std), {&store, "", false}).Outcome,
                  UploadOutcome::NewMapActivated);
    }
    // The child ends after its first report, which leaves a pending entry for 3 keys on top of the
    // finished one for 1 key.
    const pid_t child = fork();
    if (child == 0) {
        LastWrittenStore store = StoreIn(folder);
        BasicTestPage<DyingKeyboard> page;
        WriteToKeyboard(page.Context, LayerWrite(Edits(3), Layer::Std), {&store, "", false});
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    LastWrittenStore store = StoreIn(folder);
    // These paths must already exist for the pending entry. Cutting both files to nothing keeps
    // the names and loses the contents, as a power failure could.
    for (const std::string& path : {store.MetaPath(Layer(false)), store.MapPath(Layer(false))}) {
        ASSERT_TRUE(fs::exists(path)) << path;
        fs::resize_file(path, 0);
    }
    // Which other state is reported does not matter here, only that the older map with 1 changed
    // key is not passed off as current.
    EXPECT_NE(store.Read(Layer(false)).State, LastWrittenLookup::Kind::Found);
    WriteHistory history = store.History(Keyboard);
    // The emptied entry can no longer say what it was, so it moves from the list to Ignored, while
    // the finished write before it stays listed.
    EXPECT_EQ(Listed(history), (std::vector<Seen>{{WriteOutcome::Certain, false, 1}}));
    EXPECT_EQ(history.Ignored.size(), 1U);

    TestPage page;
    const WriteResult again = WriteToKeyboard(page.Context, LayerWrite(Edits(2), Layer::Std), {&store, "", false});
    EXPECT_EQ(again.Outcome, UploadOutcome::NewMapActivated);
    EXPECT_EQ(again.RecordProblem, std::nullopt);
    const LastWrittenLookup current = store.Read(Layer(false));
    ASSERT_EQ(current.State, LastWrittenLookup::Kind::Found) << current.Reason;
    EXPECT_EQ(current.Record.MapText, SaveKeyMap(Edits(2), KeyMapLayers::StdOnly));
    history = store.History(Keyboard);
    EXPECT_EQ(Listed(history),
              (std::vector<Seen>{{WriteOutcome::Certain, false, 2}, {WriteOutcome::Certain, false, 1}}));
    // The emptied entry is still reported after the new write, so it was neither taken over nor
    // silently dropped.
    EXPECT_EQ(history.Ignored.size(), 1U);
}

// Entry N read whole is exactly the table the keyboard got then, and
// HistoryWrite sends exactly that table again, recorded as a new entry.
TEST(WriteHistory, AnEntryIsWrittenAgainExactly) {
    ScratchFolder folder;
    const ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().string());
    LastWrittenStore store = StoreIn(folder);
    std::vector<KeyCodeTable> received;
    // Three different counts give three different tables, so reading the wrong entry cannot pass
    // unnoticed. The oldest has 1 changed key and the newest 2.
    for (int drops : {1, 3, 2}) {
        TestPage page;
        // The listener appends to a vector outside the loop, which outlives each page, so
        // received[0] is the table of the first write.
        page.Keyboard.SetTableListener([&received](const KeyCodeTable& table) { received.push_back(table); });
        ASSERT_EQ(WriteToKeyboard(page.Context, LayerWrite(Edits(drops), Layer::Std), {&store, ""}).Outcome,
                  UploadOutcome::NewMapActivated);
    }
    const WriteHistory history = store.History(Keyboard);
    ASSERT_EQ(history.Entries.size(), 3u);
    std::string reason;
    // With the newest first, index 2 of three entries is the oldest.
    const std::optional<HistoryRecord> oldest = store.ReadEntry(Keyboard, history.Entries[2], reason);
    ASSERT_TRUE(oldest.has_value()) << reason;
    EXPECT_EQ(oldest->Table, received[0]);
    EXPECT_NE(oldest->Table, received[2]);
    EXPECT_EQ(oldest->MapText, SaveKeyMap(Edits(1), KeyMapLayers::StdOnly));

    TestPage page;
    std::vector<KeyCodeTable> again;
    page.Keyboard.SetTableListener([&again](const KeyCodeTable& table) { again.push_back(table); });
    ASSERT_EQ(WriteToKeyboard(page.Context, HistoryWrite(*oldest), {&store, ""}).Outcome,
              UploadOutcome::NewMapActivated);
    // Comparing the whole vector also shows that the table was sent once and nothing else with it.
    EXPECT_EQ(again, std::vector<KeyCodeTable>{received[0]});
    const WriteHistory after = store.History(Keyboard);
    ASSERT_EQ(after.Entries.size(), 4u);
    EXPECT_EQ(after.Entries.front().ChangedKeys, 1);
    EXPECT_EQ(store.Read(Layer(false)).Record.MapText, oldest->MapText);

    // An entry that changed since it was listed is not taken.
    ASSERT_TRUE(fs::remove(history.Entries[2].MetaPath));
    // The listing from before the removal still names the entry, so ReadEntry has to look at the
    // files again and not rely on what was listed.
    EXPECT_FALSE(store.ReadEntry(Keyboard, history.Entries[2], reason).has_value());
    EXPECT_NE(reason.find("is no complete record"), std::string::npos) << reason;
}

TEST(WriteHistory, KeepsTheLastEntriesOfAKeyboard) {
    ScratchFolder folder;
    std::int64_t clock = 1765795327;
    LastWrittenStore store = StoreIn(folder, &clock);
    const std::string std_map = SaveKeyMap(Edits(1), KeyMapLayers::StdOnly);
    const std::string fn_map = SaveKeyMap(RemapEditor(PageRemapKeys()), KeyMapLayers::FnOnly);
    // Seven more than are kept, so writes 1 to 7 must go and numbers 8 to MaxHistoryEntries + 7
    // remain.
    constexpr std::size_t Writes = MaxHistoryEntries + 7;
    for (std::size_t i = 0; i < Writes; ++i) {
        // Every third write is for the Fn layer. The limit counts both layers of a keyboard
        // together, and the seven that go include two Fn entries, those of i = 2 and i = 5.
        const bool fn = i % 3 == 2;
        ASSERT_EQ(store.Record(Layer(fn), fn ? fn_map : std_map, ""), std::nullopt) << i;
    }
    const WriteHistory history = store.History(Keyboard);
    EXPECT_EQ(history.Ignored, std::vector<std::string>{});
    ASSERT_EQ(history.Entries.size(), MaxHistoryEntries);
    // The newest are kept, the oldest went, in the order of the writes.
    EXPECT_EQ(history.Entries.front().Number, static_cast<std::int64_t>(Writes));
    EXPECT_EQ(history.Entries.back().Number, static_cast<std::int64_t>(Writes - MaxHistoryEntries + 1));
    // The clock still holds the last time it gave out, so the newest entry must carry exactly that
    // one.
    EXPECT_EQ(history.Entries.front().WrittenAt, clock);
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path() / "state"))
        files += entry.is_regular_file();
    // Each entry kept is a record and a map, two files. A higher count would mean that a dropped
    // entry left something behind.
    EXPECT_EQ(files, 2 * MaxHistoryEntries);
    EXPECT_EQ(store.Read(Layer(false)).Record.MapText, std_map);
}

// A record as an older Quillo wrote it is the first entry of the history,
// and stays one once newer entries come.
TEST(WriteHistory, ARecordOfAnOlderQuilloIsTheFirstEntry) {
    ScratchFolder folder;
    LastWrittenStore store = StoreIn(folder);
    const std::string map = SaveKeyMap(Edits(2), KeyMapLayers::StdOnly);
    ASSERT_EQ(store.Record(Layer(false), map, "87Key"), std::nullopt);
    // What the earlier version's record held: no outcome, no table.
    std::string meta = ReadFile(store.MetaPath(Layer(false)));
    // Cuts the text from the outcome onwards and closes the JSON object again. This relies on the
    // outcome and the table standing at the end of the record, in the store's own spacing.
    meta = meta.substr(0, meta.find(",\n  \"outcome\"")) + "\n}\n";
    std::ofstream(store.MetaPath(Layer(false)), std::ios::trunc) << meta;
    ASSERT_EQ(store.Read(Layer(false)).State, LastWrittenLookup::Kind::Found);

    ASSERT_EQ(store.History(Keyboard).Entries.size(), 1u);
    // Entries that the store numbers itself start at 1, so 0 places the old record before all of
    // them.
    EXPECT_EQ(store.History(Keyboard).Entries[0].Number, 0);
    EXPECT_EQ(store.History(Keyboard).Entries[0].Source, WriteSource::Window);
    ASSERT_EQ(store.Record(Layer(false), SaveKeyMap(Edits(1), KeyMapLayers::StdOnly), ""), std::nullopt);
    const WriteHistory history = store.History(Keyboard);
    ASSERT_EQ(Listed(history),
              (std::vector<Seen>{{WriteOutcome::Certain, false, 1}, {WriteOutcome::Certain, false, 2}}));
    std::string reason;
    const std::optional<HistoryRecord> first = store.ReadEntry(Keyboard, history.Entries[1], reason);
    ASSERT_TRUE(first.has_value()) << reason;
    // The shortened record holds no table, so this one has to be worked out from the saved map.
    EXPECT_EQ(first->Table, Edits(2).StdTable());
}

// Hostile files in the history: each one left out with its reason, never
// followed or read whole, the other entries and the current record as they were.
TEST(WriteHistory, HostileEntriesAreLeftOutWithTheirReason) {
    struct Case {
        const char* Name;
        std::function<void(const std::string& meta, const std::string& map, const ScratchFolder&)> Spoil;
        const char* Said;
        std::size_t Listed;      // entries still listed, of three (0: any number, the newest first)
        // False only for TooManyNames, which leaves the entry's own files untouched.
        bool Unreadable = true;  // the entry cannot be read whole any more
    };
    const Case cases[] = {
        {"MetaIsALink",
         [](const std::string& meta, const std::string&, const ScratchFolder& f) {
             // The link leads to a complete, valid copy. Following it would work, so the entry can
             // be refused only for being a link.
             const std::string outside = f.Write("outside.json", ReadFile(meta));
             fs::remove(meta);
             fs::create_symlink(outside, meta);
         },
         "symbolic link", 2},
        {"MapIsALink",
         [](const std::string&, const std::string& map, const ScratchFolder& f) {
             const std::string outside = f.Write("outside.json", ReadFile(map));
             fs::remove(map);
             fs::create_symlink(outside, map);
         },
         "symbolic link", 2},
        {"MetaDamaged",
         [](const std::string& meta, const std::string&, const ScratchFolder&) {
             std::ofstream(meta, std::ios::trunc) << ReadFile(meta).substr(0, 40);
         },
         "meta.json", 2},
        {"TableNotHex",
         [](const std::string& meta, const std::string&, const ScratchFolder&) {
             // The text is read before the stream opens, because opening with trunc empties the
             // file.
             std::string text = ReadFile(meta);
             // The searched text is 10 characters long, so the replacement hits the first two hex
             // digits. The length stays the same, and only the digits themselves are wrong.
             text.replace(text.find("\"table\": \"") + 10, 2, "zz");
             std::ofstream(meta, std::ios::trunc) << text;
         },
         "table is not 168 bytes", 2},
        {"MapChanged",
         [](const std::string&, const std::string& map, const ScratchFolder&) {
             // A space at the end changes no key, so only comparing the file with what its record
             // names can reveal it.
             std::ofstream(map, std::ios::app) << " ";
         },
         "is not the key map its record names", 2},
        {"MetaHuge",
         [](const std::string& meta, const std::string&, const ScratchFolder&) {
             std::ofstream(meta, std::ios::trunc) << std::string(4 * 1024 * 1024, ' ');
         },
         "larger than any record", 2},
        {"MapIsAFolder",
         [](const std::string&, const std::string& map, const ScratchFolder&) {
             fs::remove(map);
             fs::create_directory(map);
         },
         "is a folder", 2},
        {"FolderIsALink",
         [](const std::string& meta, const std::string&, const ScratchFolder& f) {
             // The older entries of a layer share this folder and the current one lies elsewhere.
             // Refusing the folder therefore loses two of the three entries, and 1 stays listed.
             const fs::path layer = fs::path(meta).parent_path();
             fs::rename(layer, f.File("elsewhere"));
             fs::create_directory_symlink(f.File("elsewhere"), layer);
         },
         "is a symbolic link", 1},
        {"FolderWritableByOthers",
         [](const std::string& meta, const std::string&, const ScratchFolder&) {
             // A failed ASSERT in here leaves only the lambda, not the test around it.
             ASSERT_EQ(chmod(fs::path(meta).parent_path().c_str(), 0777), 0);
         },
         "other users may write to it", 1},
        {"TooManyNames",
         [](const std::string& meta, const std::string&, const ScratchFolder&) {
             const fs::path layer = fs::path(meta).parent_path();
             // The names go past the limit, and which ones are read first depends on the order the
             // file system gives them. The older entries may or may not be among them, so the case
             // sets no number of listed entries.
             for (std::size_t i = 0; i < MaxHistoryFolderNames + 5; ++i) {
                 std::ofstream(layer / ("junk" + std::to_string(i)));
             }
         },
         "only those were read", 0, false},
    };
    const std::string maps[] = {SaveKeyMap(Edits(1), KeyMapLayers::StdOnly),
                                SaveKeyMap(Edits(2), KeyMapLayers::StdOnly),
                                SaveKeyMap(Edits(3), KeyMapLayers::StdOnly)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder folder;
        LastWrittenStore store = StoreIn(folder);
        for (const std::string& map : maps) ASSERT_EQ(store.Record(Layer(false), map, ""), std::nullopt);
        const WriteHistory before = store.History(Keyboard);
        ASSERT_EQ(before.Entries.size(), 3u);
        const HistoryEntry& oldest = before.Entries[2];
        // Makes sure that the case spoils an older entry and not the current record, which has to
        // come through unharmed.
        ASSERT_NE(oldest.MetaPath, store.MetaPath(Layer(false)));
        c.Spoil(oldest.MetaPath, oldest.MapPath, folder);

        const WriteHistory after = store.History(Keyboard);
        ASSERT_FALSE(after.Entries.empty());
        EXPECT_EQ(after.Entries[0].MetaPath, store.MetaPath(Layer(false)));
        if (c.Listed != 0) {
            EXPECT_EQ(after.Entries.size(), c.Listed);
        }
        // One reason in every case, even where a refused folder takes two entries with it or many
        // stray names are present.
        ASSERT_EQ(after.Ignored.size(), 1u);
        EXPECT_NE(after.Ignored[0].find(c.Said), std::string::npos) << after.Ignored[0];
        if (c.Unreadable) {
            std::string reason;
            // Uses the listing made before the files were spoiled, so ReadEntry must refuse the
            // entry by its own checks.
            EXPECT_FALSE(store.ReadEntry(Keyboard, oldest, reason).has_value());
            EXPECT_FALSE(reason.empty());
        }
        const LastWrittenLookup current = store.Read(Layer(false));
        EXPECT_EQ(current.State, LastWrittenLookup::Kind::Found) << current.Reason;
        EXPECT_EQ(current.Record.MapText, maps[2]);
    }
}

// The keys that differ between two tables, as diff prints them.
TEST(WriteHistory, ChangedKeysAreNamedByTheirLabels) {
    RemapEditor factory(PageRemapKeys());
    RemapEditor swapped = Edits(1);
    // A line reads key, before, after. Dropping Caps onto Ctrl changes the Ctrl key alone, so
    // there is one line, and exchanging the two tables turns the arrow round.
    EXPECT_EQ(ChangedKeyLines(factory.StdTable(), swapped.StdTable(), false),
              std::vector<std::string>{"Ctrl: Ctrl -> Caps"});
    EXPECT_EQ(ChangedKeyLines(swapped.StdTable(), factory.StdTable(), false),
              std::vector<std::string>{"Ctrl: Caps -> Ctrl"});
    EXPECT_EQ(ChangedKeyLines(factory.StdTable(), factory.StdTable(), false), std::vector<std::string>{});
    // Takes a single table and compares it with the factory one of the layer that the flag names,
    // true meaning Fn.
    EXPECT_EQ(ChangedKeyCount(Edits(3).StdTable(), false), 3);
    EXPECT_EQ(ChangedKeyCount(FactoryFnTable, true), 0);
}

}  // namespace
