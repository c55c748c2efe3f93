// What apply and restore record, and the commands that read it back: last
// and apply --last.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/command_line.h"
#include "cli_test_support.h"
#include "records/last_written.h"
#include "tests/scoped_variable.h"
#include "tests/special_files.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Both layers hold changes, and OtherMap's are different in both, so a record that mixes up the
// map or the layer gives a table that does not match.
constexpr const char* ExampleMap =
    R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps", "PAD9": "PAD7"}, "fn": {"Pause": "F9"}})";
constexpr const char* OtherMap =
    R"({"format": "quillo-keymap", "version": 1, "std": {"A": "B", "Esc": "Del"}, "fn": {"Q": "F5", "Caps": "F9"}})";

// Each test gets a state folder of its own through XDG_STATE_HOME, the way
// the program finds it; the variable is put back afterwards.
class RecordCommand : public testing::Test {
public:
    // Public, like the three helpers below, because the tables of cases hold lambdas that take a
    // RecordCommand&, and a derived test class may not reach protected members through a reference
    // to its base. The path is built from m_Folder, so it does not follow a later m_StateHome.Set.
    std::string Records() const { return (m_Folder.Path() / "state" / "quillo").string(); }
    // A record is a pair of files named after the ids, the place and the layer, such as
    // 0c45-7908-simulated-usb-0:1-std.json for the key map and the same name with .meta.json for
    // what is known about the write.
    std::string Record(const char* name) const { return Records() + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) { return m_Folder.Write(name, text); }
    std::string File(const std::string& name) const { return m_Folder.File(name); }

protected:
    // The table line the three reports of `reports --map FILE --layer LAYER` carry.
    static std::string ReportedTable(const std::string& map, const std::string& layer) {
        // The map may be a file a test wrote or a record itself, since a record's key map has the
        // same format. That lets the tests compare what was recorded with what was sent.
        const CommandRun run =
            RunQuillo({QStringLiteral("reports"), QStringLiteral("--map"), QString::fromStdString(map),
                       QStringLiteral("--layer"), QString::fromStdString(layer)});
        EXPECT_EQ(run.Exit, ExitSuccess) << run.Err;
        std::string line = "table: ";
        // Cuts 18 characters off the front of each report line, so that the joined rest can be
        // compared with a line of the --simulate log. substr throws if a line is shorter than
        // that.
        for (const std::string& report : Lines(run.Out)) line += report.substr(18);
        return line;
    }

    ScratchFolder m_Folder;
    // Needs m_Folder to be built first, so the order of these two members matters. A test may
    // point the variable elsewhere with Set.
    ScopedVariable m_StateHome{"XDG_STATE_HOME", (m_Folder.Path() / "state").string()};
};

QStringList Args(const Strings& args) {
    QStringList list;
    for (const std::string& arg : args) list.append(QString::fromStdString(arg));
    return list;
}

// Every write path: the record, loaded through reports --map, gives exactly
// the table the simulated keyboard logged, and last prints it.
TEST_F(RecordCommand, EveryWriteRecordsTheTableTheKeyboardReceived) {
    const std::string example = Write("example.json", ExampleMap);
    const std::string other = Write("other.json", OtherMap);
    struct Step {
        Strings Args;
        const char* Layer;
    };
    // The steps build on each other. The fourth writes the example's standard layer again from the
    // record of the first, and the fifth replaces that record with the factory layer. The seventh
    // takes the Fn record left by the third, which the standard writes in between must not have
    // touched.
    const Step steps[] = {
        {{"apply", example}, "std"},
        {{"apply", example, "--layer", "fn"}, "fn"},
        {{"apply", other, "--layer=fn"}, "fn"},
        {{"apply", "--last", "--layer", "std"}, "std"},
        {{"restore"}, "std"},
        {{"apply", other}, "std"},
        {{"apply", "--last", "--layer", "fn"}, "fn"},
    };
    for (const Step& step : steps) {
        Strings args = step.Args;
        SCOPED_TRACE(Args(args).join(' ').toStdString());
        const std::string log = File("tables.log");
        // Each step starts without a log, so the single line demanded below is this step's table
        // and not one from an earlier step.
        fs::remove(log);
        args.push_back("--simulate=" + log);
        const CommandRun run = RunQuillo(Args(args));
        ASSERT_EQ(run.Exit, ExitSuccess) << run.Err;
        EXPECT_EQ(run.Err, "");
        const Strings logged = Lines(ReadFile(log));
        ASSERT_EQ(logged.size(), 1u);
        // Layer is a const char*, so one side is made a std::string to compare the text and not
        // the pointers.
        const std::string record = Record(step.Layer == std::string("fn") ? "0c45-7908-simulated-usb-0:1-fn.json" : "0c45-7908-simulated-usb-0:1-std.json");
        // The record goes back through reports --map and must give the very table that was logged,
        // so the check covers the meaning of the file and not just its presence.
        EXPECT_EQ(ReportedTable(record, step.Layer), logged[0]);

        // last keeps its two streams apart: stdout carries the key map byte for byte as recorded,
        // so it can be redirected into a file, and the summary for the reader goes to stderr.
        const CommandRun last = RunQuillo(Args({"last", "--simulate", "--layer", step.Layer}));
        EXPECT_EQ(last.Exit, ExitSuccess) << last.Err;
        EXPECT_EQ(last.Out, ReadFile(record));
        EXPECT_EQ(last.Err.rfind("Last written to simulated-usb-0:1, " + std::string(step.Layer) + " layer: ", 0), 0u)
            << last.Err;
        // The size in the summary must be that of the map on stdout, so it is taken from the
        // output itself and not written down here as a number.
        EXPECT_NE(last.Err.find("by the command line, " + std::to_string(last.Out.size()) + " bytes"),
                  std::string::npos)
            << last.Err;
    }
    // The last steps: restore's empty standard layer was replaced by other's,
    // and apply --last wrote other's Fn layer again.
    EXPECT_EQ(ReportedTable(Record("0c45-7908-simulated-usb-0:1-std.json"), "std"), ReportedTable(other, "std"));
    // The Fn record went through the third and the seventh step, both with other's Fn layer, so
    // nothing of the example's may be left in it.
    EXPECT_EQ(ReportedTable(Record("0c45-7908-simulated-usb-0:1-fn.json"), "fn"), ReportedTable(other, "fn"));
}

