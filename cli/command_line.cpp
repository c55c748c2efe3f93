#include "cli/command_line.h"

#include <QCommandLineParser>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <set>
#include <tuple>

#include "commands/headless_session.h"
#include "quillo_version.h"
#include "device/remap_report.h"
#include "device/simulated_keyboard.h"
#include "layouts/remap_keys.h"
#include "model/utf8.h"
#include "model/key_map_file.h"

namespace {

constexpr std::string_view SimulateOption = "--simulate";

constexpr std::string_view UdevFix =
    "Install the udev rule 70-quillo.rules (packaging/70-quillo.rules in the source; the package puts it\n"
    "in /usr/lib/udev/rules.d), then replug the keyboard or run:\n"
    "  sudo udevadm control --reload-rules && sudo udevadm trigger\n";

constexpr std::string_view HelpText =
    "Usage: quillo [--simulate[=LOG]]              start the window\n"
    "       quillo COMMAND [OPTIONS]\n"
    "\n"
    "Remaps the keys of the USB keyboard 0C45:7908. Without a command the window starts.\n"
    "\n"
    "Commands:\n"
    "  list                  the HID interfaces with the keyboard's ids: path, usage page and\n"
    "                        whether this user can write to it (with the fix when not)\n"
    "  reports               print the three feature reports of a layer's table, one line of\n"
    "                        130 hexadecimal digits each (factory table, or after --map)\n"
    "  apply FILE            write a layer's table after the key-map FILE into the keyboard,\n"
    "                        like \"Activate New Map\"\n"
    "  restore               write the factory standard table, like \"Restore Standard Map\"\n"
    "\n"
    "Options:\n"
    "  --layer std|fn        the layer of reports and apply (default std)\n"
    "  --map FILE            reports: the table after this key-map file\n"
    "  --vid HEX, --pid HEX  other vendor and product ids (default C45 and 7908; at most four\n"
    "                        characters, e.g. 0C45 or 0x1)\n"
    "  --simulate[=LOG]      a simulated keyboard instead of the system's devices; each table it\n"
    "                        receives is logged as \"table: \" and 336 hex digits to LOG or stderr\n"
    "  -h, --help            this text\n"
    "  -v, --version         the version\n"
    "\n"
    "Exit codes:\n"
    "  0  success\n"
    "  1  the window could not start (no display)\n"
    "  2  usage error: unknown command or option, missing or extra argument, bad value\n"
    "  3  bad file: a key-map file refused (nothing was applied), or a file not readable or writable\n"
    "  4  no keyboard: no HID interface with the ids\n"
    "  5  permission denied: this user may not write to the keyboard (install the udev rule)\n"
    "  6  the keyboard could not be opened for writing for another reason\n"
    "  7  the keyboard refused a report; it may hold part of the table\n";

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 0x0Fu];
    }
    return text;
}

// Message boxes of the device link become lines on stderr.
class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(std::ostream& err) : m_Err(err) {}
    void ShowMessage(std::string_view text, PromptIcon) override { m_Err << "quillo: " << text << '\n'; }

private:
    std::ostream& m_Err;
};

int Usage(std::ostream& err, const std::string& problem) {
    err << "quillo: " << problem << "\nTry 'quillo --help' for the commands and options.\n";
    return ExitUsage;
}

struct Options {
    std::string Command;
    std::vector<std::string> Arguments;  // after the command
    bool FnLayer = false;
    std::optional<std::string> Map;
    std::string VendorText{DefaultVendorIdText};
    std::string ProductText{DefaultProductIdText};
    bool Simulate = false;
    std::optional<std::string> SimulateLog;
};

std::string IdsText(const Options& options) {
    return FormatHex4(*ParseHexText(options.VendorText)) + ":" + FormatHex4(*ParseHexText(options.ProductText));
}

