// `quillo export` as the built program: without a display, and refusing bad
// input whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/command_line.h"
#include "cli_test_support.h"

namespace {

// Runs the program on files in scratch folders and judges it by its exit code, its stderr and what
// it leaves on disk. Accepted exports are checked by the start or the text of the picture. The two
// parameterized suites expect a refusal: they list the folder before the run and again after it,
// and the lists must match, so the setup has to be finished before the first listing. The map
// below is a valid one with a change in each of its two sections, for tests that need an accepted
// map and do not check what it changes.
constexpr const char* EditedMap =
    R"({"format": "quillo-keymap", "version": 1, "std": {"Caps": "Ctrl"}, "fn": {"Caps": "F5"}})";

// Sorted because directory_iterator gives no fixed order, and the lists are compared with ==. Only
// the names directly in the folder are seen: a changed file content or an entry deeper down does
// not show.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExportCommand, DrawsEveryFormatWithoutADisplay) {
    ScratchFolder folder;
    const std::string map = folder.Write("map.json", EditedMap);
    struct Format {
        const char* File;
        std::string Starts;
    };
    // Each ending is checked against the first bytes of its file format. The escape in the PNG
    // case stops at P, which is no hex digit, so the string is the byte 0x89 and then the letters.
    // The upper-case .PDF shows that the case of the ending does not matter.
    for (const Format& format :
         {Format{"sheet.png", "\x89PNG"}, Format{"sheet.svg", "<?xml"}, Format{"sheet.PDF", "%PDF"}}) {
        // A display that cannot be reached: the command must not need one.
        const ProgramRun run = RunProgram({"export", folder.File(format.File), "--map", map, "--size", "61Key"},
                                          {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}});
        // An exit code means nothing after a crash, so the test ends here instead of comparing it.
        ASSERT_FALSE(run.Crashed);
        EXPECT_EQ(run.Exit, ExitSuccess) << run.Err;
        EXPECT_TRUE(ReadFile(folder.File(format.File)).starts_with(format.Starts)) << format.File;
    }
    // Without --map the picture is of the factory map, and says so.
    const ProgramRun factory = RunProgram({"export", folder.File("factory.svg")});
    EXPECT_EQ(factory.Exit, ExitSuccess) << factory.Err;
    const std::string svg = ReadFile(folder.File("factory.svg"));
    // The search is in the SVG's source, so the words have to be there as characters, not as drawn
    // outlines.
    EXPECT_NE(svg.find("factory map"), std::string::npos);
    EXPECT_EQ(svg.find("unsaved"), std::string::npos);
}