TEST_F(RecordCommand, OtherIdsKeepRecordsOfTheirOwn) {
    const std::string example = Write("example.json", ExampleMap);
    // The added interface has the same place as the built-in keyboard and differs in its product
    // id, so only the ids in the file name keep the two records apart.
    const auto other_ids = [](SimulatedKeyboard& k) { k.AddInterfaceAfter({"/dev/hidraw7", {0x0C45, 0x0001}, 0x0001, std::nullopt, "simulated-usb-0:1"}); };
    CommandRun run = RunQuillo(Args({"apply", example, "--pid", "1", "--simulate"}), other_ids);
    ASSERT_EQ(run.Exit, ExitSuccess) << run.Err;
    EXPECT_TRUE(fs::exists(Record("0c45-0001-simulated-usb-0:1-std.json")));
    EXPECT_FALSE(fs::exists(Record("0c45-7908-simulated-usb-0:1-std.json")));
    // The id is accepted with or without the 0x prefix: 1 above and 0x0001 here lead to the same
    // record.
    EXPECT_EQ(RunQuillo(Args({"last", "--simulate", "--pid", "0x0001"})).Exit, ExitSuccess);
    // Without --pid the command looks for 0C45:7908, for which nothing was written. It must say so
    // and not fall back on the record of the other ids.
    run = RunQuillo(Args({"last", "--simulate"}));
    EXPECT_EQ(run.Exit, ExitNoKeyboard);
    EXPECT_EQ(run.Err,
              "quillo: no write of the std layer to the keyboard simulated-usb-0:1 is recorded on this computer (in " +
                  Records() + ").\n");
}

TEST_F(RecordCommand, FailedWritesRecordNothingNewAndAPartialOneMarksTheRecordUncertain) {
    const std::string example = Write("example.json", ExampleMap);
    const std::string other = Write("other.json", OtherMap);
    ASSERT_EQ(RunQuillo(Args({"apply", example, "--simulate"})).Exit, ExitSuccess);
    const std::string kept = ReadFile(Record("0c45-7908-simulated-usb-0:1-std.json"));
    // The meta is kept too, as a failed write could leave the key map alone and still change what
    // is said about it.
    const std::string kept_meta = ReadFile(Record("0c45-7908-simulated-usb-0:1-std.meta.json"));

    struct Failure {
        const char* Name;
        Strings Args;
        std::function<void(SimulatedKeyboard&)> Setup;
        int Exit;
    };
    // These cases fail before a report goes out: the keyboard is not there, its node cannot be
    // opened for writing, or the map is refused. The keyboard still holds the example's table, so
    // the record stays current and must not be marked uncertain.
    const Failure nothing_written[] = {
        {"NoKeyboard", {"apply", other}, [](SimulatedKeyboard& k) { k.Unplug(); }, ExitNoKeyboard},
        {"NoPermission",
         {"apply", other},
         [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpenAccess); },
         ExitPermission},
        {"Busy", {"restore"}, [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpen); }, ExitOpenFailed},
        {"RefusedMap", {"apply", Write("bad.json", "{")}, {}, ExitBadFile},
    };
    for (const Failure& f : nothing_written) {
        SCOPED_TRACE(f.Name);
        Strings args = f.Args;
        args.push_back("--simulate");
        EXPECT_EQ(RunQuillo(Args(args), f.Setup).Exit, f.Exit);
        // Both files are compared after each failure, so the cases can share one record: a case
        // that changed it would show up here under its own name.
        EXPECT_EQ(ReadFile(Record("0c45-7908-simulated-usb-0:1-std.json")), kept);
        EXPECT_EQ(ReadFile(Record("0c45-7908-simulated-usb-0:1-std.meta.json")), kept_meta);
        EXPECT_FALSE(fs::exists(Record("0c45-7908-simulated-usb-0:1-fn.json")));
    }

    // Part of the other map may have arrived: the record keeps the example
    // and says it is uncertain, the exit code stays the refused report's.
    CommandRun run =
        RunQuillo(Args({"apply", other, "--simulate"}), [](SimulatedKeyboard& k) { k.Fail(SimStep::FeatureWrite, 2); });
    EXPECT_EQ(run.Exit, ExitReportRefused);
    // The partial write is the newest entry of the history, uncertain; the
    // record stays the example's.
    const std::string newest = Lines(RunQuillo(Args({"history", "--simulate"})).Out).front();
    EXPECT_EQ(newest.rfind("  1  ", 0), 0u) << newest;
    // The offset follows from the layout of the line: 5 characters for the number with its spaces
    // and 16 for a time like 2000-01-31 12:00 make 21, where the layer column has to begin.
    EXPECT_EQ(newest.find("  std  uncertain  command \"other.json\""), 21u) << newest;
    run = RunQuillo(Args({"last", "--simulate"}));
    EXPECT_EQ(run.Exit, ExitSuccess);
    // The map printed is still the last one that arrived whole. The doubt is told on stderr only,
    // so the exit code and stdout are those of a good record.
    EXPECT_EQ(run.Out, kept);
    EXPECT_NE(run.Err.find("A later write of this layer failed partway: the keyboard may hold part of a table."),
              std::string::npos)
        << run.Err;
    // A partial restore of the same layer too; the Fn layer knows nothing of it.
    run = RunQuillo(Args({"restore", "--simulate"}), [](SimulatedKeyboard& k) { k.Fail(SimStep::GoneAfterWrites, 1); });
    EXPECT_EQ(run.Exit, ExitReportRefused);
    run = RunQuillo(Args({"last", "--simulate"}));
    EXPECT_EQ(run.Exit, ExitSuccess);
    EXPECT_EQ(run.Out, kept);
    EXPECT_NE(run.Err.find("A later write of this layer failed partway"), std::string::npos) << run.Err;

    // Writing it again after the failure clears the doubt.
    run = RunQuillo(Args({"apply", "--last", "--simulate"}));
    EXPECT_EQ(run.Exit, ExitSuccess) << run.Err;
    run = RunQuillo(Args({"last", "--simulate"}));
    EXPECT_EQ(run.Err.find("failed partway"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, kept);
}