int OutcomeExit(UploadOutcome outcome, const DeviceLink& link, const SendResult& sent, const Options& options,
                std::ostream& out, std::ostream& err) {
    switch (outcome) {
    case UploadOutcome::NewMapActivated:
        out << "Wrote the " << (options.FnLayer ? "fn" : "std") << " layer into the keyboard at "
            << link.DevicePath << ".\n";
        return ExitSuccess;
    case UploadOutcome::StandardMapRestored:
        out << "Wrote the factory standard layer into the keyboard at " << link.DevicePath << ".\n";
        return ExitSuccess;
    case UploadOutcome::KeyboardNotFound:
        err << "quillo: no keyboard with the ids " << IdsText(options)
            << " was found. Plug it in and try again; 'quillo list' shows what is there.\n";
        return ExitNoKeyboard;
    case UploadOutcome::AccessDenied:
        err << "quillo: permission denied: this user may not write to the keyboard at " << link.DevicePath
            << ".\n" << UdevFix;
        return ExitPermission;
    case UploadOutcome::WriteOpenFailed:
        err << "quillo: the keyboard at " << link.DevicePath
            << " could not be opened for writing: " << link.WriteOpenError.Text
            << ".\nClose other programs that use it, replug it and try again. Nothing was written.\n";
        return ExitOpenFailed;
    case UploadOutcome::WriteFailed:
        err << "quillo: the keyboard at " << link.DevicePath << " refused report " << sent.FirstFailedChunk + 1
            << " of 3 (" << sent.FirstError.Text << "); " << sent.FailedWrites
            << " of 3 reports failed and it may hold part of the table.\n"
               "Check the connection and run the command again.\n";
        return ExitReportRefused;
    }
    return ExitReportRefused;
}

// A fresh page's editor after the key-map file, or the error code.
std::optional<KeyCodeTable> TableAfterMap(const std::optional<std::string>& map_path, bool fn_layer,
                                          std::ostream& err) {
    RemapEditor editor(PageRemapKeys());
    if (map_path) {
        if (std::optional<KeyMapError> error = LoadKeyMapFile(*map_path, editor)) {
            err << "quillo: " << error->Message() << "\nNothing was applied; correct the file and try again.\n";
            return std::nullopt;
        }
    }
    return fn_layer ? editor.FnTable() : editor.StdTable();
}

int RunReports(const Options& options, std::ostream& out, std::ostream& err) {
    const std::optional<KeyCodeTable> table = TableAfterMap(options.Map, options.FnLayer, err);
    if (!table) return ExitBadFile;
    for (int chunk = 0; chunk < ChunkCount; ++chunk) {
        const RemapReport report = BuildRemapReport(*table, chunk);
        out << Hex(report.data(), report.size()) << '\n';
    }
    return ExitSuccess;
}

int RunList(HidPlatform& platform, const Options& options, std::ostream& out, std::ostream& err) {
    const std::uint32_t vendor = *ParseHexText(options.VendorText);
    const std::uint32_t product = *ParseHexText(options.ProductText);
    const HidResult<HidInterfaceList> listed = platform.ListInterfaces();
    if (!listed.Ok()) {
        err << "quillo: the HID devices could not be listed: " << listed.Error.Text
            << ".\nCheck that the hidraw driver is loaded and try again.\n";
        return ExitNoKeyboard;
    }
    int found = 0;
    bool permission_missing = false;
    WalkMatchingInterfaces(platform, listed.Value, vendor, product, [&](std::size_t index, const std::string& path) {
        ++found;
        out << path << "  usage page ";
        if (const std::optional<std::uint16_t> page = platform.InterfaceUsagePage(listed.Value, index)) {
            char text[8];
            std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(*page));
            out << text;
        } else {
            out << "unknown";
        }
        const HidError access = platform.ProbeWriteAccess(path);
        if (!access.Failed()) {
            out << "  writable\n";
        } else {
            out << "  not writable: " << access.Text << '\n';
            if (access.Code == EACCES) permission_missing = true;
        }
        return true;
    });
    platform.FreeList(listed.Value);
    if (found == 0) {
        err << "quillo: no HID interface with the ids " << IdsText(options)
            << " was found. Plug the keyboard in, or give other ids with --vid and --pid.\n";
        return ExitNoKeyboard;
    }
    if (permission_missing) out << "\nTo let this user write to the keyboard:\n" << UdevFix;
    return ExitSuccess;
}

