/*
 * Checks the store that remembers, by keyboard and layer, the key map last written, kept as a
 * key-map file with a meta file beside it. The store tests call Record, MarkUncertain and Read on
 * a scratch folder with a fixed clock. The damage cases spoil a good record and expect Read to
 * refuse it whole, with a one-line reason. The write-session tests send maps through
 * WriteToKeyboard to a simulated keyboard and then read the store, to see that the record follows
 * the outcome. Steps inside these longer tests depend on their order, as later ones compare with
 * what earlier ones recorded.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "records/last_written.h"
#include "session/device_context.h"
#include "session/write_session.h"
#include "tests/scratch_folder.h"
#include "tests/session/session_test_support.h"

namespace {

namespace fs = std::filesystem;

// The store's clock answers this fixed time, so WrittenAt can be compared exactly and the stamp in
// the meta file is known text, which MetaWithABadTime searches for.
constexpr std::int64_t Written = 1765795327;  // 2025-12-15T10:42:07Z
// The third field chooses the layer: false gives file names with "-std", true with "-fn". These
// keys name no keyboard place, so they stand for the record kept under the ids alone.
const LastWrittenKey StdKey{0x0C45, 0x7908, false};
const LastWrittenKey FnKey{0x0C45, 0x7908, true};

// Two edits of the standard layer, which is the count the read-back expects in Map.Std. The fn
// part stays empty because a standard-layer record that holds fn edits is refused by Read.
constexpr const char* StdMap =
    R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps", "PAD9": "PAD7"}, "fn": {}})";
constexpr const char* FnMap = R"({"format": "quillo-keymap", "version": 1, "std": {}, "fn": {"Pause": "F9"}})";

// Neither "state" nor "quillo" is made here. Record has to create them, and a test can put a plain
// file at "state" first to make that fail.
LastWrittenStore StoreIn(const ScratchFolder& folder) {
    return LastWrittenStore((folder.Path() / "state" / "quillo").string(), [] { return Written; });
}

// The bytes of every file under path, to tell that nothing was touched.
std::map<std::string, std::string> Snapshot(const fs::path& path) {
    std::map<std::string, std::string> files;
    // With an error code, a folder that cannot be opened gives an empty map instead of an
    // exception. Two snapshots of a missing folder are therefore equal and prove nothing, so take
    // them of a folder that exists.
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(path, ignored)) {
        // Entries that are not regular files still get a key, so a folder that appears or vanishes
        // also changes the snapshot.
        files[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "<not a file>";
    }
    return files;
}

// Both values are passed in, so no row touches the environment. An absolute state home wins and
// gets "/quillo"; otherwise an absolute home gets "/.local/state/quillo"; with neither there is no
// folder at all.
TEST(LastWrittenFolder, FollowsTheXdgRules) {
    struct Case {
        const char* StateHome;
        const char* Home;
        std::optional<std::string> Expected;
    };
    // The second row shows that a trailing slash is not doubled, and the fourth that an empty
    // value counts as unset.
    const Case cases[] = {
        {"/var/lib/me/state", "/home/me", "/var/lib/me/state/quillo"},
        {"/var/lib/me/state/", "/home/me", "/var/lib/me/state/quillo"},
        {nullptr, "/home/me", "/home/me/.local/state/quillo"},
        {"", "/home/me", "/home/me/.local/state/quillo"},
        // Relative values are invalid and ignored, not taken from the working folder.
        {"state", "/home/me", "/home/me/.local/state/quillo"},
        {"../../etc", "/home/me", "/home/me/.local/state/quillo"},
        {"relative", "also-relative", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastWrittenFolder(c.StateHome, c.Home), c.Expected)
            << (c.StateHome ? c.StateHome : "(unset)") << " / " << (c.Home ? c.Home : "(unset)");
    }
}

TEST(LastWrittenStore, RecordsEachLayerApartAndReadsItBackWhole) {
    ScratchFolder folder;
    LastWrittenStore store = StoreIn(folder);
    // The state folder does not exist yet, which must read as None and not as Ignored: there is
    // nothing damaged to tell of.
    EXPECT_EQ(store.Read(StdKey).State, LastWrittenLookup::Kind::None);
    // Record answers a problem text, so nullopt is the success value here and in the tests below.
    ASSERT_EQ(store.Record(StdKey, StdMap, "87Key"), std::nullopt);
    ASSERT_EQ(store.Record(FnKey, FnMap, ""), std::nullopt);

    // Made with mode 0700, as the XDG rules ask of a state folder.
    struct stat info {};
    ASSERT_EQ(stat(store.Folder()->c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The name is made of the ids as four lower-case hex digits and the layer: 0x0C45 and 0x7908
    // give "0c45-7908-std".
    EXPECT_EQ(store.MapPath(StdKey), *store.Folder() + "/0c45-7908-std.json");
    EXPECT_EQ(store.MetaPath(FnKey), *store.Folder() + "/0c45-7908-fn.meta.json");

    const LastWrittenLookup std_layer = store.Read(StdKey);
    ASSERT_EQ(std_layer.State, LastWrittenLookup::Kind::Found) << std_layer.Reason;
    EXPECT_EQ(std_layer.Record.Size, "87Key");
    EXPECT_EQ(std_layer.Record.WrittenAt, Written);
    EXPECT_FALSE(std_layer.Record.Uncertain);
    EXPECT_EQ(std_layer.Record.MapText, StdMap);
    EXPECT_EQ(std_layer.Record.Map.Std.size(), 2u);
    EXPECT_TRUE(std_layer.Record.Map.Fn.empty());
    // The key map is an ordinary key-map file.
    RemapEditor editor(PageRemapKeys());
    EXPECT_EQ(LoadKeyMapFile(store.MapPath(StdKey), editor), std::nullopt);
    EXPECT_EQ(editor.StdTable()[5], 57);

    const LastWrittenLookup fn_layer = store.Read(FnKey);
    ASSERT_EQ(fn_layer.State, LastWrittenLookup::Kind::Found) << fn_layer.Reason;
    // A write without a known size is still a whole record: the empty size is read back as empty
    // and is not taken for damage.
    EXPECT_EQ(fn_layer.Record.Size, "");
    EXPECT_EQ(fn_layer.Record.MapText, FnMap);
    // Other ids have no record.
    EXPECT_EQ(store.Read({0x0C45, 0x0001, false}).State, LastWrittenLookup::Kind::None);
}

TEST(LastWrittenStore, APartialWriteMarksTheRecordUncertainAndTheNextCompleteOneClearsIt) {
    ScratchFolder folder;
    LastWrittenStore store = StoreIn(folder);
    // Nothing to mark: no record is made up.
    EXPECT_EQ(store.MarkUncertain(StdKey), std::nullopt);
    EXPECT_EQ(store.Read(StdKey).State, LastWrittenLookup::Kind::None);
    // Read alone could not tell a missing meta file from one it passes over, so the file itself is
    // looked for.
    EXPECT_FALSE(fs::exists(store.MetaPath(StdKey)));

    ASSERT_EQ(store.Record(StdKey, StdMap, "61Key"), std::nullopt);
    ASSERT_EQ(store.MarkUncertain(StdKey), std::nullopt);
    LastWrittenLookup lookup = store.Read(StdKey);
    ASSERT_EQ(lookup.State, LastWrittenLookup::Kind::Found) << lookup.Reason;
    // Only the flag changes. Map, size and time go on describing the last complete write, not the
    // one that was cut off.
    EXPECT_TRUE(lookup.Record.Uncertain);
    EXPECT_EQ(lookup.Record.MapText, StdMap);
    EXPECT_EQ(lookup.Record.Size, "61Key");
    EXPECT_EQ(lookup.Record.WrittenAt, Written);
    EXPECT_EQ(store.Read(FnKey).State, LastWrittenLookup::Kind::None);

    // The same map and size are recorded again, so the cleared flag can come only from Record
    // itself.
    ASSERT_EQ(store.Record(StdKey, StdMap, "61Key"), std::nullopt);
    lookup = store.Read(StdKey);
    ASSERT_EQ(lookup.State, LastWrittenLookup::Kind::Found);
    EXPECT_FALSE(lookup.Record.Uncertain);
}

// One way to spoil a record. Name becomes the end of the test's name, so it must be unique and
// made of letters, digits and underscores, as GoogleTest asks.
struct DamageCase {
    const char* Name;
    // The store is const because damage is done to its files. A case that needs Record works on a
    // copy of the store, which writes to the same folder.
    std::function<void(const LastWrittenStore&)> Damage;  // after a good record of StdKey
    const char* Said;                                     // part of the reason
};

class DamagedRecord : public testing::TestWithParam<DamageCase> {};

void Overwrite(const std::string& path, const std::string& text) {
    // Removing first lets the new text take the place of whatever stood at the path, a folder or a
    // link included.
    fs::remove_all(path);
    std::ofstream(path, std::ios::binary) << text;
}

// The meta file of StdKey with one field replaced.
std::string MetaWith(const LastWrittenStore& store, const std::string& from, const std::string& to) {
    std::string text = ReadFile(store.MetaPath(StdKey));
    const std::size_t at = text.find(from);
    // An EXPECT, since ASSERT macros need a function that returns void. If the field is not found
    // the test fails here and the text goes back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The damage comes after a record known to be good, so the refusal can be laid to that one change.
TEST_P(DamagedRecord, IsIgnoredWithItsReasonAndNeverHalfTaken) {
    ScratchFolder folder;
    LastWrittenStore store = StoreIn(folder);
    ASSERT_EQ(store.Record(StdKey, StdMap, "87Key"), std::nullopt);
    GetParam().Damage(store);
    const LastWrittenLookup lookup = store.Read(StdKey);
    EXPECT_EQ(lookup.State, LastWrittenLookup::Kind::Ignored);
    EXPECT_NE(lookup.Reason.find(GetParam().Said), std::string::npos) << lookup.Reason;
    EXPECT_EQ(lookup.Reason.find('\n'), std::string::npos) << "one line";
    // Nothing of the record may be handed on, even when one of its two files is intact; a caller
    // who skipped State would otherwise use a map that was refused.
    EXPECT_TRUE(lookup.Record.MapText.empty());
    EXPECT_TRUE(lookup.Record.Map.Std.empty());
}

// Each row pairs one kind of damage with the words its reason must contain. Texts searched for in
// the meta file come from the good record made by the test body: StdKey, StdMap and size "87Key".
// A key map without its meta file counts as an incomplete record and is Ignored, unlike the None
// given when both are absent.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecord,
    testing::Values(
        DamageCase{"MapCutShort",
                   [](const LastWrittenStore& s) {
                       // The text must be read before Overwrite, which removes the file. The
                       // reason expected is the mismatch with the meta file, not bad JSON,
                       // although half a map is bad JSON too.
                       const std::string text = ReadFile(s.MapPath(StdKey));
                       Overwrite(s.MapPath(StdKey), text.substr(0, text.size() / 2));
                   },
                   "is not the key map its record names"},
        DamageCase{"MetaCutShort",
                   [](const LastWrittenStore& s) {
                       const std::string text = ReadFile(s.MetaPath(StdKey));
                       Overwrite(s.MetaPath(StdKey), text.substr(0, text.size() / 2));
                   },
                   "not a valid JSON file"},
        DamageCase{"MetaNotJson", [](const LastWrittenStore& s) { Overwrite(s.MetaPath(StdKey), "garbage\x01"); },
                   "not a valid JSON file"},
        DamageCase{"MetaEmpty", [](const LastWrittenStore& s) { Overwrite(s.MetaPath(StdKey), ""); },
                   "not a valid JSON file"},
        DamageCase{"MetaOfAnotherFormat",
                   [](const LastWrittenStore& s) {
                       // Valid JSON with a known version, so only the format name can give it
                       // away.
                       Overwrite(s.MetaPath(StdKey), R"({"format": "quillo-keymap", "version": 1})");
                   },
                   "not a Quillo record of a write"},
        DamageCase{"MetaOfAnotherKeyboard",
                   [](const LastWrittenStore& s) {
                       // The content now says 0001 while the file name still says 7908. The ids
                       // are kept in both places, and Read compares them.
                       Overwrite(s.MetaPath(StdKey), MetaWith(s, "\"pid\": \"7908\"", "\"pid\": \"0001\""));
                   },
                   "not of this file name"},
        DamageCase{"MetaOfTheOtherLayer",
                   [](const LastWrittenStore& s) {
                       Overwrite(s.MetaPath(StdKey), MetaWith(s, "\"layer\": \"std\"", "\"layer\": \"fn\""));
                   },
                   "not of this file name"},
        DamageCase{"MetaWithAnUnknownField",
                   [](const LastWrittenStore& s) {
                       // The new field goes in front of "uncertain", which keeps the JSON valid;
                       // the refusal is thus about the field and not about the syntax.
                       Overwrite(s.MetaPath(StdKey), MetaWith(s, "\"uncertain\"", "\"extra\": 1, \"uncertain\""));
                   },
                   "unknown field \"extra\""},
        DamageCase{"MetaWithABadTime",
                   [](const LastWrittenStore& s) {
                       Overwrite(s.MetaPath(StdKey), MetaWith(s, "2025-12-15T10:42:07Z", "2025-12-15 10:42:07"));
                   },
                   "not a UTC time"},
        DamageCase{"MetaWithAnUnknownSize",
                   [](const LastWrittenStore& s) {
                       // The replacement has the same shape as a real size, so the name must be
                       // checked against the known sizes.
                       Overwrite(s.MetaPath(StdKey), MetaWith(s, "\"87Key\"", "\"86Key\""));
                   },
                   "unknown size \"86Key\""},
        DamageCase{"MetaIsAFolder",
                   [](const LastWrittenStore& s) {
                       fs::remove(s.MetaPath(StdKey));
                       fs::create_directory(s.MetaPath(StdKey));
                   },
                   "is a folder"},
        DamageCase{"MapIsAFolder",
                   [](const LastWrittenStore& s) {
                       fs::remove(s.MapPath(StdKey));
                       fs::create_directory(s.MapPath(StdKey));
                   },
                   "is a folder"},
        DamageCase{"MapIsAPipe",
                   [](const LastWrittenStore& s) {
                       // Opening a pipe for reading normally waits for a writer, and none comes
                       // here, so a Read that did so would hang the test instead of failing it.
                       fs::remove(s.MapPath(StdKey));
                       ASSERT_EQ(mkfifo(s.MapPath(StdKey).c_str(), 0600), 0);
                   },
                   "is not a regular file"},
        DamageCase{"MapUnreadable",  // a link that leads nowhere cannot be opened, by root neither
                   [](const LastWrittenStore& s) {
                       fs::remove(s.MapPath(StdKey));
                       // The link names itself, so following it fails for root as well, which
                       // removed permission bits would not achieve.
                       fs::create_symlink(s.MapPath(StdKey), s.MapPath(StdKey));
                   },
                   "cannot be read"},
        DamageCase{"MapMissing", [](const LastWrittenStore& s) { fs::remove(s.MapPath(StdKey)); },
                   "cannot be read: No such file"},
        DamageCase{"MetaMissing", [](const LastWrittenStore& s) { fs::remove(s.MetaPath(StdKey)); },
                   "no complete record"},
        // Consistent with its meta file, but not a key map this program takes.
        DamageCase{"MapNotAKeyMap",
                   [](const LastWrittenStore& s) {
                       // Record cannot be called on the const store, hence the copy. It accepts
                       // the text without judging it as a key map, so the two files agree and the
                       // bad label is found only by Read.
                       LastWrittenStore writer = s;
                       ASSERT_EQ(writer.Record(StdKey,
                                               R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Nope"}})",
                                               "87Key"),
                                 std::nullopt);
                   },
                   "unknown source key label \"Nope\""},
        DamageCase{"MapWithTheOtherLayer",
                   [](const LastWrittenStore& s) {
                       // Again a pair of files that agree with each other. The map itself is
                       // valid, but its "Pause" edit belongs to fn while the record is for the
                       // standard layer.
                       LastWrittenStore writer = s;
                       ASSERT_EQ(writer.Record(
                                     StdKey,
                                     R"({"format": "quillo-keymap", "version": 1, "std": {}, "fn": {"Pause": "F9"}})",
                                     "87Key"),
                                 std::nullopt);
                   },
                   "holds edits of the fn layer"},
        DamageCase{"MetaOfANewerVersion",
                   [](const LastWrittenStore& s) {
                       Overwrite(s.MetaPath(StdKey), MetaWith(s, "\"version\": 1", "\"version\": 2"));
                   },
                   "written by a newer Quillo (record version 2)"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.Name); });

// Record refuses and says why, while MarkUncertain leaves the record alone without a word. In both
// cases the files must keep every byte.
TEST(LastWrittenStore, ARecordOfANewerVersionIsLeftAsItIs) {
    ScratchFolder folder;
    LastWrittenStore store = StoreIn(folder);
    ASSERT_EQ(store.Record(StdKey, StdMap, "87Key"), std::nullopt);
    std::string meta = ReadFile(store.MetaPath(StdKey));
    // The text found is 12 characters long with its quotes, so the replacement changes just the 1
    // into a 3. Were it absent, replace would throw and end the test.
    meta.replace(meta.find("\"version\": 1"), 12, "\"version\": 3");
    Overwrite(store.MetaPath(StdKey), meta);
    const auto before = Snapshot(*store.Folder());

    // Map and size both differ from the kept record, so an overwrite would show in the snapshot.
    const std::optional<std::string> kept = store.Record(StdKey, FnMap, "61Key");
    ASSERT_TRUE(kept.has_value());
    EXPECT_NE(kept->find("newer Quillo"), std::string::npos) << *kept;
    // The nullopt means that there is no problem to tell, not that a mark was set; the snapshot
    // below shows that nothing was.
    EXPECT_EQ(store.MarkUncertain(StdKey), std::nullopt);
    EXPECT_EQ(Snapshot(*store.Folder()), before);
    // The other layer's record is its own.
    EXPECT_EQ(store.Record(FnKey, FnMap, "61Key"), std::nullopt);
}

TEST(LastWrittenStore, ARecordThatCannotBeWrittenSaysWhyAndLeavesTheOldOne) {
    struct Case {
        const char* Name;
        // Runs before the first Record, when the state folder does not exist yet. The cases that
        // block a file name therefore create the folders above it themselves.
        std::function<void(const ScratchFolder&, const LastWrittenStore&)> Block;
        const char* Said;
    };
    const Case cases[] = {
        {"StateFolderIsAFile",
         [](const ScratchFolder& f, const LastWrittenStore&) { f.Write("state", "a file where the folder goes"); },
         "cannot be made"},
        {"MapNameIsAFolder",
         [](const ScratchFolder&, const LastWrittenStore& s) { fs::create_directories(s.MapPath(StdKey) + "/inside"); },
         "cannot be written"},
        {"MetaNameIsAFolder",
         [](const ScratchFolder&, const LastWrittenStore& s) {
             // The folder inside keeps the blocking one from being empty, so a plain remove could
             // not clear the name either.
             fs::create_directories(s.MetaPath(StdKey) + "/inside");
         },
         "cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder folder;
        LastWrittenStore store = StoreIn(folder);
        c.Block(folder, store);
        const std::optional<std::string> problem = store.Record(StdKey, StdMap, "87Key");
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find(c.Said), std::string::npos) << *problem;
        // One of the two files may have been stored before the other failed. Read must not take
        // such a half as a record.
        EXPECT_NE(store.Read(StdKey).State, LastWrittenLookup::Kind::Found);
    }
    // Without any state folder at all.
    LastWrittenStore nowhere(std::nullopt);
    // A store without a folder reports a problem for each Record but reads as None, since no
    // record can exist.
    EXPECT_TRUE(nowhere.Record(StdKey, StdMap, "87Key").has_value());
    EXPECT_EQ(nowhere.Read(StdKey).State, LastWrittenLookup::Kind::None);
}

TEST(LastWrittenStore, AReadOnlyStateFolderKeepsTheOldRecord) {
    // Permission bits do not hold root back, so the write would succeed and the test would fail
    // for no good reason.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the cases above block root too";
    ScratchFolder folder;
    LastWrittenStore store = StoreIn(folder);
    ASSERT_EQ(store.Record(StdKey, StdMap, "87Key"), std::nullopt);
    // With 0500 the owner can still list and open what is there but can make no new file.
    ASSERT_EQ(chmod(store.Folder()->c_str(), 0500), 0);
    const std::optional<std::string> problem = store.Record(StdKey, FnMap, "61Key");
    // The mode is put back before any assertion, because a failed ASSERT returns at once and would
    // leave a folder whose files cannot be removed.
    chmod(store.Folder()->c_str(), 0700);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(store.Read(StdKey).Record.MapText, StdMap);
}

// The lookups are built by hand, so no store is involved. An empty size is left out together with
// its comma, and the uncertain note follows the time of the layer it belongs to.
TEST(LastWrittenSummary, NamesEachLayerRecordedWithSizeAndTime) {
    LastWrittenLookup none;
    LastWrittenLookup ignored{LastWrittenLookup::Kind::Ignored, {}, "damaged"};
    LastWrittenLookup std_layer{LastWrittenLookup::Kind::Found, {"87Key", Written, false, "", "", {}}, ""};
    LastWrittenLookup fn_layer{LastWrittenLookup::Kind::Found, {"", Written, true, "", "", {}}, ""};
    // The text depends on the time zone of the machine, so the expected strings are built with the
    // same function and only its length is fixed.
    const std::string time = FormatLocalMinute(Written);
    ASSERT_EQ(time.size(), 16u);
    EXPECT_EQ(LastWrittenSummary(none, none), NothingWrittenRecorded);
    // An ignored record is treated like none at all; its reason "damaged" does not reach the
    // summary.
    EXPECT_EQ(LastWrittenSummary(ignored, ignored), NothingWrittenRecorded);
    EXPECT_EQ(LastWrittenSummary(std_layer, none), "上次写入键盘：标准层，87Key，" + time);
    // The ignored standard layer is passed over without a gap, so the text starts with the fn
    // layer.
    EXPECT_EQ(LastWrittenSummary(ignored, fn_layer),
              "上次写入键盘：Fn 层，" + time + std::string(LastWrittenUncertain));
    EXPECT_EQ(LastWrittenSummary(std_layer, fn_layer),
              "上次写入键盘：标准层，87Key，" + time + "；Fn 层，" + time + std::string(LastWrittenUncertain));
}

// Each keyboard keeps its own record; the ids' record of an older Quillo is
// read for the machine's only keyboard until its first write replaces it.
TEST(WriteSession, EachKeyboardKeepsItsOwnRecordAndTheOnlyOneInheritsTheIdsRecord) {
    ScratchFolder folder;
    LastWrittenStore store = StoreIn(folder);
    const std::string ids_map = SaveKeyMap(RemapEditor(PageRemapKeys()), KeyMapLayers::StdOnly);
    ASSERT_EQ(store.Record(StdKey, ids_map, "87Key"), std::nullopt);
    // The two keys differ only in the last field, which says whether this is the machine's only
    // keyboard of its kind. With true, Read falls back to the ids' record; with false it must not,
    // since that record might be of the other keyboard.
    const LastWrittenKey only{0x0C45, 0x7908, false, SimulatedKeyboard::KeyboardPlace, true};
    const LastWrittenKey one_of_two{0x0C45, 0x7908, false, SimulatedKeyboard::KeyboardPlace, false};
    EXPECT_EQ(store.Read(only).Record.MapText, ids_map);
    EXPECT_EQ(store.Read(one_of_two).State, LastWrittenLookup::Kind::None);

    RemapEditor edits(PageRemapKeys());
    // One drop makes this map differ from ids_map, so the checks below can tell which of the two
    // was read.
    ASSERT_EQ(edits.Drop(Layer::Std, KeyMapIndexOfLabel(PageRemapKeys(), "Caps"),
                         KeyMapIndexOfLabel(PageRemapKeys(), "Ctrl")),
              DropResult::Applied);
    const std::string map = SaveKeyMap(edits, KeyMapLayers::StdOnly);
    // Cut off after the mark: neither record may look current.
    {
        TestPage cut;
        // One report gets through before the keyboard goes away, so it may hold part of the new
        // map. The inherited record must then carry the mark as well.
        cut.Keyboard.Fail(SimStep::GoneAfterWrites, 1);
        ASSERT_EQ(WriteToKeyboard(cut.Context, LayerWrite(edits, Layer::Std), {&store, "87Key"}).Outcome,
                  UploadOutcome::WriteFailed);
        const LastWrittenLookup lookup = store.Read(only);
        EXPECT_EQ(lookup.Record.MapText, ids_map);
        EXPECT_TRUE(lookup.Record.Uncertain);
    }
    TestPage page;
    ASSERT_EQ(WriteToKeyboard(page.Context, LayerWrite(edits, Layer::Std), {&store, "87Key"}).Outcome,
              UploadOutcome::NewMapActivated);
    EXPECT_EQ(store.Read(only).Record.MapText, map);
    EXPECT_FALSE(store.Read(only).Record.Uncertain);
    EXPECT_NE(ReadFile(store.MetaPath(only)).find("\"keyboard\": \"simulated-usb-0:1\""), std::string::npos);
    // The first complete write under the keyboard's own name also removes both files of the ids'
    // record, which would otherwise stay behind with an older map.
    EXPECT_FALSE(fs::exists(store.MetaPath(StdKey)));
    EXPECT_FALSE(fs::exists(store.MapPath(StdKey)));

    // A second keyboard of the model: its writes keep a record of their own.
    TestPage two;
    two.Keyboard.AddInterfaceAfter(
        {"/dev/hidraw-twin", {0x0C45, 0x7908}, 0xFF00, KeyMapReportDescriptor(), "usb-0:2", "T/1 x"});
    // Two keyboards now share the same ids, so the write is directed by place.
    two.Link.Wanted = "usb-0:2";
    ASSERT_EQ(WriteToKeyboard(two.Context, LayerWrite(RemapEditor(PageRemapKeys()), Layer::Std), {&store, "61Key"})
                  .Outcome,
              UploadOutcome::NewMapActivated);
    const LastWrittenKey twin{0x0C45, 0x7908, false, "usb-0:2 serial T/1 x"};
    // The place and serial become part of the file name with unsafe characters escaped: a space
    // gives %20 and the slash of "T/1 x" gives %2F. Unescaped, the slash would split the name into
    // a folder and a file.
    EXPECT_EQ(store.MetaPath(twin), *store.Folder() + "/0c45-7908-usb-0:2%20serial%20T%2F1%20x-std.meta.json");
    EXPECT_EQ(store.Read(twin).Record.Size, "61Key");
    EXPECT_EQ(store.Read(only).Record.MapText, map);
    // A record does not pass for another keyboard's.
    fs::copy_file(store.MetaPath(twin), store.MetaPath(one_of_two), fs::copy_options::overwrite_existing);
    // Both files are copied, so the pair agrees with itself and just the keyboard named inside is
    // wrong. The reason gives that name in its plain form, not the escaped one.
    fs::copy_file(store.MapPath(twin), store.MapPath(one_of_two), fs::copy_options::overwrite_existing);
    EXPECT_NE(store.Read(one_of_two).Reason.find("record of the keyboard \"usb-0:2 serial T/1 x\""), std::string::npos)
        << store.Read(one_of_two).Reason;
}

// The record follows the outcome; a record that cannot be kept changes no
// outcome and is told in the status log.
TEST(WriteSession, RecordsCompleteWritesMarksPartialOnesAndTellsWhatCannotBeKept) {
    // The simulated keyboard's own record.
    const LastWrittenKey StdKey{0x0C45, 0x7908, false, SimulatedKeyboard::KeyboardPlace, true};
    ScratchFolder folder;
    LastWrittenStore store = StoreIn(folder);
    RemapEditor std_edits(PageRemapKeys());
    ASSERT_EQ(std_edits.Drop(Layer::Std, KeyMapIndexOfLabel(PageRemapKeys(), "Caps"),
                             KeyMapIndexOfLabel(PageRemapKeys(), "Ctrl")),
              DropResult::Applied);
    // No drop is made here, so its standard layer is the unedited one. It serves as the other map
    // in the failing writes and as what a restore is expected to record.
    RemapEditor fn_edits(PageRemapKeys());
    const std::string std_map = SaveKeyMap(std_edits, KeyMapLayers::StdOnly);
    // If the two maps were equal, the checks that the old map stays would pass whatever was
    // recorded.
    ASSERT_NE(std_map, SaveKeyMap(fn_edits, KeyMapLayers::StdOnly));
    TestPage page;

    // Complete: recorded under the ids the search used, with the page's size.
    WriteResult result = WriteToKeyboard(page.Context, LayerWrite(std_edits, Layer::Std), {&store, "98Key"});
    ASSERT_EQ(result.Outcome, UploadOutcome::NewMapActivated);
    EXPECT_EQ(result.RecordProblem, std::nullopt);
    EXPECT_EQ(store.Read(StdKey).Record.MapText, std_map);
    EXPECT_EQ(store.Read(StdKey).Record.Size, "98Key");
    EXPECT_EQ(page.Keyboard.Tables().back(), std_edits.StdTable());

    // Nothing reached the keyboard: the record stays as it was.
    for (const SimStep step : {SimStep::WriteOpen, SimStep::WriteOpenAccess}) {
        // A fresh page for each step, so the fault set here does not reach the writes that follow.
        TestPage failing;
        failing.Keyboard.Fail(step);
        result = WriteToKeyboard(failing.Context, LayerWrite(fn_edits, Layer::Std), {&store, "61Key"});
        ASSERT_NE(result.Outcome, UploadOutcome::NewMapActivated);
        // No record problem is told although nothing was recorded: the field speaks of upkeep that
        // failed, and none was due.
        EXPECT_EQ(result.RecordProblem, std::nullopt);
        const LastWrittenLookup lookup = store.Read(StdKey);
        EXPECT_EQ(lookup.Record.MapText, std_map);
        EXPECT_FALSE(lookup.Record.Uncertain);
    }
    {
        TestPage unplugged;
        unplugged.Keyboard.Unplug();
        result = WriteToKeyboard(unplugged.Context, LayerWrite(fn_edits, Layer::Std), {&store, "61Key"});
        ASSERT_EQ(result.Outcome, UploadOutcome::KeyboardNotFound);
        EXPECT_EQ(result.RecordProblem, std::nullopt);
        EXPECT_EQ(store.Read(StdKey).Record.MapText, std_map);
    }

    // Partial: the old map stays, marked uncertain.
    TestPage partial;
    // The fault comes while reports are being sent, not at the open as above. The keyboard may
    // hold a mixture, so the old map is kept but no longer vouched for.
    partial.Keyboard.Fail(SimStep::FeatureWrite, 2);
    result = WriteToKeyboard(partial.Context, LayerWrite(fn_edits, Layer::Std), {&store, "61Key"});
    ASSERT_EQ(result.Outcome, UploadOutcome::WriteFailed);
    EXPECT_EQ(result.RecordProblem, std::nullopt);
    LastWrittenLookup lookup = store.Read(StdKey);
    EXPECT_EQ(lookup.Record.MapText, std_map);
    EXPECT_TRUE(lookup.Record.Uncertain);

    // A restore records the standard layer without drops, the page reset
    // only once the keyboard is open.
    int resets = 0;
    result = WriteToKeyboard(page.Context, FactoryRestore(Layer::Std, [&resets] { ++resets; }), {&store, "87Key"});
    ASSERT_EQ(result.Outcome, UploadOutcome::StandardMapRestored);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(store.Read(StdKey).Record.MapText, SaveKeyMap(fn_edits, KeyMapLayers::StdOnly));
    // The mark left by the partial write is gone, so a restore counts as a complete write like any
    // other.
    EXPECT_FALSE(store.Read(StdKey).Record.Uncertain);
    EXPECT_EQ(page.Keyboard.Tables().back(), FactoryStdTable);

    // Cannot be kept: the write still succeeded, the log says so.
    ScratchFolder other;
    other.Write("state", "a file where the folder goes");
    LastWrittenStore blocked = StoreIn(other);
    TestPage blocked_page;
    result = WriteToKeyboard(blocked_page.Context, LayerWrite(std_edits, Layer::Std), {&blocked, ""});
    ASSERT_EQ(result.Outcome, UploadOutcome::NewMapActivated);
    ASSERT_TRUE(result.RecordProblem.has_value());
    // Asserted first, because calling back() on an empty list is undefined.
    ASSERT_FALSE(blocked_page.StatusLines().empty());
    EXPECT_EQ(blocked_page.StatusLines().back(),
              FillTemplate(RecordNotKeptStatus, {*result.RecordProblem}) + " (09:05:07)");
    // One table and no more: a record that could not be kept does not make the write run again.
    EXPECT_EQ(blocked_page.Keyboard.Tables().size(), 1u);

    // Nowhere to record: the write goes out all the same.
    TestPage unrecorded;
    // The empty braces pass no store. The fn layer of these edits has no drop, and the table is
    // compared with FnTable to show that the layer asked for is the one sent.
    result = WriteToKeyboard(unrecorded.Context, LayerWrite(std_edits, Layer::Fn), {});
    EXPECT_EQ(result.Outcome, UploadOutcome::NewMapActivated);
    EXPECT_EQ(unrecorded.Keyboard.Tables().back(), std_edits.FnTable());
}

}  // namespace