// A record that cannot be kept never turns a write into a failure.
TEST_F(RecordCommand, ARecordThatCannotBeKeptLeavesTheWritesSuccess) {
    const std::string example = Write("example.json", ExampleMap);
    // A plain file takes the name of the state folder, so the records' folder below it cannot be
    // created. No older record can exist there either, and the write goes ahead with a warning
    // instead of being refused.
    Write("state", "a file where the state folder goes");
    for (const Strings& command : {Strings{"apply", example}, Strings{"restore"}}) {
        Strings args = command;
        // Both commands share one log that is not removed in between, so the count after the loop
        // shows that both tables went out.
        args.push_back("--simulate=" + File("tables.log"));
        const CommandRun run = RunQuillo(Args(args));
        SCOPED_TRACE(command.front());
        EXPECT_EQ(run.Exit, ExitSuccess);
        EXPECT_EQ(run.Out.rfind("Wrote the ", 0), 0u) << run.Out;
        // Exactly one line: the trouble with the record is told once and adds no second message.
        EXPECT_EQ(Lines(run.Err).size(), 1u) << run.Err;
        EXPECT_EQ(run.Err.rfind("quillo: the record of this write could not be kept: ", 0), 0u) << run.Err;
    }
    EXPECT_EQ(Lines(ReadFile(File("tables.log"))).size(), 2u);
}