// A map's changes that the size does not show are left out of its picture
// with a warning that names them; the picture is made all the same.
TEST(ExportCommand, WarnsOfTheMapsChangesTheSizeDoesNotShow) {
    struct Case {
        const char* Name;
        const char* Map;
        const char* Size;
        std::string Warning;  // empty: none
    };
    // The shared end of the warning when several keys are left out. A single key ends in "with it"
    // instead, so those cases spell out their whole text.
    const std::string both = "; give --size 120Key, 108Key or 98Key for a picture with them.\n";
    // What counts is the key that is changed, left of the colon, not the key it is set to: PAD7 is
    // named when it becomes Caps, but not when Caps becomes PAD7. Changes from "std" and "fn" end
    // up in one list, and shown keys such as Caps stay out of it. The sizes offered depend on the
    // key: 87Key is offered for F1 but not for the keypad.
    const Case cases[] = {
        {"keypad edits on 87Key", R"({"std": {"PAD7": "Caps", "Caps": "Ctrl"}, "fn": {"PAD8": "F5"}})", "87Key",
         "quillo: warning: 87Key does not show keys the map changes, so the picture leaves out PAD7, PAD8" + both},
        {"one keypad edit on 87Key", R"({"std": {"PADEnter": "Enter"}})", "87Key",
         "quillo: warning: 87Key does not show a key the map changes, so the picture leaves out PADEnter; give "
         "--size 120Key, 108Key or 98Key for a picture with it.\n"},
        {"a function key on 61Key", R"({"std": {"F1": "Esc", "Q": "W"}})", "61Key",
         "quillo: warning: 61Key does not show a key the map changes, so the picture leaves out F1; give --size "
         "120Key, 108Key, 98Key or 87Key for a picture with it.\n"},
        {"the keypad shown", R"({"std": {"PAD7": "Caps"}})", "108Key", ""},
        {"a source from the keypad, onto a shown key", R"({"std": {"Caps": "PAD7"}})", "87Key", ""},
        {"main-block edits only", R"({"std": {"Caps": "Ctrl"}})", "87Key", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder folder;
        std::string map_text = c.Map;
        // Puts the header right after the opening brace: {"std": ...} becomes {"format":
        // "quillo-keymap", "version": 1, "std": ...}. The inserted text ends in a comma, so a
        // case's map must start with the brace and have at least one member.
        map_text.insert(1, R"("format": "quillo-keymap", "version": 1, )");
        const std::string map = folder.Write("map.json", map_text);
        const std::string picture = folder.File("sheet.svg");
        const ProgramRun run = RunProgram({"export", picture, "--map", map, "--size", c.Size});
        EXPECT_EQ(run.Exit, ExitSuccess) << run.Err;
        // Compares all of stderr, to the last newline, so a case without a warning also shows that
        // nothing else was printed.
        EXPECT_EQ(run.Err, c.Warning);
        EXPECT_TRUE(ReadFile(picture).starts_with("<?xml"));
    }
}

struct BadExportCase {
    // Also the last part of the test's name, so it must be unique in the suite and made of
    // characters GoogleTest accepts there, such as letters and digits.
    const char* Name;
    std::vector<std::string> Args;  // "OUT/" and "MAP" stand for the test's folder and a refused map
    int Exit;
    // A part of stderr, not the whole of it.
    std::string Said;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadExportCase& c, std::ostream* os) { *os << c.Name; }

class BadExport : public testing::TestWithParam<BadExportCase> {};

TEST_P(BadExport, ExitsWithItsCodeSaysWhyAndWritesNothing) {
    ScratchFolder folder;
    const std::string refused = folder.Write("refused.json", R"({"format": "quillo-keymap", "version": 2})");
    // A folder whose name has an accepted ending, so the export gets past the check of the ending
    // and fails because the target is a directory (EISDIR).
    std::filesystem::create_directory(folder.Path() / "taken.svg");
    // Taken after the setup, so refused.json and taken.svg are in both lists and only what the
    // command adds or removes makes a difference.
    const std::vector<std::string> before = FolderEntries(folder.Path());
    std::vector<std::string> args;
    // The cases are built before any scratch folder exists, so their paths are filled in here.
    for (const std::string& arg : GetParam().Args) {
        if (arg == "MAP") {
            args.push_back(refused);
        } else if (arg.starts_with("OUT/")) {
            // Drops the four characters of "OUT/": "OUT/gone/sheet.png" becomes gone/sheet.png in
            // the scratch folder, where gone does not exist.
            args.push_back(folder.File(arg.substr(4)));
        } else {
            args.push_back(arg);
        }
    }
    const ProgramRun run = RunProgram(args, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    ASSERT_FALSE(run.Crashed);
    EXPECT_EQ(run.Exit, GetParam().Exit) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Said), std::string::npos) << run.Err;
    // Catches a partly written picture, a leftover temporary file and a newly made "gone" folder
    // alike.
    EXPECT_EQ(FolderEntries(folder.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Command, BadExport,
    testing::Values(
        BadExportCase{
            "UnknownEnding", {"export", "OUT/sheet.jpg"}, ExitBadFile, "give a name ending in .png, .svg or .pdf"},
        BadExportCase{"MissingFolder", {"export", "OUT/gone/sheet.png"}, ExitBadFile, std::strerror(ENOENT)},
        BadExportCase{"AFolderOfThatName", {"export", "OUT/taken.svg"}, ExitBadFile, std::strerror(EISDIR)},
        BadExportCase{"RefusedMap", {"export", "OUT/sheet.png", "--map", "MAP"}, ExitBadFile, "Nothing was exported"},
        BadExportCase{"UnknownSize",
                      {"export", "OUT/sheet.png", "--size", "104Key"},
                      ExitUsage,
                      "--size takes 120Key, 108Key, 98Key, 87Key or 61Key, not \"104Key\""},
        BadExportCase{"SizeOnAnotherCommand", {"reports", "--size", "87Key"}, ExitUsage, "reports takes no --size"},
        BadExportCase{"NoOutput", {"export"}, ExitUsage, "export needs OUT"}),
    [](const testing::TestParamInfo<BadExportCase>& info) { return std::string(info.param.Name); });

// The map's file name goes into the SVG's title and description and the
// PDF's metadata: markup characters are escaped, control characters dropped,
// and the rest of the name kept.
TEST(ExportCommand, AHostileMapNameKeepsTheSvgWellFormedAndTheNameVisible) {
    struct Case {
        std::string Name;
        std::string Shown;
    };
    // The first name already holds "&amp;", which must itself be escaped to read back unchanged.
    // In the third, the bytes C2 85 are the UTF-8 form of the control character U+0085, and the
    // literal is split after them because the e of "end" is a hex digit and would be taken into
    // the escape. In the last, only the escape byte and \x01 go, while "[31m" stays.
    const std::vector<Case> cases{
        {"a<b>&amp;\"c\"'d'.json", "a<b>&amp;\"c\"'d'.json"},
        {"]]><!-- x -->.json", "]]><!-- x -->.json"},
        {"bell\x07tab\tdel\x7f\xc2\x85"
         "end.json",
         "belltabdelend.json"},
        {"esc\x1b[31m\x01.json", "esc[31m.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shown);
        ScratchFolder folder;
        const std::string map = folder.Write(c.Name, EditedMap);
        const std::string svg = folder.File("sheet.svg");
        const ProgramRun run = RunProgramWithBytes({"export", svg, "--map", map, "--size", "61Key"});
        ASSERT_EQ(run.Exit, ExitSuccess) << run.Err;
        QXmlStreamReader reader(QByteArray::fromStdString(ReadFile(svg)));
        QString description;
        // atEnd() also becomes true on a parse error, so malformed XML ends the loop and is
        // reported by hasError() below.
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("desc"))
                description = reader.readElementText();
        }
        // XML 1.0 allows no character such as \x07 or \x1b, not even as a character reference, so
        // one that was escaped instead of dropped would fail here.
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        // The dashes on both sides pin down the whole name: a character lost or added at either
        // end breaks the match.
        EXPECT_TRUE(description.contains(QStringLiteral(" \u2013 ") + QString::fromStdString(c.Shown) +
                                         QStringLiteral(" \u2013 ")))
            << description.toStdString();

        const std::string pdf = folder.File("sheet.pdf");
        const ProgramRun pdf_run = RunProgramWithBytes({"export", pdf, "--map", map, "--size", "61Key"});
        ASSERT_EQ(pdf_run.Exit, ExitSuccess) << pdf_run.Err;
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
        // False when pdfinfo cannot be started as well as when it takes longer than 60 seconds.
        ASSERT_TRUE(info.waitForFinished(60000)) << "pdfinfo (Debian package poppler-utils) did not run";
        const std::string said = info.readAllStandardOutput().toStdString();
        EXPECT_NE(said.find(" \u2013 " + c.Shown + " \u2013 "), std::string::npos) << said;
    }
}

// A picture replaces only a regular file of this user's that it may write,
// as cp would write into it: a FIFO, a device, a read-only file or another
// user's file is refused and left as it was.
struct UnreplaceableCase {
    const char* Name;
    // Called in the test body, since the folder does not exist yet when the cases are built. It
    // may make more than the target, as the link case does with its FIFO.
    std::function<std::string(const ScratchFolder&)> Make;  // the target's path
    std::string Said;
    bool OthersFile = false;  // the target stays root's while nobody runs the program
};

void PrintTo(const UnreplaceableCase& c, std::ostream* os) { *os << c.Name; }

class UnreplaceableTarget : public testing::TestWithParam<UnreplaceableCase> {};

constexpr uid_t Nobody = 65534;

TEST_P(UnreplaceableTarget, IsRefusedAndLeftAsItWas) {
    ScratchFolder folder;
    const std::string target = GetParam().Make(folder);
    // stat follows links, so for link.pdf these are the values of the FIFO. A picture put in the
    // link's place would show as a different inode.
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    const std::vector<std::string> entries = FolderEntries(folder.Path());
    // Root may write any file, so the cases run as another user; only root
    // can give that user a file of someone else's.
    std::optional<uid_t> user;
    if (geteuid() == 0) {
        user = Nobody;
        // The folder changes hands too, so that a refusal comes from the target and not from a
        // folder the user may not write in.
        ASSERT_EQ(chown(folder.Path().c_str(), Nobody, Nobody), 0);
        if (!GetParam().OthersFile) {
            // lchown changes a link itself, where chown would change the FIFO behind it. That FIFO
            // therefore stays root's, and the case still expects "is not a regular file", so the
            // kind of the target has to be reported ahead of its owner or permissions.
            ASSERT_EQ(lchown(target.c_str(), Nobody, Nobody), 0);
        }
    } else if (GetParam().OthersFile) {
        GTEST_SKIP() << "only root can make another user's file";
    }
    const ProgramRun run = RunProgramWithBytes({"export", target, "--size", "61Key"}, user);
    ASSERT_FALSE(run.Crashed);
    EXPECT_EQ(run.Exit, ExitBadFile) << run.Err;
    EXPECT_NE(run.Err.find(target + ": " + GetParam().Said), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Nothing was written."), std::string::npos) << run.Err;
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    // A new file renamed over the target would have another inode, and a picture written into it
    // in place would change the size, which is 6 bytes for "<svg/>".
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(FolderEntries(folder.Path()), entries);
}

INSTANTIATE_TEST_SUITE_P(Command, UnreplaceableTarget,
                         testing::Values(UnreplaceableCase{"Fifo",
                                                           [](const ScratchFolder& folder) {
                                                               const std::string path = folder.File("pipe.png");
                                                               // Nothing reads this FIFO, so an ordinary open for
                                                               // writing would block. EXPECT is used because ASSERT
                                                               // returns without a value and cannot stand in a
                                                               // lambda that returns a path.
                                                               EXPECT_EQ(mkfifo(path.c_str(), 0666), 0);
                                                               return path;
                                                           },
                                                           "is not a regular file"},
                                         UnreplaceableCase{"ReadOnlyFile",
                                                           [](const ScratchFolder& folder) {
                                                               const std::string path =
                                                                   folder.Write("kept.svg", "<svg/>");
                                                               // The user owns the folder and could rename another
                                                               // file over this one, so the refusal has to come
                                                               // from the mode of the file itself.
                                                               EXPECT_EQ(chmod(path.c_str(), 0444), 0);
                                                               return path;
                                                           },
                                                           std::string("cannot be written: ") + std::strerror(EACCES)},
                                         UnreplaceableCase{"LinkToAFifo",
                                                           [](const ScratchFolder& folder) {
                                                               const std::string fifo = folder.File("fifo");
                                                               const std::string path = folder.File("link.pdf");
                                                               EXPECT_EQ(mkfifo(fifo.c_str(), 0666), 0);
                                                               EXPECT_EQ(symlink(fifo.c_str(), path.c_str()), 0);
                                                               return path;
                                                           },
                                                           "is not a regular file"},
                                         UnreplaceableCase{"AnotherUsersFile",
                                                           [](const ScratchFolder& folder) {
                                                               const std::string path =
                                                                   folder.Write("theirs.svg", "<svg/>");
                                                               // Everyone may write this file, which leaves its
                                                               // owner as the only reason to refuse it. chmod sets
                                                               // the mode exactly, regardless of the umask.
                                                               EXPECT_EQ(chmod(path.c_str(), 0666), 0);
                                                               return path;
                                                           },
                                                           "belongs to another user", true}),
                         [](const testing::TestParamInfo<UnreplaceableCase>& info) {
                             return std::string(info.param.Name);
                         });

// Without XDG_RUNTIME_DIR the renderer gets a folder for the drawing only:
// nothing on stderr, nothing left in the temporary folder.
TEST(ExportCommand, WithoutARuntimeFolderSaysNothingAndLeavesNothing) {
    ScratchFolder out;
    // Separate from the folder of the picture, so that it must be completely empty after the run.
    ScratchFolder temporary;
    // An empty value and a relative path both count as no runtime folder; the XDG specification
    // wants an absolute path. The second round exports over the first round's sheet.png, a regular
    // file of the same user.
    for (const char* runtime : {"", "relative/runtime"}) {
        SCOPED_TRACE(runtime);
        const ProgramRun run = RunProgram({"export", out.File("sheet.png"), "--size", "61Key"},
                                          {{"XDG_RUNTIME_DIR", runtime}, {"TMPDIR", temporary.Path().string()}});
        ASSERT_FALSE(run.Crashed);
        EXPECT_EQ(run.Exit, ExitSuccess) << run.Err;
        // Qt prints a warning of its own when it finds XDG_RUNTIME_DIR unset, and that would show
        // up here.
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(FolderEntries(temporary.Path()), std::vector<std::string>{});
    }
}

}  // namespace