int RunApply(HidPlatform& platform, const Options& options, std::ostream& out, std::ostream& err) {
    const std::optional<KeyCodeTable> table = TableAfterMap(options.Arguments.front(), options.FnLayer, err);
    if (!table) return ExitBadFile;
    StreamPrompter prompt(err);
    HeadlessSession session(platform, prompt, options.VendorText, options.ProductText);
    SendResult sent;
    const UploadOutcome outcome = ActivateNewMapOnDevice(session.Context(), *table, &sent);
    return OutcomeExit(outcome, session.Link(), sent, options, out, err);
}

int RunRestore(HidPlatform& platform, const Options& options, std::ostream& out, std::ostream& err) {
    StreamPrompter prompt(err);
    HeadlessSession session(platform, prompt, options.VendorText, options.ProductText);
    SendResult sent;
    const UploadOutcome outcome = RestoreStandardMapOnDevice(session.Context(), [] { return FactoryStdTable; }, &sent);
    return OutcomeExit(outcome, session.Link(), sent, options, out, err);
}

struct CommandSpec {
    std::string_view Name;
    int Arguments;  // after the command
    std::string_view ArgumentName;
    std::set<std::string_view> Allowed;
};

const std::vector<CommandSpec>& Commands() {
    static const std::vector<CommandSpec> commands{
        {"list", 0, "", {"vid", "pid"}},
        {"reports", 0, "", {"layer", "map"}},
        {"apply", 1, "FILE", {"layer", "vid", "pid"}},
        {"restore", 0, "", {"vid", "pid"}},
    };
    return commands;
}

}  // namespace

StartRequest ClassifyArguments(const std::vector<std::string>& arguments) {
    StartRequest request;
    request.Window = true;
    for (const std::string& argument : arguments) {
        if (argument == SimulateOption) {
            request.Simulate = true;
        } else if (argument.rfind(std::string(SimulateOption) + "=", 0) == 0 &&
                   argument.size() > SimulateOption.size() + 1) {
            request.Simulate = true;
            request.SimulateLog = argument.substr(SimulateOption.size() + 1);
        } else {
            request.Window = false;
        }
    }
    return request;
}

std::string TableLogLine(const KeyCodeTable& table) { return "table: " + Hex(table.data(), table.size()); }

std::optional<std::string> AttachTableLog(SimulatedKeyboard& keyboard, const std::optional<std::string>& log_path,
                                          std::ostream& err) {
    if (!log_path) {
        keyboard.SetTableListener([&err](const KeyCodeTable& table) { err << TableLogLine(table) << '\n' << std::flush; });
        return std::nullopt;
    }
    auto file = std::make_shared<std::ofstream>(*log_path, std::ios::app | std::ios::binary);
    if (!*file) {
        const int saved = errno;
        return "the log file " + *log_path + " cannot be opened for writing: " +
               std::strerror(saved != 0 ? saved : EIO);
    }
    keyboard.SetTableListener([file](const KeyCodeTable& table) { *file << TableLogLine(table) << '\n' << std::flush; });
    return std::nullopt;
}