TEST_F(RecordCommand, LastAndApplyLastExitFourWithoutAUsableRecord) {
    struct Case {
        const char* Name;
        // Runs after a good write and spoils its record in one way. An ASSERT inside such a lambda
        // leaves only the lambda, so the test goes on with the checks.
        std::function<void(RecordCommand&)> Prepare;
        std::string Said;      // the one line on stderr begins so
        std::string Why = "";  // and says this further on
    };
    const Case cases[] = {
        {"NoRecord", [](RecordCommand&) {}, "quillo: no write of the std layer to the keyboard simulated-usb-0:1 is recorded"},
        {"TruncatedMap",
         [](RecordCommand& t) {
             // The text is read before the file is opened for writing, because opening an ofstream
             // empties the file. The first 20 characters end inside the JSON object, so what is
             // left cannot be parsed.
             const std::string text = ReadFile(t.Record("0c45-7908-simulated-usb-0:1-std.json"));
             std::ofstream(t.Record("0c45-7908-simulated-usb-0:1-std.json")) << text.substr(0, 20);
         },
         "quillo: the record of the last write was ignored: "},
        {"MetaNotJson", [](RecordCommand& t) { std::ofstream(t.Record("0c45-7908-simulated-usb-0:1-std.meta.json")) << "{,}"; },
         "quillo: the record of the last write was ignored: "},
        {"MetaAFolder",
         [](RecordCommand& t) {
             // The file has to go first, since a folder cannot be created under a name that is
             // taken.
             fs::remove(t.Record("0c45-7908-simulated-usb-0:1-std.meta.json"));
             fs::create_directory(t.Record("0c45-7908-simulated-usb-0:1-std.meta.json"));
         },
         "quillo: the record of the last write was ignored: "},
        // What a write cut off (or whose record could not be kept) leaves.
        {"Unfinished",
         [](RecordCommand& t) {
             // Uses the store directly to mark a write as begun without ever completing it, a
             // state that a command running to its end would not leave here.
             LastWrittenStore store(t.Records());
             ASSERT_EQ(store.MarkUnfinished({0x0C45, 0x7908, false, "simulated-usb-0:1"}), std::nullopt);
         },
         "quillo: the record of the last write was ignored: ",
         "a later write of this layer was cut off or its record could not be kept, so the keyboard may hold another "
         "map"},
        {"FolderWritableByOthers", [](RecordCommand& t) { ASSERT_EQ(chmod(t.Records().c_str(), 0777), 0); },
         "quillo: the record of the last write was ignored: ", "other users may write to it"},
        {"Newer",
         [](RecordCommand& t) {
             std::string meta = ReadFile(t.Record("0c45-7908-simulated-usb-0:1-std.meta.json"));
             // The text \"version\": 1 is 12 characters long, so only the number changes and the
             // rest of the meta stays valid. If the text were not there, find would give npos and
             // replace would throw instead of leaving the case untested.
             meta.replace(meta.find("\"version\": 1"), 12, "\"version\": 2");
             std::ofstream(t.Record("0c45-7908-simulated-usb-0:1-std.meta.json")) << meta;
         },
         "quillo: the record of the last write was ignored: "},
    };
    const std::string example = Write("example.json", ExampleMap);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts without records, so damage done by one case cannot be the reason the
        // next one fails.
        fs::remove_all(Records());
        // NoRecord skips the good write as well as the damage, because having nothing recorded is
        // the case itself.
        if (std::string(c.Name) != "NoRecord") {
            ASSERT_EQ(RunQuillo(Args({"apply", example, "--simulate"})).Exit, ExitSuccess);
            c.Prepare(*this);
        }
        const auto before = ReadFile(Record("0c45-7908-simulated-usb-0:1-std.json"));
        CommandRun run = RunQuillo(Args({"last", "--simulate"}));
        EXPECT_EQ(run.Exit, ExitNoKeyboard);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(Lines(run.Err).size(), 1u) << run.Err;
        EXPECT_EQ(run.Err.rfind(c.Said, 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find(c.Why), std::string::npos) << run.Err;

        // apply --last reads the same record as last and must refuse it for the same reason.
        // Removing the log first makes its absence afterwards proof that no table was sent.
        const std::string log = File("tables.log");
        fs::remove(log);
        run = RunQuillo(Args({"apply", "--last", "--simulate=" + log}));
        EXPECT_EQ(run.Exit, ExitNoKeyboard);
        EXPECT_EQ(Lines(run.Err).size(), 1u) << run.Err;
        EXPECT_NE(run.Err.find(c.Why), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(log)) << "nothing may be written";
        // Refusing a record must not repair, replace or delete it.
        EXPECT_EQ(ReadFile(Record("0c45-7908-simulated-usb-0:1-std.json")), before);
    }
    // (Newer came last.) A newer record is not replaced by a later write either; the write itself succeeds.
    const std::string meta = ReadFile(Record("0c45-7908-simulated-usb-0:1-std.meta.json"));
    const CommandRun run = RunQuillo(Args({"apply", example, "--simulate"}));
    EXPECT_EQ(run.Exit, ExitSuccess);
    EXPECT_NE(run.Err.find("could not be kept: "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("a newer Quillo's record (version 2) is left as it is"), std::string::npos) << run.Err;
    // The meta must be unchanged byte for byte: the program may not overwrite a format it does not
    // know, even after a write that succeeded.
    EXPECT_EQ(ReadFile(Record("0c45-7908-simulated-usb-0:1-std.meta.json")), meta);
}

// A link where a record file should be: the write goes out all the same,
// and nothing is written where the link leads. A records' folder that is not
// the user's own takes no mark, so the old record could look current again
// once the folder is mended: the write is refused, unless --no-record asks
// for it, and nothing is written there either way.
TEST_F(RecordCommand, ApplyNeverWritesThroughALinkNorIntoAFolderNotTheUsersOwn) {
    struct Case {
        const char* Name;
        // After a good record: plants the link; answers the file that must stay as it is.
        std::function<std::string(RecordCommand&)> Spoil;
        const char* Why;  // why the record could not be kept, or nothing when it was kept
    };
    const Case cases[] = {
        {"LinkAtTheKeyMap",
         [](RecordCommand& t) {
             // The link leads to a readable key map, so a program that followed it would notice
             // nothing wrong and overwrite the file outside.
             const std::string outside = t.Write("outside.json", ExampleMap);
             fs::remove(t.Record("0c45-7908-simulated-usb-0:1-std.json"));
             fs::create_symlink(outside, t.Record("0c45-7908-simulated-usb-0:1-std.json"));
             return outside;
         },
         nullptr},
        {"LinkAtTheMeta",
         [](RecordCommand& t) {
             // Here the link stands in for the meta alone, which checks that both files of the
             // pair are replaced and not written through.
             const std::string outside = t.Write("outside.json", "{}");
             fs::remove(t.Record("0c45-7908-simulated-usb-0:1-std.meta.json"));
             fs::create_symlink(outside, t.Record("0c45-7908-simulated-usb-0:1-std.meta.json"));
             return outside;
         },
         nullptr},
        {"FolderIsALink",
         [](RecordCommand& t) {
             // The real folder moves away and a link takes its name, so the record can still be
             // reached through the link. The file to watch is the moved record, as that is where a
             // write through the link would land.
             const std::string elsewhere = t.File("elsewhere");
             fs::rename(t.Records(), elsewhere);
             fs::create_directory_symlink(elsewhere, t.Records());
             return elsewhere + "/0c45-7908-simulated-usb-0:1-std.json";
         },
         "is a symbolic link"},
        {"FolderWritableByOthers",
         [](RecordCommand& t) {
             // EXPECT, because this lambda returns a path and ASSERT can only be used where
             // nothing is returned.
             EXPECT_EQ(chmod(t.Records().c_str(), 0777), 0);
             return t.Record("0c45-7908-simulated-usb-0:1-std.json");
         },
         "other users may write to it"},
    };
    const std::string example = Write("example.json", ExampleMap);
    const std::string other = Write("other.json", OtherMap);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Records());
        // When the records' folder is a link, remove_all takes away the link and not what it leads
        // to. The moved folder is removed separately, or the rename would fail on a name already
        // in use.
        fs::remove_all(File("elsewhere"));
        // The good write logs to a file of its own, so tables.log counts only what is sent after
        // the record was spoiled.
        ASSERT_EQ(RunQuillo(Args({"apply", example, "--simulate=" + File("first.log")})).Exit, ExitSuccess);
        const std::string outside = c.Spoil(*this);
        const std::string outside_text = ReadFile(outside);

        const std::string log = File("tables.log");
        fs::remove(log);
        // Only the folder cases are refused. In the link cases the folder itself takes updates, so
        // the link is replaced and the plain command succeeds.
        if (c.Why != nullptr) {
            const CommandRun refused = RunQuillo(Args({"apply", other, "--simulate=" + log}));
            EXPECT_EQ(refused.Exit, ExitBadFile);
            EXPECT_EQ(ReadFile(log), "") << "nothing went out";
            EXPECT_EQ(refused.Err.rfind("quillo: the record of writes cannot be updated: ", 0), 0u) << refused.Err;
            EXPECT_NE(refused.Err.find(c.Why), std::string::npos) << refused.Err;
            EXPECT_NE(refused.Err.find("--no-record"), std::string::npos) << refused.Err;
        }
        // The second try is the one that must send the table: the plain command where the record
        // can be kept, and --no-record where it was just refused.
        const CommandRun run = RunQuillo(
            Args(c.Why == nullptr ? Strings{"apply", other, "--simulate=" + log}
                                  : Strings{"apply", other, "--no-record", "--simulate=" + log}));
        EXPECT_EQ(run.Exit, ExitSuccess);
        EXPECT_EQ(Lines(ReadFile(log)).size(), 1u) << "the table went out";
        EXPECT_EQ(ReadFile(outside), outside_text);
        const CommandRun last = RunQuillo(Args({"last", "--simulate"}));
        if (c.Why == nullptr) {
            EXPECT_EQ(run.Err, "");
            EXPECT_EQ(last.Exit, ExitSuccess) << last.Err;
            EXPECT_EQ(last.Out, ReadFile(Record("0c45-7908-simulated-usb-0:1-std.json")));
            // symlink_status looks at the name itself and does not follow a link, so a regular
            // file here means that the link was replaced. fs::status would report a regular file
            // even if the link were still there.
            EXPECT_EQ(fs::symlink_status(Record("0c45-7908-simulated-usb-0:1-std.json")).type(), fs::file_type::regular);
            EXPECT_EQ(fs::symlink_status(Record("0c45-7908-simulated-usb-0:1-std.meta.json")).type(), fs::file_type::regular);
        } else {
            EXPECT_EQ(Lines(run.Err).size(), 1u) << run.Err;
            // --no-record lets the write through but does not hide that it went unrecorded: one
            // warning says so, and last still refuses the old record for the same reason.
            EXPECT_EQ(run.Err.rfind("quillo: the record of this write could not be kept: ", 0), 0u) << run.Err;
            EXPECT_NE(run.Err.find(c.Why), std::string::npos) << run.Err;
            EXPECT_EQ(last.Exit, ExitNoKeyboard);
            EXPECT_NE(last.Err.find(c.Why), std::string::npos) << last.Err;
        }
    }
}

