// `quillo export` as the built program: without a display, and refusing bad
// input whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/command_line.h"
#include "cli_test_support.h"

namespace {

constexpr const char* EditedMap = R"({"format": "quillo-keymap", "version": 1, "std": {"Caps": "Ctrl"}, "fn": {"Caps": "F5"}})";

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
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
    for (const Format& format : {Format{"sheet.png", "\x89PNG"}, Format{"sheet.svg", "<?xml"}, Format{"sheet.PDF", "%PDF"}}) {
        // A display that cannot be reached: the command must not need one.
        const ProgramRun run = RunProgram({"export", folder.File(format.File), "--map", map, "--size", "61Key"},
                                          {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}});
        ASSERT_FALSE(run.Crashed);
        EXPECT_EQ(run.Exit, ExitSuccess) << run.Err;
        EXPECT_TRUE(ReadFile(folder.File(format.File)).starts_with(format.Starts)) << format.File;
    }
}

struct BadExportCase {
    const char* Name;
    std::vector<std::string> Args;  // "OUT/" and "MAP" stand for the test's folder and a refused map
    int Exit;
    std::string Said;
};

void PrintTo(const BadExportCase& c, std::ostream* os) { *os << c.Name; }

class BadExport : public testing::TestWithParam<BadExportCase> {};

TEST_P(BadExport, ExitsWithItsCodeSaysWhyAndWritesNothing) {
    ScratchFolder folder;
    const std::string refused = folder.Write("refused.json", R"({"format": "quillo-keymap", "version": 2})");
    std::filesystem::create_directory(folder.Path() / "taken.svg");
    const std::vector<std::string> before = FolderEntries(folder.Path());
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().Args) {
        if (arg == "MAP") {
            args.push_back(refused);
        } else if (arg.starts_with("OUT/")) {
            args.push_back(folder.File(arg.substr(4)));
        } else {
            args.push_back(arg);
        }
    }
    const ProgramRun run = RunProgram(args, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    ASSERT_FALSE(run.Crashed);
    EXPECT_EQ(run.Exit, GetParam().Exit) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Said), std::string::npos) << run.Err;
    EXPECT_EQ(FolderEntries(folder.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Command, BadExport,
    testing::Values(
        BadExportCase{"UnknownEnding", {"export", "OUT/sheet.jpg"}, ExitBadFile, "give a name ending in .png, .svg or .pdf"},
        BadExportCase{"MissingFolder", {"export", "OUT/gone/sheet.png"}, ExitBadFile, std::strerror(ENOENT)},
        BadExportCase{"AFolderOfThatName", {"export", "OUT/taken.svg"}, ExitBadFile, std::strerror(EISDIR)},
        BadExportCase{"RefusedMap", {"export", "OUT/sheet.png", "--map", "MAP"}, ExitBadFile, "Nothing was exported"},
        BadExportCase{"UnknownSize", {"export", "OUT/sheet.png", "--size", "104Key"}, ExitUsage,
                      "--size takes 120Key, 108Key, 98Key, 87Key or 61Key, not \"104Key\""},
        BadExportCase{"SizeOnAnotherCommand", {"reports", "--size", "87Key"}, ExitUsage, "reports takes no --size"},
        BadExportCase{"NoOutput", {"export"}, ExitUsage, "export needs OUT"}),
    [](const testing::TestParamInfo<BadExportCase>& info) { return std::string(info.param.Name); });

}  // namespace
