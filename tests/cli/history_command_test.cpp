// The history of writes on the command line: history, apply --history N,
// last --history N and diff.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli_test_support.h"
#include "support/exit_code.h"
#include "tests/scoped_variable.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Swaps two keys of the standard layer and leaves the Fn layer empty, so its history entry counts
// 2 changed keys.
constexpr const char* SwapMap =
    R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps", "Caps": "Ctrl"}, "fn": {}})";
// Changes one key in each layer, and neither is a key that SwapMap moves, so a table from the
// wrong map or layer cannot pass for the right one.
constexpr const char* BothMap =
    R"({"format": "quillo-keymap", "version": 1, "std": {"A": "B"}, "fn": {"Pause": "F9"}})";

QStringList Args(const Strings& args) {
    QStringList list;
    for (const std::string& arg : args) list.append(QString::fromStdString(arg));
    return list;
}

// Starts each test with four recorded writes in a scratch state folder. The tests name entries by
// number, so adding, dropping or reordering a write in SetUp shifts the numbers they rely on.
class HistoryCommand : public testing::Test {
protected:
    void SetUp() override {
        m_Swap = m_Folder.Write("swap.json", SwapMap);
        m_Both = m_Folder.Write("both.json", BothMap);
        // Newest first afterwards: 1 fn of both.json, 2 the factory standard
        // layer (restore), 3 std of both.json cut short, 4 std of swap.json.
        const Strings writes[] = {{"apply", m_Swap},
                                  {"apply", m_Both},
                                  {"restore"},
                                  {"apply", m_Both, "--layer", "fn"}};
        for (const Strings& write : writes) {
            Strings args = write;
            args.push_back("--simulate");
            // The reference points into the array itself, so comparing addresses singles out the
            // second write. With a copy in the loop header this would never match.
            const bool partial = &write == &writes[1];
            const CommandRun run = RunQuillo(Args(args), [partial](SimulatedKeyboard& k) {
                if (partial) k.Fail(SimStep::FeatureWrite, 2);
            });
            // The write that is cut short must end in ExitReportRefused: if it went through, entry
            // 3 would be certain and the listing would differ.
            ASSERT_EQ(run.Exit, partial ? ExitReportRefused : ExitSuccess) << run.Err;
        }
    }

    // The table line the three reports of `reports --map FILE --layer LAYER` carry.
    static std::string ReportedTable(const std::string& map, const std::string& layer) {
        const CommandRun run = RunQuillo(Args({"reports", "--layer", layer, "--map", map}));
        // EXPECT, because ASSERT returns without a value and so does not compile in a function
        // that returns a string.
        EXPECT_EQ(run.Exit, ExitSuccess) << run.Err;
        std::string line = "table: ";
        // Drops the first 18 characters of each report line and joins the rest, which gives the
        // form of a line in the --simulate log. A line shorter than that would make substr throw.
        for (const std::string& report : Lines(run.Out)) line += report.substr(18);
        return line;
    }
    // Without --map, reports gives the factory table, the one restore sends.
    static std::string FactoryTable(const std::string& layer) {
        const CommandRun run = RunQuillo(Args({"reports", "--layer", layer}));
        std::string line = "table: ";
        for (const std::string& report : Lines(run.Out)) line += report.substr(18);
        return line;
    }

    ScratchFolder m_Folder;
    // Declared after m_Folder because its value is built from the folder's path. It is also
    // destroyed first, while m_Folder still exists.
    ScopedVariable m_StateHome{"XDG_STATE_HOME", (m_Folder.Path() / "state").string()};
    std::string m_Swap;
    std::string m_Both;
};

TEST_F(HistoryCommand, ListsEveryWriteNewestFirst) {
    const CommandRun run = RunQuillo(Args({"history", "--simulate"}));
    ASSERT_EQ(run.Exit, ExitSuccess) << run.Err;
    EXPECT_EQ(run.Err, "");
    // Only the shape of the time is checked, as the minute of the run is not known beforehand.
    const std::string time = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}";
    const Strings expected = {
        "  1  " + time + "  fn  certain  command \"both.json\"  1 key changed",
        "  2  " + time + "  std  certain  command  0 keys changed",
        "  3  " + time + "  std  uncertain  command \"both.json\"  1 key changed",
        "  4  " + time + "  std  certain  command \"swap.json\"  2 keys changed",
    };
    const Strings lines = Lines(run.Out);
    // Fatal, since the loop below indexes both lists with the same i.
    ASSERT_EQ(lines.size(), expected.size()) << run.Out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i]))) << lines[i];
    }
    // One layer keeps the numbers of the whole list.
    const CommandRun fn = RunQuillo(Args({"history", "--simulate", "--layer", "fn"}));
    ASSERT_EQ(Lines(fn.Out).size(), 1u);
    EXPECT_EQ(fn.Out.rfind("  1  ", 0), 0u) << fn.Out;
}