// Once a write has begun, no later reader takes the older record as current:
// a record that cannot be marked refuses the write before any report, and
// while it cannot be updated, last and apply --last say there is no usable
// record and send nothing, a write made anyway (--no-record) included. The
// commands run as another user when the test is root, which writes
// regardless of permission bits.
TEST_F(RecordCommand, ARecordThatCannotBeUpdatedIsNeverTakenAsCurrent) {
    constexpr uid_t Nobody = NobodyUser;
    struct Case {
        const char* Name;
        mode_t FolderMode;
        mode_t MetaMode;
        const char* Why;
    };
    // Mode 0500 lets the owner read the folder but not create or rename files in it, and 0400
    // keeps the meta from being written in place, so neither way of updating is open. In the
    // second case the folder cannot even be entered, and the meta's own 0600 does not help.
    const Case cases[] = {
        {"ReadOnlyMetaInReadOnlyFolder", 0500, 0400, "Permission denied"},
        {"FolderWithoutAccess", 0000, 0600, "Permission denied"},
    };
    // Root is not held back by these modes, so the checks would have nothing to show. Without root
    // the commands run as the current user, and nothing has to change hands.
    const std::optional<uid_t> user = geteuid() == 0 ? std::optional<uid_t>(Nobody) : std::nullopt;
    const std::string example = Write("example.json", ExampleMap);
    const std::string other = Write("other.json", OtherMap);
    const std::string runtime = File("runtime");
    // The program gets a runtime folder inside the scratch folder, handed over below with the
    // rest, so it does not depend on one that belongs to the user running the tests.
    ASSERT_TRUE(fs::create_directory(runtime));
    const ScopedVariable runtime_folder("XDG_RUNTIME_DIR", runtime);
    // The other user must own the scratch folder to create the state folder in it. The maps and
    // the runtime folder were made by the test's own user, so they are handed over as well.
    for (const std::string& path : {m_Folder.Path().string(), example, other, runtime}) {
        if (user) {
            ASSERT_EQ(chown(path.c_str(), *user, *user), 0) << path;
        }
    }
    const std::string meta = Record("0c45-7908-simulated-usb-0:1-std.meta.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Records());
        fs::remove_all(m_Folder.Path() / "state");
        // One log for the whole case. It is not removed between commands, so tables() is a running
        // total: 1 after the good write, still 1 after the refusal and 2 after --no-record.
        const std::string log = File(std::string(c.Name) + ".log");
        // Takes the arguments by value, as the log option is added to them on each call.
        auto run = [&](Strings args) {
            args.push_back("--simulate=" + log);
            return RunProgramWithBytes(args, user);
        };
        auto tables = [&] { return Lines(ReadFile(log)).size(); };
        ASSERT_EQ(run({"apply", example}).Exit, ExitSuccess);
        ASSERT_EQ(tables(), 1u);
        // The meta comes first: once the folder is at 0000, a user other than root can no longer
        // reach the files in it to change their mode.
        ASSERT_EQ(chmod(meta.c_str(), c.MetaMode), 0);
        ASSERT_EQ(chmod(Records().c_str(), c.FolderMode), 0);

        // The refusal comes before any report, so the table count below stays at 1.
        const ProgramRun refused = run({"apply", other});
        EXPECT_EQ(refused.Exit, ExitBadFile) << refused.Err;
        EXPECT_NE(refused.Err.find("the record of writes cannot be updated"), std::string::npos) << refused.Err;
        EXPECT_NE(refused.Err.find(c.Why), std::string::npos) << refused.Err;
        EXPECT_EQ(tables(), 1u) << "nothing went out";
        // The first round runs while the old record still matches the keyboard. It ends with a
        // --no-record write, so in the second round the record on disk is out of date and taking
        // it as current would bring back the wrong map.
        for (int anyway = 0; anyway < 2; ++anyway) {
            const ProgramRun last = run({"last"});
            EXPECT_EQ(last.Exit, ExitNoKeyboard) << last.Out;
            EXPECT_EQ(last.Out, "");
            // The message names the records' folder, which tells the user where to look for the
            // cause.
            EXPECT_NE(last.Err.find(Records()), std::string::npos) << last.Err;
            const std::size_t before = tables();
            EXPECT_EQ(run({"apply", "--last"}).Exit, ExitNoKeyboard);
            EXPECT_EQ(tables(), before) << "apply --last sent nothing";
            if (anyway == 0) {
                const ProgramRun written = run({"apply", other, "--no-record"});
                EXPECT_EQ(written.Exit, ExitSuccess) << written.Err;
                EXPECT_EQ(tables(), before + 1) << "--no-record wrote";
            }
        }
        // Gives the owner access again, so that the folder can be emptied before the next case and
        // when the test ends.
        ASSERT_EQ(chmod(Records().c_str(), 0700), 0);
    }
}