int RunCommand(const QStringList& arguments, const CommandPlatforms& platforms, std::ostream& out,
               std::ostream& err) {
    Options options;
    // --simulate takes an optional value, which the parser cannot express.
    QStringList rest;
    bool options_ended = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const std::string argument = arguments[i].toStdString();
        if (i > 0 && !options_ended && argument == SimulateOption) {
            options.Simulate = true;
            continue;
        }
        if (i > 0 && !options_ended && argument.rfind(std::string(SimulateOption) + "=", 0) == 0) {
            options.Simulate = true;
            options.SimulateLog = argument.substr(SimulateOption.size() + 1);
            if (options.SimulateLog->empty()) return Usage(err, "--simulate= needs a file name after the '='");
            continue;
        }
        if (argument == "--") options_ended = true;
        rest.append(arguments[i]);
    }

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption layer(QStringLiteral("layer"), QString(), QStringLiteral("std|fn"));
    const QCommandLineOption map(QStringLiteral("map"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption vid(QStringLiteral("vid"), QString(), QStringLiteral("HEX"));
    const QCommandLineOption pid(QStringLiteral("pid"), QString(), QStringLiteral("HEX"));
    parser.addOptions({help, version, layer, map, vid, pid});
    if (!parser.parse(rest)) return Usage(err, parser.errorText().toStdString());
    if (parser.isSet(help)) {
        out << HelpText;
        return ExitSuccess;
    }
    if (parser.isSet(version)) {
        out << "quillo " << ProgramVersion << '\n';
        return ExitSuccess;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) return Usage(err, "no command given");
    options.Command = positional.front().toStdString();
    const CommandSpec* spec = nullptr;
    for (const CommandSpec& command : Commands()) {
        if (command.Name == options.Command) spec = &command;
    }
    if (spec == nullptr) return Usage(err, "unknown command " + QuoteForMessage(options.Command));
    for (qsizetype i = 1; i < positional.size(); ++i) options.Arguments.push_back(positional[i].toStdString());
    if (static_cast<int>(options.Arguments.size()) < spec->Arguments) {
        return Usage(err, options.Command + " needs " + std::string(spec->ArgumentName));
    }
    if (static_cast<int>(options.Arguments.size()) > spec->Arguments) {
        return Usage(err, options.Command + ": unexpected argument " + QuoteForMessage(options.Arguments.back()));
    }
    for (const QString& name : parser.optionNames()) {
        const std::string option = name.toStdString();
        if (spec->Allowed.count(option) == 0) {
            return Usage(err, options.Command + " takes no --" + option);
        }
    }
    for (const QCommandLineOption* single : {&layer, &map, &vid, &pid}) {
        if (parser.values(*single).size() > 1) {
            return Usage(err, "--" + single->names().front().toStdString() + " is given more than once");
        }
    }

    if (parser.isSet(layer)) {
        const QString value = parser.value(layer);
        if (value != QLatin1String("std") && value != QLatin1String("fn")) {
            return Usage(err, "--layer takes std or fn, not " + QuoteForMessage(value.toStdString()));
        }
        options.FnLayer = value == QLatin1String("fn");
    }
    if (parser.isSet(map)) options.Map = parser.value(map).toStdString();
    for (const auto& [option, text, what] : {std::tuple{&vid, &options.VendorText, "vendor id"},
                                             std::tuple{&pid, &options.ProductText, "product id"}}) {
        if (!parser.isSet(*option)) continue;
        *text = parser.value(*option).toStdString();
        if (!ParseHexText(*text)) {
            return Usage(err, std::string("invalid ") + what + " " + QuoteForMessage(*text) +
                                  ": give a hexadecimal number of at most four characters, e.g. 0C45");
        }
    }

    if (options.Command == "reports") return RunReports(options, out, err);

    std::unique_ptr<HidPlatform> platform;
    if (options.Simulate) {
        std::unique_ptr<SimulatedKeyboard> keyboard = platforms.Simulated();
        if (std::optional<std::string> problem = AttachTableLog(*keyboard, options.SimulateLog, err)) {
            err << "quillo: " << *problem << '\n';
            return ExitBadFile;
        }
        platform = std::move(keyboard);
    } else {
        platform = platforms.System();
    }
    if (options.Command == "list") return RunList(*platform, options, out, err);
    if (options.Command == "apply") return RunApply(*platform, options, out, err);
    return RunRestore(*platform, options, out, err);
}