// apply --history N sends exactly entry N's table, to its layer, and the
// write is a new entry; last --history N prints its key map.
TEST_F(HistoryCommand, ApplyHistorySendsExactlyThatEntrysTable) {
    struct Case {
        int Entry;
        std::string Table;  // what the keyboard must receive
        const char* Layer;
    };
    // The expected tables come from the map files and the factory layer, not from the history, so
    // they check it independently.
    const Case cases[] = {
        {1, ReportedTable(m_Both, "fn"), "fn"},
        {2, FactoryTable("std"), "std"},
        {3, ReportedTable(m_Both, "std"), "std"},
        {4, ReportedTable(m_Swap, "std"), "std"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entry);
        // The numbers move by one with each write: the entry once numbered
        // c.Entry is c.Entry + (writes since) now.
        const int now = c.Entry + (&c - cases);
        const std::string log = m_Folder.File("tables.log");
        // With the old log gone, this pass's table must be the only line, which the comparison
        // below demands.
        fs::remove(log);
        const CommandRun run = RunQuillo(Args({"apply", "--history", std::to_string(now), "--simulate=" + log}));
        // Fatal, because a pass that adds no entry would throw off the numbers of the next ones,
        // which run 1, 3, 5 and 7 here.
        ASSERT_EQ(run.Exit, ExitSuccess) << run.Err;
        EXPECT_NE(run.Out.find("Wrote the " + std::string(c.Layer) + " layer"), std::string::npos) << run.Out;
        EXPECT_EQ(Lines(ReadFile(log)), Strings{c.Table});

        // The write just made is now entry 1. Its printed key map is saved and turned back into a
        // table, which must equal the one sent.
        const CommandRun newest = RunQuillo(Args({"last", "--history", "1", "--simulate"}));
        ASSERT_EQ(newest.Exit, ExitSuccess) << newest.Err;
        const std::string printed = m_Folder.Write("printed.json", newest.Out);
        EXPECT_EQ(ReportedTable(printed, c.Layer), c.Table);
    }
    // Eight entries exist by now, four from SetUp and four from the loop, so 99 is past the end.
    const CommandRun none = RunQuillo(Args({"apply", "--history", "99", "--simulate"}));
    EXPECT_EQ(none.Exit, ExitNoKeyboard);
    EXPECT_NE(none.Err.find("there is no entry 99"), std::string::npos) << none.Err;
    // Entries count from 1, and an entry already fixes both the table and the layer, so a second
    // source or a --layer beside it is a usage error.
    for (const Strings& wrong :
         {Strings{"apply", "--history", "0"}, Strings{"apply", "--history", "x"},
          Strings{"apply", "--history", "1", "--last"}, Strings{"apply", "--history", "1", m_Swap},
          Strings{"apply", "--history", "1", "--layer", "fn"}}) {
        Strings args = wrong;
        args.push_back("--simulate");
        EXPECT_EQ(RunQuillo(Args(args)).Exit, ExitUsage) << Args(args).join(' ').toStdString();
    }
}

TEST_F(HistoryCommand, DiffSaysWhichKeysDifferAndExitsAsDiffDoes) {
    const std::string missing = m_Folder.File("missing.json");
    struct Case {
        Strings Args;
        int Exit;
        Strings Out;
    };
    // diff adds no entry, so @1 to @4 keep SetUp's numbers through all the cases. Two map files
    // are compared in both layers, under headings where they differ, while an entry narrows the
    // comparison to its own layer. That is why @1 (fn) against @2 (std) is a usage error.
    const Case cases[] = {
        {{"factory", "factory"}, ExitSuccess, {}},
        {{"swap.json", "swap.json"}, ExitSuccess, {}},
        {{"factory", "swap.json", "--layer", "std"}, ExitDiffer, {"Caps: Caps -> Ctrl", "Ctrl: Ctrl -> Caps"}},
        {{"swap.json", "both.json"},
         ExitDiffer,
         {"std layer:", "Caps: Ctrl -> Caps", "A: A -> B", "Ctrl: Caps -> Ctrl", "fn layer:", "Pause: Pause -> F9"}},
        {{"factory", "both.json", "--layer", "fn"}, ExitDiffer, {"Pause: Pause -> F9"}},
        {{"@4", "swap.json"}, ExitSuccess, {}},
        {{"@4", "@3"}, ExitDiffer, {"Caps: Ctrl -> Caps", "A: A -> B", "Ctrl: Caps -> Ctrl"}},
        {{"@2", "factory"}, ExitSuccess, {}},
        {{"factory", "@1"}, ExitDiffer, {"Pause: Pause -> F9"}},
        {{"@1", "@2"}, ExitUsage, {}},
        {{"@4", "both.json", "--layer", "fn"}, ExitUsage, {}},
        {{"@x", "factory"}, ExitUsage, {}},
        {{"factory"}, ExitUsage, {}},
        {{"factory", "factory", "factory"}, ExitUsage, {}},
        {{missing, "factory"}, ExitBadFile, {}},
        {{"factory", "@9"}, ExitNoKeyboard, {}},
    };
    for (const Case& c : cases) {
        Strings args{"diff"};
        // Bare file names get the scratch folder's path; factory, @N and absolute paths such as
        // missing go through unchanged.
        for (const std::string& arg : c.Args)
            args.push_back(arg.ends_with(".json") && arg[0] != '/' ? m_Folder.File(arg) : arg);
        args.push_back("--simulate");
        SCOPED_TRACE(Args(c.Args).join(' ').toStdString());
        const CommandRun run = RunQuillo(Args(args));
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        EXPECT_EQ(Lines(run.Out), c.Out);
        // A difference is a result and not an error: stderr stays empty for ExitDiffer as for
        // ExitSuccess, and must say something for the other codes.
        EXPECT_EQ(run.Err.empty(), c.Exit == ExitSuccess || c.Exit == ExitDiffer) << run.Err;
    }
}

}  // namespace