TEST_F(RecordCommand, ApplyLastWithoutAKeyboardExitsFourAndKeepsTheRecord) {
    const std::string example = Write("example.json", ExampleMap);
    ASSERT_EQ(RunQuillo(Args({"apply", example, "--simulate"})).Exit, ExitSuccess);
    // Read after the good write, so the comparison at the end shows whether the failed command
    // left a mark.
    const std::string meta = ReadFile(Record("0c45-7908-simulated-usb-0:1-std.meta.json"));
    const CommandRun run = RunQuillo(Args({"apply", "--last", "--simulate"}), [](SimulatedKeyboard& k) { k.Unplug(); });
    EXPECT_EQ(run.Exit, ExitNoKeyboard);
    // A missing record ends in the same exit code, so the message is what shows that the keyboard
    // was missing.
    EXPECT_EQ(run.Err.rfind("quillo: no keyboard with the ids 0C45:7908 was found.", 0), 0u) << run.Err;
    EXPECT_EQ(ReadFile(Record("0c45-7908-simulated-usb-0:1-std.meta.json")), meta);
}

// The state folder comes from XDG_STATE_HOME only when it is absolute; a
// relative one falls back to ~/.local/state, not to the working folder.
TEST_F(RecordCommand, ARelativeStateHomeIsIgnored) {
    const std::string example = Write("example.json", ExampleMap);
    // The fallback is under HOME, so HOME has to point into the scratch folder, or the test would
    // write a record into the real home folder.
    const ScopedVariable home("HOME", m_Folder.Path().string());
    m_StateHome.Set("relative-state");
    const CommandRun run = RunQuillo(Args({"apply", example, "--simulate=" + File("tables.log")}));
    EXPECT_EQ(run.Exit, ExitSuccess) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(fs::exists(m_Folder.Path() / ".local/state/quillo/0c45-7908-simulated-usb-0:1-std.json"));
    // A relative path is looked up from the working folder, which is where the state would have
    // landed had the variable been used.
    EXPECT_FALSE(fs::exists("relative-state"));
}

