/*
 * Drives the remap editor by key label, saves its edits as key-map text, reads that text back, and
 * compares tables, sources, messages and files. The first half stays in memory: drops go into an
 * editor, SaveKeyMap turns it into JSON, and LoadKeyMap or ParseKeyMap reads JSON that was saved
 * or written by hand. The second half saves and loads real files in a scratch folder, covering
 * links, permission bits, special files and leftovers of a save. Most checks are table-driven,
 * with a row struct, a fixture and a list of named rows. Refusals are checked for their exact
 * message and for leaving the editor or the folder as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "tests/scratch_folder.h"
#include "tests/special_files.h"

namespace {

// One drag, with its fields in the order of Drop's arguments: layer, source, target. The file puts
// the target first, so {Std, "Caps", "Ctrl"} is saved as "Ctrl": "Caps".
struct Step {
    Layer On;
    // A plain pointer, so that KeyMapSaved can use nullptr here to mark a restore; Perform must
    // not be given such a step.
    const char* Source;  // file labels
    const char* Target;
};

// Uses EXPECT rather than ASSERT because a function that returns a value cannot hold a fatal
// assertion. After an unknown label the test therefore goes on with a negative index, and the
// label in the failure output tells which one it was.
int IndexOf(const char* label) {
    const int index = KeyMapIndexOfLabel(PageRemapKeys(), label);
    EXPECT_GE(index, 0) << label;
    return index;
}

// The drags as the window makes them, straight on the editor.
void Perform(RemapEditor& editor, const std::vector<Step>& steps) {
    // Drop's result is not looked at, so a list may hold a drop the editor turns down. A test that
    // needs every drop to take effect has to check the result itself, as KeyMapSaved does.
    for (const Step& step : steps) {
        editor.Drop(step.On, IndexOf(step.Source), IndexOf(step.Target));
    }
}

// The two reset flags act after all the steps, standard layer first, so a row cannot place a
// restore between two drops. SavedCase can do that.
struct RoundTripCase {
    // Becomes part of the test's name, so within one list it must be unique and made of letters,
    // digits and underscores.
    const char* Name;
    std::vector<Step> Steps;
    bool ResetStandardAfter = false;
    bool ResetFnAfter = false;
};

class KeyMapRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// The edited editor is the model and the loaded one must match it. The loaded editor starts from
// the factory state, so whatever it holds in the end came out of the text.
TEST_P(KeyMapRoundTrip, SavedMapReplaysToTheSameTablesAndSources) {
    RemapEditor edited(PageRemapKeys());
    Perform(edited, GetParam().Steps);
    if (GetParam().ResetStandardAfter) edited.ResetStandardLayer();
    if (GetParam().ResetFnAfter) edited.ResetFnLayer();
    const std::string text = SaveKeyMap(edited);

    RemapEditor loaded(PageRemapKeys());
    const std::optional<KeyMapError> error = LoadKeyMap(text, "map.json", loaded);
    ASSERT_FALSE(error) << error->Message() << "\n" << text;
    // The text is streamed into the failure output, since two differing tables alone do not show
    // whether saving or loading went wrong.
    EXPECT_EQ(loaded.StdTable(), edited.StdTable()) << text;
    EXPECT_EQ(loaded.FnTable(), edited.FnTable()) << text;
    for (int i = 0; i < RemapKeyCount; ++i) {
        SCOPED_TRACE(i);
        // Each lower key holds the upper keys it held, a drop of a key onto
        // itself included (what it shows follows from them). A file records
        // drops, not restores: "Restore Standard Map" reset a key that keeps
        // an Fn drop, the file's key is not.
        const LowerKeyEdit& was = edited.LowerKey(i);
        const LowerKeyEdit& now = loaded.LowerKey(i);
        // Equal sources can be asked for because no row here drops a key onto itself in the
        // standard layer while that key also has an Fn drop. Such a pair is left out of the file
        // and could not come back; KeyMapSaved covers it.
        EXPECT_EQ(now.StdSource, was.StdSource);
        EXPECT_EQ(now.FnSource, was.FnSource);
        EXPECT_FALSE(now.ResetByRestore);
    }
    // Saving the loaded editor gives the same file.
    EXPECT_EQ(SaveKeyMap(loaded), text);
}

// The file holds one source per target and not the order of the drags, so these rows look for
// results that depend on that order. SwapTwoKeys saves W from Q and Q from W, and both must give
// the same codes again. LaterDropOverwrites must end with Ctrl from Tab alone. In
// FnRestoreKeepsStdEdits, Ctrl has a source in both layers and keeps Caps after the Fn restore.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyMapRoundTrip,
    testing::Values(
        RoundTripCase{"NoEdits", {}}, RoundTripCase{"OneDrop", {{Layer::Std, "Caps", "Ctrl"}}},
        RoundTripCase{"ChainCopiesFactoryCodes", {{Layer::Std, "A", "B"}, {Layer::Std, "B", "C"}}},
        RoundTripCase{"LaterDropOverwrites", {{Layer::Std, "Caps", "Ctrl"}, {Layer::Std, "Tab", "Ctrl"}}},
        RoundTripCase{"SwapTwoKeys", {{Layer::Std, "Q", "W"}, {Layer::Std, "W", "Q"}}},
        RoundTripCase{"KeypadAndMainBlockSevens", {{Layer::Std, "PAD7", "PAD9"}, {Layer::Std, "7", "PAD8"}}},
        RoundTripCase{"BackslashColonAndMiddleDot",
                      {{Layer::Std, "\\", ":"}, {Layer::Std, ":", "\u00B7"}, {Layer::Std, "\u00B7", "\\"}}},
        RoundTripCase{"FnSourceLocksItsTarget", {{Layer::Std, "Fn", "A"}, {Layer::Std, "Caps", "A"}}},
        RoundTripCase{"DropOntoItselfChangesNoTable", {{Layer::Std, "Esc", "Esc"}}},
        RoundTripCase{"KeypadDropOntoItself", {{Layer::Std, "PAD7", "PAD7"}}},
        RoundTripCase{"DropBackGivesTheFactoryCodeInRed", {{Layer::Std, "Caps", "Ctrl"}, {Layer::Std, "Ctrl", "Ctrl"}}},
        RoundTripCase{"FnDropOntoItselfShowsThePicture", {{Layer::Fn, "F9", "F9"}}},
        RoundTripCase{"FnFactoryCodeUnderAStdEdit", {{Layer::Std, "Caps", "F9"}, {Layer::Fn, "F9", "F9"}}},
        RoundTripCase{"FnDropBackKeepsThePicture", {{Layer::Fn, "F10", "F9"}, {Layer::Fn, "F9", "F9"}}},
        RoundTripCase{"FnLayer", {{Layer::Fn, "F9", "Pause"}, {Layer::Fn, "Space", "Right Ctrl"}}},
        RoundTripCase{"FnLayerOverwriteAndChain",
                      {{Layer::Fn, "F9", "Pause"}, {Layer::Fn, "F10", "Pause"}, {Layer::Fn, "F1", "F9"}}},
        RoundTripCase{"FnEditThenStdFnOnTheSameKey", {{Layer::Fn, "F9", "A"}, {Layer::Std, "Fn", "A"}}},
        RoundTripCase{"BothLayers",
                      {{Layer::Std, "Caps", "Ctrl"}, {Layer::Fn, "F9", "Pause"}, {Layer::Std, "PAD7", "PAD9"}}},
        RoundTripCase{"RestoreKeepsFnEdits", {{Layer::Std, "Caps", "Ctrl"}, {Layer::Fn, "F9", "Pause"}}, true},
        RoundTripCase{"KeypadNamesakesOntoEachOther", {{Layer::Std, "PAD7", "7"}, {Layer::Std, "Enter", "PADEnter"}}},
        // A key that had only an Fn drop is no standard-layer edit afterwards.
        RoundTripCase{"FnRestoreKeepsStdEdits",
                      {{Layer::Std, "Caps", "Ctrl"}, {Layer::Fn, "F9", "Pause"}, {Layer::Fn, "F10", "Ctrl"}},
                      false, true}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.Name); });

// Pins the exact text, layout included. The drops are made in another order than they are written:
// PAD9 is dropped on first but comes last, because Ctrl has key index 76 and PAD9 has 90.
TEST(KeyMapSave, WritesTheDropsByLabelInKeyOrder) {
    RemapEditor editor(PageRemapKeys());
    Perform(editor, {{Layer::Std, "PAD7", "PAD9"},
                     {Layer::Std, "Caps", "Ctrl"},
                     {Layer::Fn, "F9", "Pause"},
                     {Layer::Std, "\\", "A"}});
    EXPECT_EQ(SaveKeyMap(editor),
              "{\n"
              "  \"format\": \"quillo-keymap\",\n"
              "  \"version\": 1,\n"
              "  \"std\": {\n"
              "    \"A\": \"\\\\\",\n"
              "    \"Ctrl\": \"Caps\",\n"
              "    \"PAD9\": \"PAD7\"\n"
              "  },\n"
              "  \"fn\": {\n"
              "    \"Pause\": \"F9\"\n"
              "  }\n"
              "}\n");
    // An unedited editor still writes both layers, each as an empty object on one line.
    EXPECT_EQ(SaveKeyMap(RemapEditor(PageRemapKeys())),
              "{\n  \"format\": \"quillo-keymap\",\n  \"version\": 1,\n  \"std\": {},\n  \"fn\": {}\n}\n");
}

// Each written pair is the upper key a lower key last took; a drop of a key
// onto itself counts, but in the standard layer not on a key with an Fn drop.
struct SavedCase {
    // Shown in the test name and by PrintTo, so a failing row can be told from the others.
    const char* Name;
    // A step without a source restores its layer.
    std::vector<Step> Steps;
    // Target and source labels, in file order.
    std::vector<std::pair<std::string, std::string>> Std;
    // The Fn layer's pairs, target first as above. An empty list means that the layer must hold no
    // pair, not that it goes unchecked.
    std::vector<std::pair<std::string, std::string>> Fn;
};

// GoogleTest finds this through the parameter's type. Without it, a failure would show the struct
// as raw bytes.
void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.Name; }

class KeyMapSaved : public testing::TestWithParam<SavedCase> {};

// Parses the saved text instead of comparing it, so these rows depend on the pairs and their order
// but not on the layout, which WritesTheDropsByLabelInKeyOrder pins.
TEST_P(KeyMapSaved, WritesTheSourceEachLowerKeyHolds) {
    RemapEditor editor(PageRemapKeys());
    for (const Step& step : GetParam().Steps) {
        // Restores run in their place among the drops, so a row can drop again after one, as
        // SelfDropAfterRestoreOnAKeyWithAnFnDrop does.
        if (step.Source == nullptr) {
            step.On == Layer::Std ? editor.ResetStandardLayer() : editor.ResetFnLayer();
        } else {
            // A refused drop would leave a shorter list of pairs and blur what the row tests, so
            // it ends the test here.
            ASSERT_EQ(editor.Drop(step.On, IndexOf(step.Source), IndexOf(step.Target)), DropResult::Applied);
        }
    }
    const std::string text = SaveKeyMap(editor);
    KeyMapError error;
    // Parsing gives key indices without touching an editor. The key definitions are passed in so
    // that labels can be turned into indices.
    const std::optional<KeyMap> map = ParseKeyMap(text, "saved.json", PageRemapKeys(), error);
    ASSERT_TRUE(map) << error.Message();
    // Turns indices back into labels, target first, in the order the parser gives them. Comparing
    // whole vectors then also catches a pair that is missing, extra or out of place.
    const auto labels = [](const std::vector<KeyMapDrop>& drops) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const KeyMapDrop& drop : drops) {
            pairs.emplace_back(KeyMapLabel(PageRemapKeys(), drop.TargetIndex),
                               KeyMapLabel(PageRemapKeys(), drop.SourceIndex));
        }
        return pairs;
    };
    EXPECT_EQ(labels(map->Std), GetParam().Std) << text;
    EXPECT_EQ(labels(map->Fn), GetParam().Fn) << text;
}

// In KeypadOntoItsNamesake "7" comes before "PAD7" although it was dropped on last, since their
// key indices are 20 and 88. SelfDropUnderAnFnDrop and FnRestoreBringsBackASelfDrop belong
// together: the pair A from A is missing while A has an Fn drop and is written again once the Fn
// layer is restored, so the editor must keep it in the meantime.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyMapSaved,
    testing::Values(
        SavedCase{"SelfDrop", {{Layer::Std, "A", "A"}}, {{"A", "A"}}, {}},
        SavedCase{"SelfDropUnderAnFnDrop", {{Layer::Std, "A", "A"}, {Layer::Fn, "F10", "A"}}, {}, {{"A", "F10"}}},
        SavedCase{"FnSelfDropUnderAStdDrop",
                  {{Layer::Std, "Caps", "F9"}, {Layer::Fn, "F9", "F9"}},
                  {{"F9", "Caps"}},
                  {{"F9", "F9"}}},
        SavedCase{"FnOnly", {{Layer::Fn, "F9", "Pause"}}, {}, {{"Pause", "F9"}}},
        SavedCase{"KeypadOntoItsNamesake",
                  {{Layer::Std, "PAD7", "7"}, {Layer::Std, "7", "PAD7"}},
                  {{"7", "PAD7"}, {"PAD7", "7"}},
                  {}},
        SavedCase{"RestoreStandardMapKeepsFnDrops",
                  {{Layer::Std, "Caps", "Ctrl"},
                   {Layer::Fn, "F9", "Ctrl"},
                   {Layer::Std, "A", "A"},
                   {Layer::Fn, "F10", "Pause"},
                   {Layer::Std, nullptr, nullptr}},
                  {},
                  {{"Ctrl", "F9"}, {"Pause", "F10"}}},
        SavedCase{"SelfDropAfterRestoreOnAKeyWithAnFnDrop",
                  {{Layer::Fn, "F9", "Pause"}, {Layer::Std, nullptr, nullptr}, {Layer::Std, "Pause", "Pause"}},
                  {},
                  {{"Pause", "F9"}}},
        SavedCase{"FnRestoreBringsBackASelfDrop",
                  {{Layer::Std, "A", "A"}, {Layer::Fn, "F10", "A"}, {Layer::Fn, nullptr, nullptr}},
                  {{"A", "A"}},
                  {}}),
    [](const testing::TestParamInfo<SavedCase>& info) { return std::string(info.param.Name); });

// Loads text written by hand, so an error that saving and loading share, which a round trip would
// not notice, shows up here.
TEST(KeyMapLoad, TheIssueExampleGivesTheTablesOfTheSameDrags) {
    RemapEditor editor(PageRemapKeys());
    ASSERT_FALSE(LoadKeyMap(R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps", "PAD9": "PAD7"},
                               "fn": {"Pause": "F9"}})",
                            "example.json", editor));
    // The expected tables are the factory tables with single positions changed, so comparing them
    // whole also proves that no other key moved. Ctrl sits at position 5 and takes the Caps code
    // 57, PAD9 at 154 takes the PAD7 code 95, and Pause at 128 in the Fn table takes 181 from F9.
    KeyCodeTable std_table = FactoryStdTable;
    std_table[5] = 57;
    std_table[154] = 95;
    KeyCodeTable fn_table = FactoryFnTable;
    fn_table[128] = 181;
    EXPECT_EQ(editor.StdTable(), std_table);
    EXPECT_EQ(editor.FnTable(), fn_table);
    EXPECT_EQ(editor.LowerKey(IndexOf("Ctrl")).StdSource, IndexOf("Caps"));
    EXPECT_EQ(editor.LowerKey(IndexOf("PAD9")).StdSource, IndexOf("PAD7"));
    EXPECT_EQ(editor.LowerKey(IndexOf("Pause")).FnSource, IndexOf("F9"));
    // F9 can be an Fn source because it has a picture; a key without one is refused, as the
    // FnSourceWithoutPicture row shows.
    EXPECT_EQ(editor.KeyDefs()[static_cast<std::size_t>(IndexOf("F9"))].PictureId, 153);
}

// Loading replaces the edits and does not merge them. The file has no "fn" field at all, and the
// earlier F1 drop in that layer must go too.
TEST(KeyMapLoad, ReplacesEarlierEditsWhole) {
    RemapEditor editor(PageRemapKeys());
    Perform(editor, {{Layer::Std, "Tab", "Esc"}, {Layer::Fn, "F1", "F2"}});
    ASSERT_FALSE(LoadKeyMap(R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps"}})", "m", editor));
    KeyCodeTable std_table = FactoryStdTable;
    std_table[5] = 57;
    EXPECT_EQ(editor.StdTable(), std_table);
    EXPECT_EQ(editor.FnTable(), FactoryFnTable);
    // Tables alone would miss a stale source, so the per-key records are checked as well. An edit
    // record built by default stands for a key nobody dropped on, and -1 for no source.
    EXPECT_EQ(editor.LowerKey(IndexOf("Esc")), LowerKeyEdit{});
    EXPECT_EQ(editor.LowerKey(IndexOf("F2")).FnSource, -1);
}

// A text that must be refused, with the message a user would see.
struct BadFile {
    const char* Name;
    // A std::string rather than a pointer, because some rows join pieces, repeat characters or
    // hold a byte that is not valid UTF-8.
    std::string Text;
    std::string Message;  // the whole message, file name "bad.json"
};

// Puts the fields a row cares about behind a valid format and version. The fixed start is 40
// characters long, which explains the columns below: Header("") ends at column 41, so in
// TextAfterTheDocument the stray "{" after a space is at column 43. Changing the start shifts the
// expected columns of the rows that use it.
std::string Header(const std::string& rest) { return R"({"format": "quillo-keymap", "version": 1)" + rest + "}"; }

// The rows go from broken JSON, through a wrong format or version, to bad fields and labels. In
// TooDeep 32 open brackets pass and the one at column 33 is refused. Oversized is valid JSON
// followed by as many spaces as the limit has bytes, so nothing but its length can be the reason
// for refusing it.
const std::vector<BadFile>& BadFiles() {
    // Several rows put a good pair before the bad one, such as "Ctrl": "Caps" in UnknownTarget and
    // "Pause": "F9" in FnSourceWithoutPicture. A loader that applied pairs while reading would
    // change the editor before it reached the error, and the refusal test would notice.
    static const std::vector<BadFile> files{
        {"Empty", "",
         "bad.json: not a valid JSON file (line 1, column 1: expected a value, found the end of the file)"},
        {"NotJson", "format = quillo",
         "bad.json: not a valid JSON file (line 1, column 1: expected a value, found 'f')"},
        {"Truncated", "{\"format\": \"quillo-keymap\",\n  \"version\": 1,",
         "bad.json: not a valid JSON file (line 2, column 16: expected a key in double quotes, found the end of the file)"},
        {"TrailingComma", Header(R"(, "std": {"Ctrl": "Caps",})"),
         "bad.json: not a valid JSON file (line 1, column 66: expected a key in double quotes, found '}')"},
        {"Comment", "// map\n" + Header(""),
         "bad.json: not a valid JSON file (line 1, column 1: expected a value, found '/')"},
        {"TextAfterTheDocument", Header("") + " {}",
         "bad.json: not a valid JSON file (line 1, column 43: unexpected text after the end of the document)"},
        {"InvalidUtf8", Header(", \"std\": {\"Ctrl\": \"Caps\xff\"}"),
         "bad.json: not a valid JSON file (line 1, column 64: the file is not valid UTF-8)"},
        {"LoneSurrogate", Header(R"(, "std": {"Ctrl": "\ud800"})"),
         "bad.json: not a valid JSON file (line 1, column 66: high surrogate without its low half)"},
        {"ControlCharacterInString", Header(", \"std\": {\"Ctrl\": \"Ca\tps\"}"),
         "bad.json: not a valid JSON file (line 1, column 62: control character in a string (write it as an escape))"},
        {"TooDeep", std::string(40, '[') + std::string(40, ']'),
         "bad.json: not a valid JSON file (line 1, column 33: nested too deeply)"},
        {"DuplicateTopLevelKey", R"({"format": "quillo-keymap", "version": 1, "version": 1})",
         "bad.json: not a valid JSON file (line 1, column 43: duplicate key \"version\")"},
        {"DuplicateTarget", Header(R"(, "std": {"Ctrl": "Caps", "Ctrl": "Tab"})"),
         "bad.json: not a valid JSON file (line 1, column 67: duplicate key \"Ctrl\")"},
        {"TopLevelArray", "[1, 2]", "bad.json: not a Quillo key-map file: it holds an array, not an object"},
        {"NoFormat", R"({"version": 1})", "bad.json: format: missing; this is not a Quillo key-map file"},
        {"OtherFormat", R"({"format": "qmk-keymap", "version": 1})",
         "bad.json: format: is \"qmk-keymap\", not \"quillo-keymap\"; this is not a Quillo key-map file"},
        {"FormatNotAString", R"({"format": 7, "version": 1})",
         "bad.json: format: is a number, not \"quillo-keymap\"; this is not a Quillo key-map file"},
        {"NoVersion", R"({"format": "quillo-keymap"})", "bad.json: version: missing; this Quillo reads version 1"},
        {"NewerVersion", R"({"format": "quillo-keymap", "version": 2})",
         "bad.json: version: version \"2\" is not supported; this Quillo reads version 1"},
        {"VersionAsString", R"({"format": "quillo-keymap", "version": "1"})",
         "bad.json: version: is the text \"1\", not a number; write the version without quotes: \"version\": 1"},
        {"VersionAsArray", R"({"format": "quillo-keymap", "version": [1]})",
         "bad.json: version: is an array, not a number; this Quillo reads version 1"},
        {"UnknownField", Header(R"(, "Std": {})"),
         "bad.json: \"Std\": unknown field; a key-map file holds format, version, std and fn"},
        {"LayerNotAnObject", Header(R"(, "std": ["Ctrl", "Caps"])"),
         "bad.json: std: must be an object of target key to source key, not an array"},
        {"UnknownTarget", Header(R"(, "std": {"Ctrl": "Caps", "Control": "Caps"})"),
         "bad.json: std[\"Control\"]: unknown key label \"Control\" (labels are the captions of the keys; keypad "
         "keys take the prefix \"PAD\", e.g. \"PAD7\")"},
        {"UnknownSource", Header(R"(, "std": {"Ctrl": "caps"})"),
         "bad.json: std[\"Ctrl\"]: unknown source key label \"caps\" (labels are the captions of the keys; keypad "
         "keys take the prefix \"PAD\", e.g. \"PAD7\")"},
        {"KeypadWithoutPrefix", Header(R"(, "std": {"Enter": "Enter", "PADEnter": "Num Enter"})"),
         "bad.json: std[\"PADEnter\"]: unknown source key label \"Num Enter\" (labels are the captions of the keys; "
         "keypad keys take the prefix \"PAD\", e.g. \"PAD7\")"},
        {"UnsafeLabelIsEscaped", Header(R"(, "std": {"\u001b[2J\u00e9": "Caps"})"),
         "bad.json: std[\"\\u001B[2J\\u00E9\"]: unknown key label \"\\u001B[2J\\u00E9\" (labels are the captions "
         "of the keys; keypad keys take the prefix \"PAD\", e.g. \"PAD7\")"},
        {"TargetFn", Header(R"(, "std": {"Fn": "Caps"})"),
         "bad.json: std[\"Fn\"]: the Fn key cannot be remapped; it must stay reachable"},
        {"TargetFnInFnLayer", Header(R"(, "fn": {"Fn": "F9"})"),
         "bad.json: fn[\"Fn\"]: the Fn key cannot be remapped; it must stay reachable"},
        {"SourceNotAString", Header(R"(, "std": {"Ctrl": 57})"),
         "bad.json: std[\"Ctrl\"]: the source must be a key label in double quotes, not a number"},
        {"SourceNull", Header(R"(, "fn": {"Pause": null})"),
         "bad.json: fn[\"Pause\"]: the source must be a key label in double quotes, not null"},
        {"FnSourceWithoutPicture", Header(R"(, "fn": {"Pause": "F9", "A": "J"})"),
         "bad.json: fn[\"A\"]: the source key \"J\" has no Fn function to give (only keys with a picture can be "
         "dragged in the Fn layer)"},
        {"Oversized", Header(R"(, "std": {"Ctrl": "Caps"})") + std::string(MaxKeyMapFileBytes, ' '),
         "bad.json: the file is larger than 64 KiB, far more than any key map; it was not read"},
    };
    return files;
}

class KeyMapRefusal : public testing::TestWithParam<BadFile> {};

// A refusal must leave the user's current edits alone. The editor therefore starts with an edit in
// each layer; with a factory editor, a loader that reset everything before failing would pass
// unnoticed.
TEST_P(KeyMapRefusal, IsRefusedWholeWithFileFieldAndReason) {
    RemapEditor editor(PageRemapKeys());
    Perform(editor, {{Layer::Std, "Tab", "Esc"}, {Layer::Fn, "F1", "F2"}});
    // A full copy taken before the load, to compare with afterwards.
    const RemapEditor before = editor;

    const std::optional<KeyMapError> error = LoadKeyMap(GetParam().Text, "bad.json", editor);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), GetParam().Message);
    EXPECT_EQ(editor.StdTable(), before.StdTable());
    EXPECT_EQ(editor.FnTable(), before.FnTable());
    // Esc's source is checked besides the tables because it is what a later save writes.
    EXPECT_EQ(editor.LowerKey(IndexOf("Esc")).StdSource, IndexOf("Tab"));
    EXPECT_EQ(editor.Edits(), before.Edits());
}

INSTANTIATE_TEST_SUITE_P(Files, KeyMapRefusal, testing::ValuesIn(BadFiles()),
                         [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.Name); });

TEST(KeyMapLoad, AcceptsByteOrderMarkEscapesAndEmptyLayers) {
    RemapEditor editor(PageRemapKeys());
    ASSERT_FALSE(
        LoadKeyMap("\xEF\xBB\xBF"
                   R"({"version": 1, "format": "quillo-keymap", "fn": {},
                               "std": {"\u00b7": "\\", "Ct\u0072l": "Caps"}})",
                   "m", editor));
    EXPECT_EQ(editor.StdTable()[1], 49) << "the backslash key's code at the middle-dot key";
    EXPECT_EQ(editor.StdTable()[5], 57);
}


// The whole path through a real file, with an older file of other content already in place.
TEST(KeyMapFile, SaveReplacesTheFileAndLoadReadsItBack) {
    ScratchFolder folder;
    const std::string path = folder.File("map.json");
    // The stream is a temporary and closes at the end of this statement, so the old contents are
    // on disk before the save starts.
    std::ofstream(path) << "old contents";
    RemapEditor editor(PageRemapKeys());
    Perform(editor, {{Layer::Std, "Caps", "Ctrl"}, {Layer::Fn, "F9", "Pause"}});
    ASSERT_FALSE(SaveKeyMapFile(path, editor));
    EXPECT_EQ(ReadFile(path), SaveKeyMap(editor));
    // Counts the folder's entries: one means that the map is there and nothing else is.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no temporary file left";

    RemapEditor loaded(PageRemapKeys());
    ASSERT_FALSE(LoadKeyMapFile(path, loaded));
    EXPECT_EQ(loaded.StdTable(), editor.StdTable());
    EXPECT_EQ(loaded.FnTable(), editor.FnTable());
}

// Each message starts with the path as the caller gave it. The same unedited editor serves all the
// loads, so the check at the end shows that none of them changed it.
TEST(KeyMapFile, FilesThatCannotBeReadOrWrittenAreReported) {
    ScratchFolder folder;
    RemapEditor editor(PageRemapKeys());
    const std::string missing = folder.File("missing.json");
    std::optional<KeyMapError> error = LoadKeyMapFile(missing, editor);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), missing + ": cannot be read: No such file or directory");

    error = LoadKeyMapFile(folder.Path().string(), editor);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), folder.Path().string() + ": is a folder; choose a key-map file");

    // The folders on the way do not exist, and saving reports that instead of creating them.
    const std::string nowhere = folder.File("no/such/folder/map.json");
    error = SaveKeyMapFile(nowhere, editor);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), nowhere + ": cannot be written: No such file or directory");

    // A huge file is refused after reading only one byte past the bound.
    const std::string huge = folder.File("huge.json");
    // Four times the limit and nothing but spaces. A reader that parsed it would complain about a
    // missing value instead, so the expected reason shows that the size is judged first.
    std::ofstream(huge) << std::string(4 * MaxKeyMapFileBytes, ' ');
    error = LoadKeyMapFile(huge, editor);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Reason, "the file is larger than 64 KiB, far more than any key map; it was not read");
    EXPECT_EQ(editor.StdTable(), FactoryStdTable);
}

// Anything but a regular file is refused from its file type alone: nothing
// is read, so a pipe without a writer or an endless device cannot block.
struct SpecialFile {
    // Names the row in the test output.
    const char* Name;
    // Runs inside the test, once its scratch folder exists, because two of the paths have to be
    // created there.
    std::function<std::string(const ScratchFolder&)> Make;  // answers the path
};

const SpecialFile SpecialFiles[] = {
    {"PipeWithoutWriter",
     [](const ScratchFolder& folder) {
         // Opening a pipe for reading normally waits until someone opens it for writing, and
         // nobody does here. A loader that opened the path before looking at its type would hang
         // the test rather than fail it.
         const std::string path = folder.File("pipe.json");
         // The owner may read and write the pipe, so permissions cannot be the cause of the
         // refusal. A failure is thrown because a function that returns the path cannot use a
         // fatal assertion.
         if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
         return path;
     }},
    {"EndlessDevice", [](const ScratchFolder&) { return std::string("/dev/zero"); }},
    {"LinkToADevice",
     [](const ScratchFolder& folder) {
         const std::string path = folder.File("zero.json");
         // The type has to be judged at the end of the link. /dev/zero never reaches an end of
         // file, so reading it until the end would not finish.
         std::filesystem::create_symlink("/dev/zero", path);
         return path;
     }},
};

class KeyMapSpecialFile : public testing::TestWithParam<SpecialFile> {};

// Returning at all is part of the test, since a wrong loader could block on a pipe or read a
// device without end.
TEST_P(KeyMapSpecialFile, IsRefusedWithoutReading) {
    ScratchFolder folder;
    const std::string path = GetParam().Make(folder);
    RemapEditor editor(PageRemapKeys());
    const std::optional<KeyMapError> error = LoadKeyMapFile(path, editor);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), path + ": is not a regular file (a pipe, device or socket); choose a key-map file");
    EXPECT_EQ(editor.StdTable(), FactoryStdTable);
}

INSTANTIATE_TEST_SUITE_P(Files, KeyMapSpecialFile, testing::ValuesIn(SpecialFiles),
                         [](const testing::TestParamInfo<SpecialFile>& info) { return std::string(info.param.Name); });

// One drop in each layer, so the text saved by the file tests below differs from an unedited map
// in both.
RemapEditor EditedEditor() {
    RemapEditor editor(PageRemapKeys());
    Perform(editor, {{Layer::Std, "Caps", "Ctrl"}, {Layer::Fn, "F9", "Pause"}});
    return editor;
}

// Lists one folder without going into subfolders; names that start with a dot are included, so
// hidden leftovers count. The list is sorted because a directory is read in no fixed order.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Saving puts a new file in the old one's place, so only a file that cp
// would write into may go: anything else would become a regular file (a
// pipe, a socket, a device reached through a link), a writable one (a
// read-only file, root included) or this user's (another user's file).
struct UnreplaceableCase {
    // Also what PrintTo shows for the row.
    const char* Name;
    // Given the scratch folder and the file name to use inside it.
    std::string (*Make)(const ScratchFolder&, const std::string&);  // answers the path saved to
    std::string Said;                                               // after "PATH: "
    // A row with this flag is skipped for ordinary users, who cannot give a file to someone else.
    bool NeedsRoot = false;                                         // to make another user's file
};

// Needed for the same reason as the one for SavedCase: failures show the name and not raw bytes.
void PrintTo(const UnreplaceableCase& c, std::ostream* os) { *os << c.Name; }

// Shared by three rows. The wording for saving differs from the one for loading, which tells the
// user to choose a key-map file, so the two texts must not be merged.
const std::string NotRegular = "is not a regular file (a pipe, socket or device); give the name of a file";

const UnreplaceableCase UnreplaceableCases[] = {
    {"Fifo", MakeFifo, NotRegular},
    {"Socket", MakeSocketFile, NotRegular},
    {"ReadOnlyFile", MakeReadOnlyFile, std::string("cannot be written: ") + std::strerror(EACCES)},
    {"LinkToADevice", MakeLinkToANullDevice, NotRegular},
    {"AnotherUsersFile", MakeAnotherUsersFile,
     "belongs to another user; a file saved in its place would be this user's, not theirs", true},
};

class KeyMapSaveUnreplaceable : public testing::TestWithParam<UnreplaceableCase> {};

// Takes the file's status and the folder's entries before the save and compares both afterwards,
// so a file that was replaced and a leftover beside it are both noticed.
TEST_P(KeyMapSaveUnreplaceable, IsRefusedAndLeftAsItWas) {
    if (GetParam().NeedsRoot && geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
    ScratchFolder folder;
    const std::string path = GetParam().Make(folder, "map.json");
    struct stat before {};
    // stat follows links, so for LinkToADevice this records the device and not the link.
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // Taken after Make, so whatever Make put into the folder counts as already there.
    const std::vector<std::string> entries = NamesIn(folder.Path());

    const std::optional<KeyMapError> error = SaveKeyMapFile(path, EditedEditor());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), path + ": " + GetParam().Said);
    ExpectSameFile(path, before);
    EXPECT_EQ(NamesIn(folder.Path()), entries) << "nothing made or left";
}

INSTANTIATE_TEST_SUITE_P(Targets, KeyMapSaveUnreplaceable, testing::ValuesIn(UnreplaceableCases),
                         [](const testing::TestParamInfo<UnreplaceableCase>& info) {
                             return std::string(info.param.Name);
                         });

// Saving through a link writes the file the link chain ends at and leaves
// every link as it was; a link to a missing file creates that file.
struct LinkCase {
    // Names the row; the paths are in the fields below.
    const char* Name;
    // Relative targets are stored as written and count from the folder that holds the link, as
    // usual for symbolic links. "@" stands for the scratch folder, whose path is not known until
    // the test runs.
    std::vector<std::pair<std::string, std::string>> Links;  // name -> what it points at, "@" the folder
    std::string SaveAs;
    // The file the chain must end at, relative to the scratch folder.
    std::string Written;
    bool Existed;  // the final file is there before the save
};

class KeyMapSaveThroughLink : public testing::TestWithParam<LinkCase> {};

// In the Chain row link.json points at maps/second.json, which points at map.json. That second
// step counts from maps, so the save must write maps/map.json; resolving it from the scratch
// folder would create map.json beside link.json.
TEST_P(KeyMapSaveThroughLink, WritesTheTargetAndKeepsTheLinks) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.Path() / "maps");
    const LinkCase& c = GetParam();
    // The file is made before the links. Without it the chain ends at a missing name, as in
    // Dangling, where the save has to create maps/new.json.
    if (c.Existed) folder.Write(c.Written, "old contents");
    for (const auto& [name, points_at] : c.Links) {
        std::string target = points_at;
        // Replaces a leading "@", so "@/maps/map.json" becomes an absolute path into the scratch
        // folder.
        if (target.rfind("@", 0) == 0) target = folder.Path().string() + target.substr(1);
        std::filesystem::create_symlink(target, folder.Path() / name);
    }
    const RemapEditor editor = EditedEditor();
    const std::optional<KeyMapError> error = SaveKeyMapFile(folder.File(c.SaveAs), editor);
    ASSERT_FALSE(error) << error->Message();
    EXPECT_EQ(ReadFile(folder.File(c.Written)), SaveKeyMap(editor));
    // The final file must be a regular one; the links themselves are checked next, since a save
    // that renamed its new file over link.json would turn that link into a file.
    EXPECT_FALSE(std::filesystem::is_symlink(folder.Path() / c.Written));
    for (const auto& link : c.Links) EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / link.first)) << link.first;
    // Looks in both folders, because a temporary file could be left beside the link or beside the
    // file it leads to.
    for (const std::string& sub : {std::string(), std::string("maps")}) {
        for (const std::string& name : NamesIn(folder.Path() / sub)) {
            // The rfind call gives 0 only for a name that starts with a dot. No row uses such a
            // name, so one found here was left by the save. A new row must not use a dotted name
            // either.
            EXPECT_NE(name.rfind(".", 0), 0u) << "temporary file left: " << name;
        }
    }
}

// Apart from Dangling, these rows start with old contents in the final file, which the save must
// replace.
INSTANTIATE_TEST_SUITE_P(
    Links, KeyMapSaveThroughLink,
    testing::Values(LinkCase{"Relative", {{"link.json", "map.json"}}, "link.json", "map.json", true},
                    LinkCase{"IntoAnotherFolder", {{"link.json", "maps/map.json"}}, "link.json", "maps/map.json", true},
                    LinkCase{"Absolute", {{"link.json", "@/maps/map.json"}}, "link.json", "maps/map.json", true},
                    LinkCase{"Chain",
                             {{"maps/second.json", "map.json"}, {"link.json", "maps/second.json"}},
                             "link.json",
                             "maps/map.json",
                             true},
                    LinkCase{"Dangling", {{"link.json", "maps/new.json"}}, "link.json", "maps/new.json", false}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.Name); });

// The links point at each other and no file can be reached. The save must stop with the system's
// error for too many links and leave both in place.
TEST(KeyMapFile, SaveRefusesALinkLoop) {
    ScratchFolder folder;
    std::filesystem::create_symlink("b.json", folder.Path() / "a.json");
    std::filesystem::create_symlink("a.json", folder.Path() / "b.json");
    const std::optional<KeyMapError> error = SaveKeyMapFile(folder.File("a.json"), EditedEditor());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), folder.File("a.json") + ": cannot be written: " + std::strerror(ELOOP));
    EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"a.json", "b.json"}));
}

// The mask can be read only by setting it, so it is set to 0 and put back at once. In between, the
// whole process runs with mask 0, and no other thread should create files then.
mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// A replaced file keeps its permission bits; a new one gets 0666 less the umask.
struct ModeCase {
    const char* Name;
    // The permission bits of the file before the save, or nothing if there is no file yet.
    std::optional<mode_t> Before;
};

class KeyMapSaveMode : public testing::TestWithParam<ModeCase> {};

// With a umask of 022 a new file must get 0666 & ~0022 = 0644, while an existing file with 0600
// keeps 0600 whatever the umask is.
TEST_P(KeyMapSaveMode, KeepsTheOldModeOrFollowsTheUmask) {
    ScratchFolder folder;
    const std::string path = folder.File("map.json");
    if (GetParam().Before) {
        folder.Write("map.json", "old contents");
        // Set by chmod because, unlike the mode given when a file is created, the umask does not
        // reduce it.
        ASSERT_EQ(chmod(path.c_str(), *GetParam().Before), 0);
    }
    ASSERT_FALSE(SaveKeyMapFile(path, EditedEditor()));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    const mode_t expected = GetParam().Before ? *GetParam().Before : static_cast<mode_t>(0666 & ~CurrentUmask());
    // Masks out the file type that st_mode also holds and keeps the permission bits together with
    // the set-user, set-group and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, expected);
}

// OnlyTheOwnerWrites has mode 0200, which the owner cannot read, so for an ordinary user the save
// must work without reading the old file.
INSTANTIATE_TEST_SUITE_P(Modes, KeyMapSaveMode,
                         testing::Values(ModeCase{"Private", 0600}, ModeCase{"GroupReadable", 0640},
                                         ModeCase{"OnlyTheOwnerWrites", 0200}, ModeCase{"NewFile", std::nullopt}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.Name); });

// 250 letters and ".json" make 255 bytes, the usual limit for one file name. A temporary name made
// by adding to this one would be too long and the save would fail.
TEST(KeyMapFile, SaveTakesTheLongestLegalFileName) {
    ScratchFolder folder;
    const std::string name = std::string(250, 'm') + ".json";
    ASSERT_EQ(name.size(), 255u);
    const RemapEditor editor = EditedEditor();
    const std::optional<KeyMapError> error = SaveKeyMapFile(folder.File(name), editor);
    ASSERT_FALSE(error) << error->Message();
    EXPECT_EQ(ReadFile(folder.File(name)), SaveKeyMap(editor));
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{name});
}

// A folder that takes no new file fails the save and is left as it was,
// also when a link elsewhere leads into it.
struct ReadOnlyCase {
    const char* Name;
    // Chooses between the path inside the locked folder and the link outside it.
    bool ThroughLink;
};

class KeyMapSaveReadOnly : public testing::TestWithParam<ReadOnlyCase> {};

// The old file itself stays writable; it is the folder that takes no new entry. The save must fail
// there and not fall back on writing over the old contents.
TEST_P(KeyMapSaveReadOnly, FailsAndLeavesNoTemporaryFile) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root, which writes into read-only folders regardless";
    ScratchFolder folder;
    const std::filesystem::path locked = folder.Path() / "locked";
    std::filesystem::create_directory(locked);
    const std::string target = (locked / "map.json").string();
    folder.Write("locked/map.json", "old contents");
    // The link is in a writable folder, so a temporary file made beside it instead of beside the
    // target would show up in the last check.
    std::filesystem::create_symlink(target, folder.Path() / "link.json");
    // Mode 0555 still lets the folder be listed and entered, so the old file can be found but no
    // name can be added or removed.
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);

    const std::string path = GetParam().ThroughLink ? folder.File("link.json") : target;
    const std::optional<KeyMapError> error = SaveKeyMapFile(path, EditedEditor());
    // Stands before the assertions because a failed ASSERT leaves the test at once, and the folder
    // would then stay locked.
    chmod(locked.c_str(), 0755);  // so that the scratch folder can go
    ASSERT_TRUE(error);
    // The message names the path the caller gave, so through the link it says link.json and not
    // the file behind it.
    EXPECT_EQ(error->Message(), path + ": cannot be written: Permission denied");
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "link.json"));
    EXPECT_EQ(NamesIn(locked), std::vector<std::string>{"map.json"});
    EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"link.json", "locked"}));
}

INSTANTIATE_TEST_SUITE_P(Paths, KeyMapSaveReadOnly,
                         testing::Values(ReadOnlyCase{"Direct", false}, ReadOnlyCase{"ThroughLink", true}),
                         [](const testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.Name); });

}  // namespace