// The map last prints goes out before its summary on stderr; when it cannot be
// written the message gives the real reason, not a bare I/O error.
TEST_F(RecordCommand, LastIntoAFullDeviceSaysTheDiskIsFull) {
    const std::string example = Write("example.json", ExampleMap);
    ASSERT_EQ(RunQuillo(Args({"apply", example, "--simulate"})).Exit, ExitSuccess);
    const ProgramRun run = RunProgram({"last"}, {}, Stream::Full);
    // A crash is ruled out first, since the exit code means nothing for a program that did not end
    // by itself.
    ASSERT_FALSE(run.Crashed);
    EXPECT_EQ(run.Exit, ExitOutputFailed);
    // The wording for a full disk belongs to the C library, so it is asked for here and not
    // spelled out.
    EXPECT_NE(run.Err.find("quillo: the output could not be written: " + std::string(std::strerror(ENOSPC)) + "\n"),
              std::string::npos)
        << run.Err;
}

}  // namespace

namespace {

// A second keyboard of the model, plugged in at another port, with a serial
// number and a media interface listed before the one that takes the reports.
void AddTwin(SimulatedKeyboard& k) {
    // Both interfaces share the place usb-0:2 and the serial T1, which is what makes them one
    // keyboard. Only the second one has the report descriptor, so writes must skip the first
    // although it is listed earlier.
    k.AddInterfaceAfter({"/dev/hidraw-twin-media", SimulatedKeyboard::KeyboardIds, 0x000C, std::nullopt, "usb-0:2", "T1"});
    k.AddInterfaceAfter(
        {"/dev/hidraw-twin", SimulatedKeyboard::KeyboardIds, 0xFF00, KeyMapReportDescriptor(), "usb-0:2", "T1"});
}

}  // namespace

TEST_F(RecordCommand, WithSeveralKeyboardsWritesNeedDeviceAndEachKeyboardKeepsItsOwnRecord) {
    // The map files are written at the top because the local struct Write further down hides the
    // fixture's method of that name.
    const std::string example = Write("example.json", ExampleMap);
    const std::string other = Write("other.json", OtherMap);
    const std::string log = File("tables.log");
    const Strings several = {"quillo: 2 keyboards with the ids 0C45:7908 are connected; name the one to write with "
                             "--device:",
                             "  simulated-usb-0:1", "  usb-0:2 serial T1", "Nothing was written."};
    // No record exists yet, but apply --last must complain about the two keyboards like the
    // others: which keyboard is meant is settled before its record is looked up.
    for (const Strings& args : {Strings{"apply", example}, Strings{"restore"}, Strings{"apply", "--last"}}) {
        Strings with_log = args;
        with_log.push_back("--simulate=" + log);
        SCOPED_TRACE(Args(args).join(' ').toStdString());
        const CommandRun run = RunQuillo(Args(with_log), AddTwin);
        EXPECT_EQ(run.Exit, ExitUsage);
        EXPECT_EQ(Lines(run.Err), several);
        EXPECT_EQ(ReadFile(log), "");
    }

    // Each by --device: its node (any of its interfaces), its place or its name.
    struct Write {
        // The first case names the media interface, and yet the reports have to go to
        // /dev/hidraw-twin: naming a node picks the keyboard, not the interface.
        Strings Args;
        std::string Node;  // where the reports went
        std::string Said;
    };
    // The order matters for the records checked below. The twin gets example, the first keyboard
    // gets other, and --last then has to find the twin's own record and not the more recent one of
    // the first.
    const Write writes[] = {
        {{"apply", example, "--device", "/dev/hidraw-twin-media"}, "/dev/hidraw-twin", "usb-0:2 serial T1"},
        {{"apply", other, "--device", "simulated-usb-0:1"}, SimulatedKeyboard::KeyboardPath, "simulated-usb-0:1"},
        {{"apply", "--last", "--device=usb-0:2 serial T1"}, "/dev/hidraw-twin", "usb-0:2 serial T1"},
    };
    for (const Write& write : writes) {
        Strings args = write.Args;
        args.push_back("--simulate=" + log);
        fs::remove(log);
        SCOPED_TRACE(Args(args).join(' ').toStdString());
        const CommandRun run = RunQuillo(Args(args), AddTwin);
        ASSERT_EQ(run.Exit, ExitSuccess) << run.Err;
        EXPECT_EQ(run.Out, "Wrote the std layer into the keyboard at " + write.Node + " (" + write.Said + ").\n");
        EXPECT_EQ(Lines(ReadFile(log)).size(), 1u);
    }
    const auto last = [this](const Strings& args) {
        Strings with = args;
        with.push_back("--simulate");
        return RunQuillo(Args(with), AddTwin);
    };
    // The twin's record holds example's standard layer, the first one's other's.
    const auto holds = [](const CommandRun& run, const char* drop) {
        return run.Exit == ExitSuccess && run.Out.find(drop) != std::string::npos;
    };
    constexpr const char* ExampleDrop = "\"Ctrl\": \"Caps\"";
    constexpr const char* OtherDrop = "\"A\": \"B\"";
    // The place alone is enough to name the twin, although its full name also has the serial
    // number.
    EXPECT_TRUE(holds(last({"last", "--device", "usb-0:2"}), ExampleDrop));
    EXPECT_TRUE(holds(last({"last", "--device", SimulatedKeyboard::KeyboardPath}), OtherDrop));
    // A reading command takes the first and says so.
    CommandRun first = last({"last"});
    EXPECT_TRUE(holds(first, OtherDrop));
    EXPECT_EQ(Lines(first.Err).front(),
              "quillo: 2 keyboards with the ids 0C45:7908 are connected; this is the record of the first, "
              "simulated-usb-0:1 (name another with --device).");
    // Unplugged, a keyboard is still named by its place.
    const CommandRun unplugged = RunQuillo(Args({"last", "--device", "usb-0:2", "--simulate"}));
    EXPECT_TRUE(holds(unplugged, ExampleDrop)) << unplugged.Err;

    // list: one block per keyboard, or the one --device names.
    const CommandRun listed = last({"list", "--device", "usb-0:2"});
    EXPECT_EQ(Lines(listed.Out),
              (Strings{"keyboard usb-0:2 serial T1", "  /dev/hidraw-twin-media  usage page 0x000c  writable",
                       "  /dev/hidraw-twin  usage page 0xff00  writable  takes the reports (feature report, 64 "
                       "bytes, no report id)"}));
    // The twin's block above takes 3 lines, a heading and two interfaces, which leaves 3 of the 6
    // for the first keyboard.
    EXPECT_EQ(Lines(last({"list"}).Out).size(), 6u);
}

TEST_F(RecordCommand, ADeviceWithoutAKeyboardIsRefusedWithWhatIsThere) {
    const std::string example = Write("example.json", ExampleMap);
    // A HID device with foreign ids: its node exists, so the message can say what it is instead of
    // only that it is no keyboard.
    const auto mouse = [](SimulatedKeyboard& k) { k.AddInterfaceAfter({"/dev/hidraw-mouse", {0x046D, 0xC52B}}); };
    struct Case {
        std::string Device;
        std::string Said;
    };
    // Each message ends with what could have been named. The mouse is left out of that list, as it
    // does not have the keyboard's ids.
    const std::string connected = ". Connected:\n  simulated-usb-0:1\n";
    const Case cases[] = {
        {"/dev/hidraw-mouse", "quillo: /dev/hidraw-mouse is the HID device 046D:C52B, not a keyboard with the ids "
                              "0C45:7908" + connected},
        {"/dev/null", "quillo: /dev/null is no HID device node" + connected},
        {"/dev/hidraw-none", "quillo: /dev/hidraw-none: No such file or directory" + connected},
        {"usb-0:9", "quillo: no keyboard with the ids 0C45:7908 is plugged in at \"usb-0:9\"" + connected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Device);
        // The commands must give the same message, reading and writing alike. For apply --last it
        // also shows that the device is checked before the record, as none has been written here.
        for (const Strings& command :
             {Strings{"apply", example}, Strings{"restore"}, Strings{"list"}, Strings{"apply", "--last"}}) {
            Strings args = command;
            args.insert(args.end(), {"--device", c.Device, "--simulate"});
            const CommandRun run = RunQuillo(Args(args), mouse);
            EXPECT_EQ(run.Exit, ExitNoKeyboard) << command.front();
            EXPECT_EQ(run.Err, c.Said) << command.front();
        }
    }
    const CommandRun empty = RunQuillo(Args({"restore", "--device", "", "--simulate"}));
    EXPECT_EQ(empty.Exit, ExitUsage);
}

// udev's question on each plug: only the interface that takes a keyboard's
// reports is accepted, so that a keyboard of several interfaces is written
// once; probe itself never writes.
TEST_F(RecordCommand, ProbeAcceptsOnlyTheInterfaceThatTakesAKeyboardsReports) {
    const auto setup = [](SimulatedKeyboard& k) {
        AddTwin(k);
        k.AddInterfaceAfter({"/dev/hidraw-mouse", {0x046D, 0xC52B}});
    };
    struct Case {
        Strings Args;
        int Exit;
        std::string Err;
    };
    // The twin's media interface is turned down with a pointer to the node that does take the
    // reports. A place such as usb-0:2 is a usage error, because probe is asked about one node and
    // a place covers all interfaces of a keyboard.
    const Case cases[] = {
        {{"--device", SimulatedKeyboard::KeyboardPath}, ExitSuccess, ""},
        {{"--device", "/dev/hidraw-twin"}, ExitSuccess, ""},
        {{"--device=/dev/hidraw-twin-media"}, ExitNoKeyboard,
         "quillo: /dev/hidraw-twin-media is another interface of the keyboard usb-0:2 serial T1; its reports go to "
         "/dev/hidraw-twin.\n"},
        {{"--device", "/dev/hidraw-mouse"}, ExitNoKeyboard,
         "quillo: /dev/hidraw-mouse is the HID device 046D:C52B, not a keyboard with the ids 0C45:7908. Connected:\n"
         "  simulated-usb-0:1\n  usb-0:2 serial T1\n"},
        {{"--device", "usb-0:2"}, ExitUsage, ""},
        {{}, ExitUsage, ""},
    };
    // The log is shared by all cases and must stay empty to the end, so a single table sent by a
    // probe would show.
    const std::string log = File("tables.log");
    for (const Case& c : cases) {
        Strings args = {"probe"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back("--simulate=" + log);
        SCOPED_TRACE(Args(args).join(' ').toStdString());
        const CommandRun run = RunQuillo(Args(args), setup);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        EXPECT_EQ(run.Out, "");
        // For usage errors only the exit code is fixed; the text on stderr is left open, and the
        // Err of those cases is not compared.
        if (c.Exit != ExitUsage) {
            EXPECT_EQ(run.Err, c.Err);
        }
        EXPECT_EQ(ReadFile(log), "");
    }
}
