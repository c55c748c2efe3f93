/*
 * Turns the program's arguments into a request for the window or into one command run to its exit
 * code. ClassifyArguments takes out --simulate and a lone --device, RunCommandRequest builds the
 * keyboard source from the result, and RunCommand runs RunRequest and then checks that the output
 * arrived. RunRequest does all parsing and checking before it calls a function of the Commands
 * table, so the Run functions may rely on their options and number of arguments. Those that write
 * a keyboard go through WriteAndTell, and those that read the record of writes choose the keyboard
 * through RecordKeyNow. Results go to out and explanations to err, so that the output can be
 * piped.
 */
#include "cli/command_line.h"

#include <QCommandLineParser>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>
#include <tuple>

#include "cli/sheet_format.h"
#include "device/keyboard_search.h"
#include "device/keyboard_status.h"
#include "device/remap_report.h"
#include "device/table_log.h"
#include "layouts/remap_keys.h"
#include "layouts/size_layout.h"
#include "model/key_map_file.h"
#include "quillo_version.h"
#include "records/last_written.h"
#include "session/headless_session.h"
#include "session/id_field.h"
#include "session/write_session.h"
#include "support/descriptor_output.h"
#include "support/exit_code.h"
#include "support/utf8.h"

namespace {

// A vendor or product id on the command line: one to four hexadecimal
// digits (ids are 16 bits), optionally after "0x" or "0X"; nothing else (no
// sign, no spaces). The window's hidden id fields keep their own, looser rules.
std::optional<std::uint16_t> ParseIdArgument(std::string_view text) {
    constexpr std::size_t MaxIdDigits = 4;
    // The prefix goes before the length is checked: "0x0C45" is six characters but passes as four
    // digits, while "0x" alone becomes empty and is refused.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > MaxIdDigits) return std::nullopt;
    std::uint16_t value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        // For "C45" the value goes 12, then 12 * 16 + 4 = 196, then 196 * 16 + 5 = 3141, which is
        // 0x0C45. Four digits reach 0xFFFF at most, so the cast back to 16 bits loses nothing.
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
}

// Used both by a refused write (OutcomeExit) and by RunList. It ends in a line break, so the
// callers add none.
constexpr std::string_view UdevFix =
    "Install the udev rule 70-quillo.rules (packaging/70-quillo.rules in the source; the package puts it\n"
    "in /usr/lib/udev/rules.d), then replug the keyboard or run:\n"
    "  sudo udevadm control --reload-rules && sudo udevadm trigger\n";

constexpr std::string_view HelpHead =
    "Usage: quillo [--simulate[=LOG]] [--device DEVICE]  start the window\n"
    "       quillo COMMAND [OPTIONS]\n"
    "\n"
    "Remaps the keys of the USB keyboard 0C45:7908. Without a command the window starts.\n"
    "\n"
    "Commands:\n";

// Fixed text, unlike the command list between HelpHead and this, which HelpText builds from
// Commands(). A new option or exit code has to be written here by hand, besides being added to the
// parser in RunRequest and to the commands that take it.
constexpr std::string_view HelpTail =
    "\n"
    "Options:\n"
    "  --device DEVICE       the keyboard at DEVICE, for list, apply, restore, last, history,\n"
    "                        diff, probe and the window: a hidraw node (/dev/hidraw3) or a\n"
    "                        port path as list prints it; apply and restore need it with\n"
    "                        several keyboards\n"
    "  --layer std|fn        the layer of reports, apply and last (default std); history and\n"
    "                        diff: only that layer\n"
    "  --last                apply: the key map last written into the keyboard (see last)\n"
    "  --history N           apply, last: entry N of the history (1 the newest; see history)\n"
    "  --no-record           apply, restore: write even when the record of writes cannot be\n"
    "                        updated (it then names an older map: mend it, then write again)\n"
    "  --map FILE            reports: the table after this key-map file; export: the page\n"
    "                        after it (default: no edits)\n"
    "  --size SIZE           export: the page of this size, 120Key, 108Key, 98Key, 87Key or\n"
    "                        61Key (default 120Key)\n"
    "  --vid HEX, --pid HEX  other vendor and product ids (default C45 and 7908; one to four\n"
    "                        hexadecimal digits, optionally after 0x, e.g. 0C45 or 0x1)\n"
    "  --simulate[=LOG]      a simulated keyboard instead of the system's devices; each table it\n"
    "                        receives is logged as \"table: \" and 336 hex digits to LOG or stderr\n"
    "  -h, --help            this text\n"
    "  -v, --version         the version\n"
    "\n"
    "Exit codes:\n"
    "  0  success; for diff, the two maps are the same\n"
    "  1  the window or the picture renderer could not start (no display); for diff, the two\n"
    "     maps differ\n"
    "  2  usage error: unknown command or option, missing or extra argument, bad value; for\n"
    "     apply and restore, several keyboards connected and no --device (nothing was written)\n"
    "  3  bad file: a key-map file refused (nothing was applied), or a file not readable or writable,\n"
    "     or a picture name not ending in .png, .svg or .pdf; for apply and restore, a record of\n"
    "     writes that cannot be updated (nothing was written)\n"
    "  4  no keyboard: no HID interface with the ids, or none at --device; for last and\n"
    "     apply --last, no usable record of a write of that layer to the keyboard; for\n"
    "     --history N and diff @N, no such entry or one that cannot be read; for probe,\n"
    "     --device is not the interface that takes a keyboard's reports\n"
    "  5  permission denied: this user may not write to the keyboard (install the udev rule)\n"
    "  6  the keyboard could not be opened for writing for another reason, or another Quillo\n"
    "     was writing to it and did not finish within a second (nothing was written)\n"
    "  7  the keyboard refused a report; it may hold part of the table\n"
    "  8  the output or the log could not be written, or the --simulate log not opened\n";

// Where the descriptions of the command list begin.
constexpr std::size_t HelpColumn = 24;

// The arguments are bytes and QCommandLineParser takes text: a byte that is
// not part of valid UTF-8 travels as a lone low surrogate U+DC80..U+DCFF
// (which no UTF-8 decodes to), so that a file name of any bytes comes back
// out of the parser as it was given.
QString ArgumentText(std::string_view bytes) {
    QString text;
    for (std::size_t i = 0; i < bytes.size();) {
        std::uint32_t code_point = 0;
        const std::size_t length = DecodeUtf8(bytes, i, code_point);
        if (length == 0) {
            // Only this one byte is taken, and decoding starts afresh at the next, so one bad byte
            // does not swallow the valid text after it. A byte 0xFF becomes U+DCFF; ASCII bytes
            // are valid by themselves, so nothing below U+DC80 comes from here.
            text.append(QChar(static_cast<char16_t>(0xDC00u + static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        text.append(QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(length)));
        i += length;
    }
    return text;
}

// The inverse of ArgumentText. Whatever comes out of the parser has to pass through here before it
// is used as a file name, a device or part of a message; a plain UTF-8 conversion would lose the
// bytes that travel as lone surrogates.
std::string ArgumentBytes(const QString& text) {
    std::string bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Pairs are looked for before lone surrogates, because the second half of a real character
        // can fall into the same range: U+1F480 is D83D DC80, and its DC80 must not become the raw
        // byte 0x80. The extra step of i passes over that half.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (unit >= 0xDC80u && unit <= 0xDCFFu) {
            bytes += static_cast<char>(unit - 0xDC00u);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

// Message boxes of the device link become lines on stderr.
class StreamPrompter : public Prompter {
public:
    // Keeps a reference to the stream, so the prompter must not outlive it; WriteAndTell creates
    // one for the length of a single write. The icon is dropped, as a line of text has no place
    // for it.
    explicit StreamPrompter(std::ostream& err) : m_Err(err) {}
    void ShowMessage(std::string_view text, PromptIcon) override { m_Err << "quillo: " << text << '\n'; }

private:
    std::ostream& m_Err;
};

// Filled by RunRequest after the command is known. The initial values are what a command sees when
// the option is not given, so they have to agree with the defaults stated in HelpTail.
struct CommandOptions {
    std::vector<std::string> Arguments;  // after the command
    // False for --layer std and also when no layer was given. LayerGiven tells the two apart,
    // which history, diff and apply --history need: for them no --layer means either layer, not
    // std.
    bool FnLayer = false;
    bool Last = false;      // apply --last
    // When set, 1 to 999999: RunRequest refuses 0 and anything longer than six digits. Whether the
    // history has that many entries is checked later, by HistoryEntryNumbered.
    std::optional<std::int64_t> History;  // apply, last --history N
    bool LayerGiven = false;              // --layer was given
    bool NoRecord = false;  // --no-record: write even when the record cannot be updated
    std::optional<std::string> Map;
    LayoutSize Size = StartSize;
    std::uint16_t Vendor = DefaultKeyboardIds.VendorId;
    std::uint16_t Product = DefaultKeyboardIds.ProductId;
    std::optional<std::string> Device;  // --device

    HidIds Ids() const { return {Vendor, Product}; }
};

// What a command runs with; Keyboards is null for a command that uses none.
struct CommandInput {
    // The members refer to objects of the caller, which must live until the command returns.
    // RunApply makes a second CommandInput over its own copy of the options when it writes an
    // entry of the history.
    const CommandOptions& Options;
    HidPlatform* Keyboards;
    const SheetExporter& ExportSheet;
    std::ostream& Out;
    std::ostream& Err;
};

std::string IdsText(const CommandOptions& options) {
    return FormatHex4(options.Vendor) + ":" + FormatHex4(options.Product);
}

// A write that would have to pick one of several keyboards is refused.
void TellSeveralKeyboards(const std::vector<std::string>& names, const CommandOptions& options, std::ostream& err) {
    // The text ends by saying that nothing was written, so this may only be called before the
    // first report is sent.
    err << "quillo: " << names.size() << " keyboards with the ids " << IdsText(options)
        << " are connected; name the one to write with --device:\n";
    for (const std::string& name : names) err << "  " << name << '\n';
    err << "Nothing was written.\n";
}

// Turns the outcome of a write into its exit code and the sentence for the user: success on out,
// anything else on err. It reads the link as the write left it, so it has to run after the write
// and while the session still exists. WriteAndTell has already printed the explanation for two of
// the outcomes, which are therefore silent here.
int OutcomeExit(UploadOutcome outcome, const DeviceLink& link, const SendResult& sent, const CommandOptions& options,
                std::ostream& out, std::ostream& err) {
    switch (outcome) {
    case UploadOutcome::NewMapActivated:
        out << "Wrote the " << (options.FnLayer ? "fn" : "std") << " layer into the keyboard at " << link.DevicePath
            << " (" << link.KeyboardName << ").\n";
        return ExitSuccess;
    case UploadOutcome::StandardMapRestored:
        out << "Wrote the factory standard layer into the keyboard at " << link.DevicePath << " ("
            << link.KeyboardName << ").\n";
        return ExitSuccess;
    case UploadOutcome::FnLayerRestored:  // the window's alone; said as any write of the Fn layer
        out << "Wrote the factory fn layer into the keyboard at " << link.DevicePath << " (" << link.KeyboardName
            << ").\n";
        return ExitSuccess;
    case UploadOutcome::KeyboardNotFound:
        if (options.Device) return ExitNoKeyboard;  // WriteAndTell said what is at the device
        err << "quillo: no keyboard with the ids " << IdsText(options)
            << " was found. Plug it in and try again; 'quillo list' shows what is there.\n";
        return ExitNoKeyboard;
    case UploadOutcome::SeveralKeyboards:
        TellSeveralKeyboards(link.KeyboardNames, options, err);
        return ExitUsage;
    case UploadOutcome::AccessDenied:
        err << "quillo: permission denied: this user may not write to the keyboard at " << link.DevicePath << ".\n"
            << UdevFix;
        return ExitPermission;
    case UploadOutcome::WriteOpenFailed:
        err << "quillo: the keyboard at " << link.DevicePath
            << " could not be opened for writing: " << link.WriteOpenError.Text
            << ".\nClose other programs that use it, replug it and try again. Nothing was written.\n";
        return ExitOpenFailed;
    case UploadOutcome::WriteFailed:
        // FirstFailedChunk counts from 0, so a failure of chunk 0 is told as "report 1 of 3". The
        // 3 is written out in this text, while RunReports counts to ChunkCount; the two have to
        // agree.
        err << "quillo: the keyboard at " << link.DevicePath << " refused report " << sent.FirstFailedChunk + 1
            << " of 3 (" << sent.FirstError.Text << "); " << sent.FailedWrites
            << " of 3 reports failed and it may hold part of the table.\n"
               "Check the connection and run the command again.\n";
        return ExitReportRefused;
    case UploadOutcome::Busy:
        err << "quillo: another Quillo is writing to the keyboard at " << link.DevicePath
            << " and did not finish within a second. Nothing was written; run the command again when it is done.\n";
        return ExitOpenFailed;  // like a busy node: nothing was written, try again
    case UploadOutcome::RecordNotMarked:
        // WriteAndTell says why; the record is a file that cannot be written.
        return ExitBadFile;
    }
    // Reached only by a value that is none of the cases above, since each of them returns. The
    // switch has no default label, so a compiler that warns about unhandled enumerators can point
    // here when an outcome is added.
    return ExitReportRefused;
}

// A fresh page's editor after the key-map file; nothing (told on err) when
// the file is refused.
std::optional<RemapEditor> EditorAfterMap(const std::optional<std::string>& map_path, std::ostream& err) {
    // The file is applied on top of a fresh page, so without a path the result is the unedited
    // page. On an error the editor is dropped together with whatever was loaded so far, and no
    // half-applied map reaches a caller.
    RemapEditor editor(PageRemapKeys());
    if (map_path) {
        if (std::optional<KeyMapError> error = LoadKeyMapFile(*map_path, editor)) {
            err << "quillo: " << error->Message() << "\nNothing was applied; correct the file and try again.\n";
            return std::nullopt;
        }
    }
    return editor;
}

std::optional<KeyCodeTable> TableAfterMap(const std::optional<std::string>& map_path, bool fn_layer,
                                          std::ostream& err) {
    const std::optional<RemapEditor> editor = EditorAfterMap(map_path, err);
    if (!editor) return std::nullopt;
    // Both tables belong to the same editor after the same file; the layer only selects which one
    // is returned.
    return fn_layer ? editor->FnTable() : editor->StdTable();
}

std::string_view LayerWord(bool fn_layer) { return fn_layer ? "fn" : "std"; }

// What --device names that holds no keyboard with the ids, said on err.
void TellNoKeyboardAtDevice(HidPlatform& platform, HidIds ids, const std::string& device,
                            const std::vector<std::string>& keyboards, std::ostream& err) {
    // Writes one sentence in two halves: first what is at the device, left without a full stop,
    // then what is connected. With a path, three cases are told apart: a HID device with other
    // ids, a file that is no HID device, and a path that cannot be looked up.
    const std::string ids_text = FormatHex4(ids.VendorId) + ":" + FormatHex4(ids.ProductId);
    err << "quillo: ";
    if (device.starts_with('/')) {
        // The caller's ids are not used for this search, because the node may well belong to a
        // different HID device. If it does, its real ids are named, which shows the user that
        // --vid and --pid or the node is wrong.
        const HidResult<std::vector<HidInterface>> every = platform.Enumerate({0, 0});
        const auto there = std::find_if(every.Value.begin(), every.Value.end(),
                                        [&device](const HidInterface& interface) { return interface.Path == device; });
        // The word struct is needed here: stat is also the name of the function called below, and
        // that name hides the type.
        struct stat node {};
        if (there != every.Value.end()) {
            err << PathForMessage(device) << " is the HID device " << FormatHex4(there->Ids.VendorId) << ':'
                << FormatHex4(there->Ids.ProductId) << ", not a keyboard with the ids " << ids_text;
        } else if (stat(device.c_str(), &node) == 0) {
            err << PathForMessage(device) << " is no HID device node";
        } else {
            // errno is the one left by the failed stat call in the condition above, for example
            // that the file does not exist.
            err << PathForMessage(device) << ": " << std::strerror(errno);
        }
    } else {
        err << "no keyboard with the ids " << ids_text << " is plugged in at " << QuoteForMessage(device);
    }
    // Completes the sentence begun above. The names listed are the ones --device accepts, so the
    // user can copy one from here.
    if (keyboards.empty()) {
        err << ", and none is connected.\n";
    } else {
        err << ". Connected:\n";
        for (const std::string& name : keyboards) err << "  " << name << '\n';
    }
}

// The keyboards with the options' ids as they are plugged in now.
std::vector<KeyboardDevice> ConnectedKeyboards(const std::vector<HidInterface>& listed, const CommandOptions& options) {
    // RunList reaches the interfaces through pointers held by the groups, so callers keep the list
    // itself in a local variable for as long as they use the result.
    return GroupKeyboards(MatchingInterfaces(listed, options.Vendor, options.Product));
}

std::vector<std::string> NamesOf(const std::vector<KeyboardDevice>& keyboards) {
    std::vector<std::string> names;
    for (const KeyboardDevice& keyboard : keyboards) names.push_back(KeyboardName(keyboard));
    return names;
}

// Whose record a reading command reads (RecordKeyOf): the keyboard --device
// names, or the first one connected (said on err when there are several), or
// one recorded while none is connected. Nothing (told on err) when --device
// names no keyboard (exit ExitNoKeyboard), or when writes is set, several
// are connected and --device names none (exit ExitUsage).
std::optional<LastWrittenKey> RecordKeyNow(const CommandInput& input, const LastWrittenStore& store, bool writes,
                                           int& exit) {
    // Chooses the keyboard in three steps: list what is connected, turn --device into the
    // keyboard's name, then let RecordKeyOf find the matching record. The parameter exit is
    // written only when nothing is returned; on success the caller's value stays as it was.
    const CommandOptions& options = input.Options;
    const HidResult<std::vector<HidInterface>> listed =
        ListMatchingInterfaces(*input.Keyboards, options.Vendor, options.Product);
    const std::vector<KeyboardDevice> keyboards = ConnectedKeyboards(listed.Value, options);
    const std::vector<std::string> names = NamesOf(keyboards);
    std::string wanted;
    if (options.Device) {
        const KeyboardDevice* keyboard = FindKeyboardNamed(keyboards, *options.Device);
        // A place may name a keyboard that is not plugged in now.
        wanted = keyboard != nullptr ? KeyboardName(*keyboard) : *options.Device;
    } else if (keyboards.size() > 1 && writes) {
        // A writing command must not guess, so two keyboards without --device end here with a
        // usage error. A reading command does no harm by guessing and goes on below with the first
        // one.
        TellSeveralKeyboards(names, options, input.Err);
        exit = ExitUsage;
        return std::nullopt;
    } else if (keyboards.size() > 1) {
        // Only a note: the command continues. names has the same order as keyboards, and there are
        // at least two of them here, so front() exists and is the first keyboard.
        input.Err << "quillo: " << keyboards.size() << " keyboards with the ids " << IdsText(options)
                  << " are connected; this is the record of the first, " << names.front()
                  << " (name another with --device).\n";
    }
    // A keyboard found at a node has had its name put into wanted. If a path such as /dev/hidraw3
    // is still unchanged here, it is given up without asking the store. A port path goes on to
    // RecordKeyOf even if nothing is plugged in there, since a record may exist under that name.
    const std::optional<LastWrittenKey> key =
        options.Device && options.Device->starts_with('/') && wanted == *options.Device
            ? std::nullopt
            : RecordKeyOf(store, {options.Vendor, options.Product, options.FnLayer}, names, wanted);
    // The branch reads *options.Device, so it relies on a key being found whenever --device was
    // not given. Whoever changes RecordKeyOf has to keep that, or handle the case here.
    if (!key) {
        TellNoKeyboardAtDevice(*input.Keyboards, options.Ids(), *options.Device, names, input.Err);
        exit = ExitNoKeyboard;
        return std::nullopt;
    }
    // Said only if the user did not name the keyboard and it is not there to be seen, since the
    // record shown is then one the program picked. With --device the user already knows whose
    // record it is.
    if (keyboards.empty() && !key->Keyboard.empty() && !options.Device && !writes) {
        input.Err << "quillo: no keyboard with the ids " << IdsText(options)
                  << " is connected; this is the record of " << key->Keyboard << ".\n";
    }
    return key;
}

// The usable record of key; nothing (told on err) when there is none or it
// was ignored.
std::optional<LastWrittenRecord> FindLastWritten(const LastWrittenStore& store, const LastWrittenKey& key,
                                                 const CommandOptions& options, std::ostream& err) {
    // Not const, so that the record with its map text can be moved out instead of copied. The two
    // other states print their reason and fall through to the empty result at the end.
    LastWrittenLookup lookup = store.Read(key);
    switch (lookup.State) {
    case LastWrittenLookup::Kind::Found: return std::move(lookup.Record);
    case LastWrittenLookup::Kind::Ignored:
        // An unfinished record has two explanations. While the write lock is held, another write
        // is probably still going on and waiting will settle it; otherwise the record is reported
        // as ignored, with the reason the store gave.
        if (lookup.Unfinished && WriteLock::HeldNow()) {
            err << "quillo: a write to the keyboard is under way, so the record of the last write is not "
                   "settled yet; run the command again when it is done.\n";
            break;
        }
        err << "quillo: the record of the last write was ignored: " << lookup.Reason << '\n';
        break;
    case LastWrittenLookup::Kind::None:
        err << "quillo: no write of the " << LayerWord(options.FnLayer) << " layer to "
            << (key.Keyboard.empty() ? IdsText(options) : "the keyboard " + key.Keyboard)
            << " is recorded on this computer";
        // The folder is optional, so it is named only when the store has one.
        if (store.Folder()) err << " (in " << *store.Folder() << ")";
        err << ".\n";
        break;
    }
    return std::nullopt;
}

// A write through the one write path; a record that cannot be kept is said
// on err and changes no exit code.
int WriteAndTell(const CommandInput& input, const std::function<WriteResult(DeviceContext&, WriteRecordPlace)>& write,
                 std::string size) {
    // Runs one write from start to end: opens the record store, starts a session without a window,
    // lets the callback do the write, then explains the result. The callback decides what is
    // written; which keyboard, which record and which exit code are settled here, the same way for
    // apply and restore.
    const CommandOptions& options = input.Options;
    LastWrittenStore store = LastWrittenStore::FromEnvironment();
    StreamPrompter prompt(input.Err);
    HeadlessSession session(*input.Keyboards, prompt, options.Ids());
    // Set before the callback runs, because the callback starts the write. The callbacks of
    // RunApply may still replace it with the keyboard that a record belongs to.
    session.Context().Link.Wanted = options.Device.value_or("");
    // The record place holds a pointer to the local store, so the callback may use it only during
    // the call. It receives the place by value and can fill in the file name before passing it on.
    const WriteResult result =
        write(session.Context(), WriteRecordPlace{&store, std::move(size), options.NoRecord});
    // This has to be told here, where the platform can still be asked what is at the device.
    // OutcomeExit then returns its code for the same case without a second message.
    if (result.Outcome == UploadOutcome::KeyboardNotFound && options.Device) {
        TellNoKeyboardAtDevice(*input.Keyboards, options.Ids(), *options.Device, session.Link().KeyboardNames, input.Err);
    }
    // Two different problems with the record. Here it could not be marked beforehand, so the
    // keyboard was left alone and the exit code says so. In the branch below, the outcome is
    // another one and the record problem is only a warning, while the exit code still follows the
    // outcome of the write.
    if (result.Outcome == UploadOutcome::RecordNotMarked) {
        input.Err << "quillo: the record of writes cannot be updated: " << result.RecordProblem.value_or("")
                  << "\nNothing was written: left as it is, the record would still name the map before this "
                     "write.\nCorrect that and run the command again, or add --no-record to write without updating "
                     "the record.\n";
    } else if (result.RecordProblem) {
        input.Err << "quillo: the record of this write could not be kept: " << *result.RecordProblem << '\n';
    }
    return OutcomeExit(result.Outcome, session.Link(), result.Sent, options, input.Out, input.Err);
}

// The history of the keyboard a reading (or, with writes, a writing)
// command speaks of, and the key it was read with; nothing (told on err,
// exit set) when no keyboard is named.
struct HistoryOf {
    LastWrittenKey Key;
    WriteHistory History;
};

std::optional<HistoryOf> ReadHistoryNow(const CommandInput& input, const LastWrittenStore& store, bool writes,
                                        int& exit) {
    // A failure inside RecordKeyNow has already been explained and has set exit, so this only
    // passes the empty result on to the caller.
    const std::optional<LastWrittenKey> key = RecordKeyNow(input, store, writes, exit);
    if (!key) return std::nullopt;
    HistoryOf found{*key, store.History(*key)};
    // Entries that cannot be used do not make the command fail; each gets a line with its reason,
    // and the advice below is printed once after all of them.
    for (const std::string& reason : found.History.Ignored) {
        input.Err << "quillo: an entry of the history was left out: " << reason << '\n';
    }
    if (!found.History.Ignored.empty()) {
        input.Err << "The other entries are read as usual; remove the files named (or mend the folder) to have no "
                     "such line.\n";
    }
    return found;
}

std::string KeyboardWords(const LastWrittenKey& key, const CommandOptions& options) {
    // A key without a keyboard name covers only the ids, so the ids are what can be shown to the
    // user.
    return key.Keyboard.empty() ? IdsText(options) : "the keyboard " + key.Keyboard;
}

// Entry number (1 the newest, as quillo history numbers them) of history,
// read whole; nothing (told on err) when there is no such entry or it
// cannot be read.
std::optional<HistoryRecord> HistoryEntryNumbered(const LastWrittenStore& store, const HistoryOf& found,
                                                  std::int64_t number, const CommandOptions& options,
                                                  std::ostream& err) {
    const std::vector<HistoryEntry>& entries = found.History.Entries;
    // The test for less than 1 comes first, so the conversion to an unsigned type never sees a
    // negative number. With three entries, number 3 reads index 2, and number 4 is refused with
    // the count in the message.
    if (number < 1 || static_cast<std::size_t>(number) > entries.size()) {
        err << "quillo: there is no entry " << number << " in the history of writes to "
            << KeyboardWords(found.Key, options) << " (it holds " << entries.size()
            << (entries.size() == 1 ? " entry" : " entries") << "; quillo history lists them).\n";
        return std::nullopt;
    }
    std::string reason;
    // The list holds only the facts about a write; its map and table are read here, for the one
    // entry that is wanted. This can still fail although the entry is listed, and reason then says
    // why.
    std::optional<HistoryRecord> record =
        store.ReadEntry(found.Key, entries[static_cast<std::size_t>(number - 1)], reason);
    if (!record) err << "quillo: entry " << number << " of the history cannot be read: " << reason << '\n';
    return record;
}

// Shared by the lines of history and by last --history, so that both describe the same write in
// the same words. The page size is added only for writes from the window; the file name only when
// one was recorded.
std::string SourceWords(const HistoryEntry& entry) {
    std::string words(WriteSourceName(entry.Source));
    if (!entry.File.empty()) words += " " + QuoteForMessage(entry.File, 60);
    if (entry.Source == WriteSource::Window && !entry.Size.empty()) words += " (" + entry.Size + " page)";
    return words;
}

int RunHistory(const CommandInput& input) {
    const CommandOptions& options = input.Options;
    // RecordKeyNow sets exit for each failure it reports, so this value is only a fallback.
    int exit = ExitNoKeyboard;
    const LastWrittenStore store = LastWrittenStore::FromEnvironment();
    const std::optional<HistoryOf> found = ReadHistoryNow(input, store, false, exit);
    if (!found) return exit;
    const std::vector<HistoryEntry>& entries = found->History.Entries;
    std::size_t shown = 0;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const HistoryEntry& entry = entries[index];
        // The filter skips the line but not the number, which is always the position in the whole
        // history. With layers std, fn, std, --layer fn prints one line numbered 2, and that 2
        // works for --history 2 and @2.
        if (options.LayerGiven && entry.FnLayer != options.FnLayer) continue;
        ++shown;
        char number[24];
        // Padded to three places so that the columns line up. The buffer has room for a 64-bit
        // number, which takes at most 20 digits and the terminator.
        std::snprintf(number, sizeof number, "%3zu", index + 1);
        input.Out << number << "  " << FormatLocalMinute(entry.WrittenAt) << "  " << LayerWord(entry.FnLayer) << "  "
                  << WriteOutcomeName(entry.Outcome) << "  " << SourceWords(entry) << "  " << entry.ChangedKeys
                  << (entry.ChangedKeys == 1 ? " key" : " keys") << " changed\n";
    }
    // An empty history is an answer and not a failure: the explanation goes to err, out stays
    // empty and the command still succeeds.
    if (shown == 0) {
        input.Err << "quillo: no write ";
        if (options.LayerGiven) input.Err << "of the " << LayerWord(options.FnLayer) << " layer ";
        input.Err << "to " << KeyboardWords(found->Key, options) << " is recorded on this computer";
        if (store.Folder()) input.Err << " (in " << *store.Folder() << ")";
        input.Err << ".\n";
    }
    return ExitSuccess;
}

// One side of quillo diff: the tables of the layers it holds.
struct DiffSide {
    // An empty member means that the operand does not hold that layer. A key-map file and factory
    // hold both, an entry of the history holds exactly one; RunDiff compares only layers present
    // on both sides.
    std::optional<KeyCodeTable> Std;
    std::optional<KeyCodeTable> Fn;
};

std::optional<DiffSide> DiffSideOf(const CommandInput& input, const std::string& operand,
                                   std::optional<HistoryOf>& history, const LastWrittenStore& store, int& exit) {
    // The word factory and a leading @ are tested before file names, so a file with such a name
    // has to be given with a folder, as in ./factory.
    if (operand == "factory") return DiffSide{FactoryStdTable, FactoryFnTable};
    if (operand.starts_with('@')) {
        const std::string digits = operand.substr(1);
        // Digits only, so no sign or space gets through, and at most six of them, so std::stoll
        // below cannot overflow and throw. "@0" passes this test and is refused by
        // HistoryEntryNumbered, whose entries start at 1.
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) {
            exit = UsageError(input.Err, "diff: " + QuoteForMessage(operand) +
                                             " is no entry of the history; give @ and its number, e.g. @1");
            return std::nullopt;
        }
        // The history is read for the first @ operand and kept in the caller's variable for the
        // second. In "diff @2 @1" both numbers therefore refer to the same list, even if another
        // write is recorded in between, and warnings about ignored entries are printed once.
        if (!history) {
            history = ReadHistoryNow(input, store, false, exit);
            if (!history) return std::nullopt;
        }
        const std::optional<HistoryRecord> record =
            HistoryEntryNumbered(store, *history, std::stoll(digits), input.Options, input.Err);
        if (!record) {
            exit = ExitNoKeyboard;
            return std::nullopt;
        }
        // Only the layer the entry was written to is filled in; the other one stays empty and is
        // left out of the comparison.
        DiffSide side;
        (record->Entry.FnLayer ? side.Fn : side.Std) = record->Table;
        return side;
    }
    RemapEditor editor(PageRemapKeys());
    // Neither factory nor an entry, so the operand is a file name. The file is applied to a fresh
    // page, so a layer it does not change compares as that page's own.
    if (std::optional<KeyMapError> error = LoadKeyMapFile(operand, editor)) {
        input.Err << "quillo: " << error->Message() << "\nNothing was compared; correct the file and try again.\n";
        exit = ExitBadFile;
        return std::nullopt;
    }
    return DiffSide{editor.StdTable(), editor.FnTable()};
}

int RunDiff(const CommandInput& input) {
    const CommandOptions& options = input.Options;
    const LastWrittenStore store = LastWrittenStore::FromEnvironment();
    std::optional<HistoryOf> history;
    int exit = ExitUsage;
    // The operands are handled in the order given and the first failure ends the command, with the
    // exit code that DiffSideOf stored. The second operand is not read then.
    const std::optional<DiffSide> from = DiffSideOf(input, options.Arguments[0], history, store, exit);
    if (!from) return exit;
    const std::optional<DiffSide> to = DiffSideOf(input, options.Arguments[1], history, store, exit);
    if (!to) return exit;
    std::vector<bool> layers;
    // Collects the layers to compare, std before fn. Comparing factory with an entry of the fn
    // layer leaves only fn; adding --layer std to that leaves nothing and ends in the usage error
    // below.
    for (const bool fn : {false, true}) {
        if (options.LayerGiven && fn != options.FnLayer) continue;
        const bool both = fn ? from->Fn && to->Fn : from->Std && to->Std;
        if (both) layers.push_back(fn);
    }
    if (layers.empty()) {
        return UsageError(input.Err, "diff: " + QuoteForMessage(options.Arguments[0]) + " and " +
                                         QuoteForMessage(options.Arguments[1]) +
                                         " hold no layer in common (an entry of the history holds one layer)");
    }
    bool differ = false;
    for (const bool fn : layers) {
        // The tables are dereferenced without a test because layers contains only those that both
        // sides hold.
        const std::vector<std::string> lines =
            ChangedKeyLines(*(fn ? from->Fn : from->Std), *(fn ? to->Fn : to->Std), fn);
        if (lines.empty()) continue;
        differ = true;
        // The heading is needed only when two layers were compared; with one, the lines stand
        // alone.
        if (layers.size() > 1) input.Out << LayerWord(fn) << " layer:\n";
        for (const std::string& line : lines) input.Out << line << '\n';
    }
    return differ ? ExitDiffer : ExitSuccess;
}

int RunReports(const CommandInput& input) {
    const std::optional<KeyCodeTable> table = TableAfterMap(input.Options.Map, input.Options.FnLayer, input.Err);
    if (!table) return ExitBadFile;
    for (int chunk = 0; chunk < ChunkCount; ++chunk) {
        // Needs no keyboard, so input.Keyboards is null in this command and must not be touched.
        // The 130 digits a line that the help promises are 65 bytes, two digits each.
        const RemapReport report = BuildRemapReport(*table, chunk);
        input.Out << LowerHex(report) << '\n';
    }
    return ExitSuccess;
}

int RunList(const CommandInput& input) {
    HidPlatform& platform = *input.Keyboards;
    const CommandOptions& options = input.Options;
    std::ostream& out = input.Out;
    std::ostream& err = input.Err;
    const HidResult<std::vector<HidInterface>> listed =
        ListMatchingInterfaces(platform, options.Vendor, options.Product);
    // A listing that failed is told apart from one that found nothing, since the remedy differs: a
    // driver to check here, a keyboard to plug in below. Both end with the same exit code.
    if (!listed.Ok()) {
        err << "quillo: the HID devices could not be listed: " << listed.Error.Text
            << ".\nCheck that the hidraw driver is loaded and try again.\n";
        return ExitNoKeyboard;
    }
    std::vector<KeyboardDevice> keyboards = ConnectedKeyboards(listed.Value, options);
    if (options.Device) {
        const KeyboardDevice* named = FindKeyboardNamed(keyboards, *options.Device);
        if (named == nullptr) {
            TellNoKeyboardAtDevice(platform, options.Ids(), *options.Device, NamesOf(keyboards), err);
            return ExitNoKeyboard;
        }
        // The element is copied into the braced list before the vector is replaced, so named may
        // point into that same vector. It must not be used after this line.
        keyboards = {*named};
    }
    if (keyboards.empty()) {
        err << "quillo: no HID interface with the ids " << IdsText(options)
            << " was found. Plug the keyboard in, or give other ids with --vid and --pid.\n";
        return ExitNoKeyboard;
    }
    // One block per keyboard: its name (what --device takes), then each of
    // its interfaces.
    bool permission_missing = false;
    for (const KeyboardDevice& keyboard : keyboards) {
        // A blank line separates the blocks, so the first has none. The test compares addresses,
        // which works only while the loop variable is a reference and not a copy.
        if (&keyboard != &keyboards.front()) out << '\n';
        out << "keyboard " << KeyboardName(keyboard) << '\n';
        for (std::size_t index = 0; index < keyboard.Interfaces.size(); ++index) {
            const HidInterface& interface = *keyboard.Interfaces[index];
            out << "  " << interface.Path << "  usage page ";
            if (interface.UsagePage) {
                char text[8];
                // A HID usage page has 16 bits, so the text is "0x", four digits and the
                // terminator, 7 of the 8 characters.
                std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(*interface.UsagePage));
                out << text;
            } else {
                out << "unknown";
            }
            // The status line reads the same probe the same way.
            const HidError access = platform.ProbeWriteAccess(interface.Path);
            // Only asks whether the node could be written; no report is sent by this command.
            const KeyboardState state = AccessState(access);
            if (state == KeyboardState::Writable) {
                out << "  writable";
            } else {
                out << "  not writable: " << access.Text;
                // Remembered for the end, where the udev instructions are printed once however
                // many interfaces lack permission. Other reasons for not being writable do not set
                // it, as the rule would not cure them.
                if (state == KeyboardState::NoPermission) permission_missing = true;
            }
            if (keyboard.Target.Index == index) out << "  takes the reports (" << ReportTargetReason(keyboard.Target) << ')';
            out << '\n';
        }
    }
    if (permission_missing) out << "\nTo let this user write to the keyboard:\n" << UdevFix;
    return ExitSuccess;
}

int RunApply(const CommandInput& input) {
    // The table can come from three places: an entry of the history, the last record, or a file.
    // The first branch returns on its own because it writes a stored table; the other two fill
    // editor and meet at the write at the end.
    const CommandOptions& options = input.Options;
    std::optional<RemapEditor> editor;
    std::string size;
    std::string file;
    std::optional<std::string> device = options.Device;
    if (options.History) {
        int exit = ExitNoKeyboard;
        const LastWrittenStore store = LastWrittenStore::FromEnvironment();
        // Asked as a writing command, so that several connected keyboards without --device are
        // refused here instead of the first one being taken.
        const std::optional<HistoryOf> found = ReadHistoryNow(input, store, true, exit);
        if (!found) return exit;
        const std::optional<HistoryRecord> entry =
            HistoryEntryNumbered(store, *found, *options.History, options, input.Err);
        if (!entry) return ExitNoKeyboard;
        // An entry holds one layer, which cannot be written as the other. Without --layer the
        // entry's own layer is used; a --layer that contradicts it is refused rather than ignored.
        if (options.LayerGiven && options.FnLayer != entry->Entry.FnLayer) {
            return UsageError(input.Err, "apply: entry " + std::to_string(*options.History) + " is a write of the " +
                                             std::string(LayerWord(entry->Entry.FnLayer)) + " layer, not of the " +
                                             std::string(LayerWord(options.FnLayer)) + " layer");
        }
        // The entry's keyboard, its layer and exactly its table.
        CommandOptions entry_options = options;
        // Changed in a copy because OutcomeExit names the layer and the device from the options:
        // with the originals, writing an fn entry would be announced as std. The copy has to stay
        // alive until WriteAndTell returns, as entry_input refers to it.
        entry_options.FnLayer = entry->Entry.FnLayer;
        // Ties the write to the keyboard whose history was read, in case another one is plugged in
        // between reading and writing.
        if (!found->Key.Keyboard.empty()) entry_options.Device = found->Key.Keyboard;
        const CommandInput entry_input{entry_options, input.Keyboards, input.ExportSheet, input.Out, input.Err};
        return WriteAndTell(
            entry_input,
            [&](DeviceContext& context, WriteRecordPlace record) {
                if (entry_options.Device) context.Link.Wanted = *entry_options.Device;
                record.File = entry->Entry.File;
                return WriteToKeyboard(context, HistoryWrite(*entry), record);
            },
            entry->Entry.Size);
    }
    if (options.Last) {
        int exit = ExitNoKeyboard;
        const LastWrittenStore store = LastWrittenStore::FromEnvironment();
        const std::optional<LastWrittenKey> key = RecordKeyNow(input, store, true, exit);
        if (!key) return exit;
        const std::optional<LastWrittenRecord> record = FindLastWritten(store, *key, options, input.Err);
        if (!record) return ExitNoKeyboard;
        // The record's keyboard is the one written, even should others come meanwhile.
        if (!key->Keyboard.empty()) device = key->Keyboard;
        // The recorded map goes onto a fresh page just as a file would, so the write below needs
        // only the editor and does not care where it came from.
        editor.emplace(PageRemapKeys());
        // Read checked that the map loads whole.
        if (std::optional<KeyMapError> error = ApplyKeyMap(record->Map, record->MapPath, *editor)) {
            input.Err << "quillo: " << error->Message() << "\nNothing was applied.\n";
            return ExitBadFile;
        }
        size = record->Size;  // the same map, from the same page
    } else {
        // RunRequest makes sure of exactly one argument when neither --last nor --history is
        // given, so front() exists.
        editor = EditorAfterMap(options.Arguments.front(), input.Err);
        if (!editor) return ExitBadFile;
        // The record gets the bare file name without its folder. After --last it stays empty,
        // because no file was named on the command line.
        file = std::filesystem::path(options.Arguments.front()).filename().string();
    }
    // editor has a value on both paths that reach this point. The lambda captures local variables
    // by reference, which holds because WriteAndTell calls it before it returns.
    return WriteAndTell(
        input,
        [&](DeviceContext& context, WriteRecordPlace record) {
            if (device) context.Link.Wanted = *device;
            record.File = file;
            return WriteToKeyboard(context, LayerWrite(*editor, options.FnLayer ? Layer::Fn : Layer::Std), record);
        },
        size);
}

int RunRestore(const CommandInput& input) {
    // Restores the standard layer only; restore accepts no --layer, so there is nothing to choose.
    // As no page is involved, the record gets no size.
    return WriteAndTell(
        input,
        [](DeviceContext& context, WriteRecordPlace record) {
            return WriteToKeyboard(context, FactoryRestore(Layer::Std, {}), record);
        },
        "");
}

int RunLast(const CommandInput& input) {
    const CommandOptions& options = input.Options;
    int exit = ExitNoKeyboard;
    const LastWrittenStore store = LastWrittenStore::FromEnvironment();
    if (options.History) {
        const std::optional<HistoryOf> found = ReadHistoryNow(input, store, false, exit);
        if (!found) return exit;
        const std::optional<HistoryRecord> entry =
            HistoryEntryNumbered(store, *found, *options.History, options, input.Err);
        if (!entry) return ExitNoKeyboard;
        // Only the map text goes to out and the description goes to err, so that "quillo last
        // --history 3 > FILE" gives a file that apply can read again.
        input.Out << entry->MapText;
        input.Err << "Entry " << *options.History << " of the history of " << KeyboardWords(found->Key, options) << ": "
                  << LayerWord(entry->Entry.FnLayer) << " layer, " << FormatLocalMinute(entry->Entry.WrittenAt)
                  << " (local time), " << WriteOutcomeName(entry->Entry.Outcome) << ", " << SourceWords(entry->Entry)
                  << ", " << entry->MapText.size() << " bytes (" << PathForMessage(entry->Entry.MapPath) << ").\n";
        return ExitSuccess;
    }
    const std::optional<LastWrittenKey> key = RecordKeyNow(input, store, false, exit);
    if (!key) return exit;
    const std::optional<LastWrittenRecord> record = FindLastWritten(store, *key, options, input.Err);
    if (!record) return ExitNoKeyboard;
    // The same division as above: the text of the map on out, everything about it on err.
    input.Out << record->MapText;
    input.Err << "Last written to " << (key->Keyboard.empty() ? IdsText(options) : key->Keyboard) << ", "
              << LayerWord(options.FnLayer)
              << " layer: " << FormatLocalMinute(record->WrittenAt) << " (local time), ";
    if (record->Size.empty()) {
        input.Err << "by the command line";
    } else {
        input.Err << "from the " << record->Size << " page";
    }
    input.Err << ", " << record->MapText.size() << " bytes (" << PathForMessage(record->MapPath) << ").\n";
    // The record still holds the last complete write, but a later one stopped partway, so the
    // keyboard itself may differ from the map just printed. The exit code stays success.
    if (record->Uncertain) {
        input.Err << "A later write of this layer failed partway: the keyboard may hold part of a table.\n";
    }
    return ExitSuccess;
}


// For udev: whether the node is the interface of a keyboard with the ids
// that takes its reports, so that a keyboard of several interfaces is
// written once per plug. Never writes, and says nothing on success.
int RunProbe(const CommandInput& input) {
    const CommandOptions& options = input.Options;
    // Only a node will do, because a port path names the whole keyboard and the question is about
    // a single interface of it.
    if (!options.Device || !options.Device->starts_with('/')) {
        return UsageError(input.Err, "probe needs --device with a hidraw node, e.g. /dev/hidraw3");
    }
    const HidResult<std::vector<HidInterface>> listed =
        ListMatchingInterfaces(*input.Keyboards, options.Vendor, options.Product);
    const std::vector<KeyboardDevice> keyboards = ConnectedKeyboards(listed.Value, options);
    const KeyboardDevice* keyboard = FindKeyboardNamed(keyboards, *options.Device);
    if (keyboard == nullptr) {
        TellNoKeyboardAtDevice(*input.Keyboards, options.Ids(), *options.Device, NamesOf(keyboards), input.Err);
        return ExitNoKeyboard;
    }
    // The keyboard was found by any one of its nodes; now its report interface decides. If a
    // keyboard has hidraw3 and hidraw4 and takes reports on hidraw4, probing hidraw4 succeeds and
    // probing hidraw3 fails with the message below.
    const HidInterface& target = keyboard->ReportInterface();
    if (target.Path == *options.Device) return ExitSuccess;
    input.Err << "quillo: " << PathForMessage(*options.Device) << " is another interface of the keyboard "
              << KeyboardName(*keyboard) << "; its reports go to " << PathForMessage(target.Path) << ".\n";
    return ExitNoKeyboard;
}

// The positions the map changes that the size does not show, by their
// labels in a file; its picture leaves them out.
std::vector<std::string> HiddenChangedKeys(const RemapEditor& editor, LayoutSize size) {
    // A key counts as changed when it differs from the same position on a fresh page, whatever the
    // file said; a line that sets a key to its factory meaning therefore causes no warning.
    const RemapEditor factory(PageRemapKeys());
    std::vector<std::string> keys;
    for (int i = 0; i < RemapKeyCount; ++i) {
        if (!LayoutOf(size).IsKeyShown(i) && editor.LowerKey(i) != factory.LowerKey(i))
            keys.push_back(KeyMapLabel(editor.KeyDefs(), i));
    }
    return keys;
}

// The warning for those keys, with the sizes that show them all.
void WarnOfHiddenChanges(const RemapEditor& editor, LayoutSize size, std::ostream& err) {
    const std::vector<std::string> keys = HiddenChangedKeys(editor, size);
    if (keys.empty()) return;
    std::string listed;
    for (const std::string& key : keys) listed += (listed.empty() ? "" : ", ") + key;
    std::vector<std::string_view> showing;
    // Each size is tried with the same test that produced the warning, so a size is suggested only
    // if it shows all the changed keys. The current size cannot appear, since it hides at least
    // one. The list may end up empty, and then no suggestion is printed.
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        if (HiddenChangedKeys(editor, info.Size).empty()) showing.push_back(info.Caption);
    }
    err << "quillo: warning: " << SizeCaption(size) << " does not show " << (keys.size() == 1 ? "a key" : "keys")
        << " the map changes, so the picture leaves out " << listed;
    if (!showing.empty()) {
        err << "; give --size " << showing.front();
        // Starts at 1 because the first size is already printed. Three sizes A, B and C come out
        // as "A, B or C", two as "A or B".
        for (std::size_t i = 1; i < showing.size(); ++i) err << (i + 1 == showing.size() ? " or " : ", ") << showing[i];
        err << " for a picture with " << (keys.size() == 1 ? "it" : "them");
    }
    err << ".\n";
}

int RunExport(const CommandInput& input) {
    const CommandOptions& options = input.Options;
    const std::string& output = options.Arguments.front();
    // The ending decides the format, so it is checked first; a wrong name is refused before the
    // map is read.
    if (!SheetFormatOfPath(output)) {
        input.Err << "quillo: " << PathForMessage(output) << ": " << UnknownSheetFormatReason()
                  << ". Nothing was written.\n";
        return ExitBadFile;
    }
    RemapEditor editor(PageRemapKeys());
    std::optional<std::string> file_name;
    if (options.Map) {
        if (std::optional<KeyMapError> error = LoadKeyMapFile(*options.Map, editor)) {
            input.Err << "quillo: " << error->Message() << "\nNothing was exported; correct the file and try again.\n";
            return ExitBadFile;
        }
        file_name = std::filesystem::path(*options.Map).filename().string();
        // Only a warning; the picture is still drawn without those keys.
        WarnOfHiddenChanges(editor, options.Size, input.Err);
    }
    // The exporter is handed in by the caller and may be an empty function, which must not be
    // called. The other commands do not depend on it.
    if (!input.ExportSheet) {
        input.Err << "quillo: this program was built without the picture renderer; nothing was written.\n";
        return ExitNoDisplay;
    }
    // The exporter reports its own failures on err, and what it returns becomes the exit code of
    // the command.
    return input.ExportSheet({output, options.Size, editor, SheetMapLabel(editor, file_name)}, input.Err);
}

// The commands: dispatch and the command list of --help both follow this table.
struct Command {
    std::string_view Name;
    // Only text for the help and for messages: "A B" is one string that stands for two arguments,
    // and ArgumentCount has to say so.
    std::string_view Argument;              // the one argument it takes, or none
    std::string_view InsteadOfArgument;     // a flag option that takes the argument's place, or none
    // Long names without dashes, spelled as in the parser. RunRequest refuses any option not in
    // this list, so an option added to the parser works for a command only once it is entered
    // here.
    std::vector<std::string_view> Options;  // besides --simulate, --help and --version
    std::string_view Help;                  // broken into lines as --help shows it
    bool UsesKeyboards;                     // the system's or the simulated ones
    // Called with checked options. Keyboards in the input is null if UsesKeyboards is false, so
    // that flag has to be true for a function that dereferences it.
    int (*Run)(const CommandInput& input);
    // Last and with a default, so that a row names it only when it takes more than one argument;
    // at present only diff does.
    std::size_t ArgumentCount = 1;  // how many arguments Argument names
};

const std::vector<Command>& Commands() {
    // Built at the first call and kept until the program ends, so pointers to its elements, like
    // the one RunRequest holds, stay valid. The order of the rows is the order in --help.
    static const std::vector<Command> commands{
        // clang-format off
        {"list", "", "", {"vid", "pid", "device"},
         "the keyboards with the ids, each with its name and interfaces: path,\n"
         "usage page and whether this user can write to it (with the fix when not)",
         true, RunList},
        {"reports", "", "", {"layer", "map"},
         "print the three feature reports of a layer's table, one line of\n"
         "130 hexadecimal digits each (factory table, or after --map)",
         false, RunReports},
        {"apply", "FILE", "last", {"layer", "vid", "pid", "last", "history", "no-record", "device"},
         "write a layer's table after the key-map FILE (or the one last\n"
         "written, --last, or exactly the table of entry N of the history,\n"
         "--history N) into the keyboard, like \"Activate New Map\"",
         true, RunApply},
        {"restore", "", "", {"vid", "pid", "no-record", "device"},
         "write the factory standard table, like \"Restore Standard Map\"", true, RunRestore},
        {"last", "", "", {"layer", "vid", "pid", "device", "history"},
         "print the key-map file of the layer last written into the keyboard\n"
         "from this computer (time and size on stderr), or of entry N of\n"
         "the history (--history N)",
         true, RunLast},
        {"history", "", "", {"layer", "vid", "pid", "device"},
         "the writes into the keyboard from this computer, newest first: number,\n"
         "local time, layer, outcome, source and how many keys differ from\n"
         "the factory table (the last 200)",
         true, RunHistory},
        {"diff", "A B", "", {"layer", "vid", "pid", "device"},
         "the keys whose meaning differs from A to B, per layer, one line each\n"
         "(\"Caps: Caps -> Ctrl\"); A and B are key-map files, entries of the\n"
         "history (@N) or factory. Exit 0 when the same, 1 when they differ",
         true, RunDiff, 2},
        {"probe", "", "", {"device", "vid", "pid"},
         "exit 0 when --device names the interface that takes a keyboard's\n"
         "reports (as udev asks on each plug), 4 when not; writes nothing",
         true, RunProbe},
        {"export", "OUT", "", {"map", "size"},
         "draw both layers of a page (after --map, on --size) as a cheat\n"
         "sheet; OUT ends in .png, .svg or .pdf. Needs no display",
         false, RunExport},
        // clang-format on
    };
    return commands;
}

std::string HelpText() {
    std::string text(HelpHead);
    for (const Command& command : Commands()) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
        // `"literal" + std::string` here.
        std::string label = "  ";
        label += command.Name;
        if (!command.Argument.empty()) {
            label += ' ';
            label += command.Argument;
        }
        if (!command.InsteadOfArgument.empty()) {
            label += "|--";
            label += command.InsteadOfArgument;
        }
        std::string_view help = command.Help;
        while (!help.empty()) {
            const std::size_t end = help.find('\n');
            // Pads the first line's label to the column; for the lines after it the label is empty
            // and becomes pure indentation. resize would also cut a longer label, so name and
            // argument together have to stay below HelpColumn: "  apply FILE|--last" takes 19 of
            // the 24.
            label.resize(HelpColumn, ' ');
            text += label;
            text += help.substr(0, end);
            text += '\n';
            // Without a further line break this was the last line, and the empty rest ends the
            // loop.
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
            label.clear();
        }
    }
    text += HelpTail;
    return text;
}

// The keyboards of a command, and the log of what the simulated one receives.
int RunWithKeyboards(const Command& command, const CommandOptions& options, KeyboardSource& keyboards,
                     const SheetExporter& export_sheet, std::ostream& out, std::ostream& err) {
    const ErrorStream error_stream = [&err]() -> std::ostream& { return err; };
    // A value from Open is an exit code and means that the keyboards could not be opened; the
    // command does not run then, and Finish is not called.
    if (std::optional<int> failed = keyboards.Open(error_stream)) return *failed;
    const int exit = command.Run({options, &keyboards.Keyboards(), export_sheet, out, err});
    // Finish gets the command's exit code and has the last word on it, so a problem that shows
    // only at the end can still change the result.
    return keyboards.Finish(exit, error_stream);
}

int RunRequest(const std::vector<std::string>& command_arguments, KeyboardSource& keyboards,
               const SheetExporter& export_sheet, std::ostream& out, std::ostream& err) {
    // QCommandLineParser skips the first entry as the program's name, so one has to be put in
    // front or the command would be lost.
    QStringList arguments{QStringLiteral("quillo")};
    for (const std::string& argument : command_arguments) arguments.append(ArgumentText(argument));

    QCommandLineParser parser;
    // Makes "-device X" mean the same as "--device X"; by default Qt would read it as a row of
    // one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption layer(QStringLiteral("layer"), QString(), QStringLiteral("std|fn"));
    const QCommandLineOption map(QStringLiteral("map"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption vid(QStringLiteral("vid"), QString(), QStringLiteral("HEX"));
    const QCommandLineOption pid(QStringLiteral("pid"), QString(), QStringLiteral("HEX"));
    const QCommandLineOption size(QStringLiteral("size"), QString(), QStringLiteral("SIZE"));
    const QCommandLineOption last(QStringLiteral("last"), QString());
    const QCommandLineOption no_record(QStringLiteral("no-record"), QString());
    const QCommandLineOption device(QStringLiteral("device"), QString(), QStringLiteral("DEVICE"));
    const QCommandLineOption history(QStringLiteral("history"), QString(), QStringLiteral("N"));
    parser.addOptions({help, version, layer, map, vid, pid, size, last, no_record, device, history});
    // parse only reports an error, whereas process would print it and end the program itself. The
    // error text can quote an argument, so it too is turned back into its bytes.
    if (!parser.parse(arguments)) return UsageError(err, PathForMessage(ArgumentBytes(parser.errorText())));
    const QStringList positional = parser.positionalArguments();
    const auto is_command = [](const std::string& word) {
        return std::any_of(Commands().begin(), Commands().end(),
                           [&word](const Command& command) { return command.Name == word; });
    };
    // Handled before a command is required, so that "quillo --help" works alone. "quillo list
    // --help" is accepted as well, but "quillo list x --help" is refused because of x.
    for (const QCommandLineOption* alone : {&help, &version}) {
        if (!parser.isSet(*alone)) continue;
        // Beside a command's name (quillo list --help) but nothing else, so
        // that a mistyped line is not taken for a request for help.
        const std::string option = "--" + alone->names().back().toStdString();
        const bool after_command = positional.size() == 1 && is_command(ArgumentBytes(positional.front()));
        if (positional.size() > (after_command ? 1 : 0)) {
            return UsageError(err, option + ": unexpected argument " + QuoteForMessage(ArgumentBytes(positional.back())));
        }
        // The list holds a name once for each time it was given, so --help given twice is refused
        // here too.
        if (parser.optionNames().size() > 1) return UsageError(err, option + " takes no other option");
        if (alone == &help) {
            out << HelpText();
        } else {
            out << "quillo " << ProgramVersion << '\n';
        }
        return ExitSuccess;
    }

    if (positional.isEmpty()) return UsageError(err, "no command given");
    const std::string name = ArgumentBytes(positional.front());
    const Command* command = nullptr;
    for (const Command& candidate : Commands()) {
        if (candidate.Name == name) command = &candidate;
    }
    if (command == nullptr) return UsageError(err, "unknown command " + QuoteForMessage(name));
    CommandOptions options;
    for (qsizetype i = 1; i < positional.size(); ++i) options.Arguments.push_back(ArgumentBytes(positional[i]));
    options.Last = parser.isSet(last);
    options.NoRecord = parser.isSet(no_record);
    // True only for a command that allows a replacement, which is apply. For last, --history is an
    // ordinary option and changes nothing about the arguments.
    const bool argument_replaced = !command->InsteadOfArgument.empty() && (options.Last || parser.isSet(history));
    // Gives 1 for "apply FILE", 0 for "apply --last", 2 for diff and 0 for list. Too few and too
    // many arguments are then reported separately, each with its own hint.
    const std::size_t wanted = command->Argument.empty() || argument_replaced ? 0 : command->ArgumentCount;
    if (options.Arguments.size() < wanted) {
        std::string problem = name + " needs " + std::string(command->Argument);
        if (!command->InsteadOfArgument.empty()) {
            problem += " or --";
            problem += command->InsteadOfArgument;
        }
        return UsageError(err, problem);
    }
    if (options.Arguments.size() > wanted) {
        std::string problem = name + ": unexpected argument " + QuoteForMessage(options.Arguments.back());
        if (argument_replaced) {
            problem += parser.isSet(history) ? " (--history takes the place of the file)"
                                             : " (--last takes the place of the file)";
        }
        return UsageError(err, problem);
    }
    for (const QString& option_name : parser.optionNames()) {
        const std::string option = option_name.toStdString();
        // Checked before any value is looked at, so that "export --layer x" complains about the
        // option and not about x.
        if (std::find(command->Options.begin(), command->Options.end(), option) == command->Options.end()) {
            return UsageError(err, name + " takes no --" + option);
        }
    }
    const QStringList given_options = parser.optionNames();
    for (const QCommandLineOption* single : {&layer, &map, &vid, &pid, &size, &last, &no_record, &device, &history}) {
        // value() would return the last of several values and drop the others without a word. The
        // names list keeps every occurrence, so counting it finds the repetition.
        if (given_options.count(single->names().front()) > 1) {
            return UsageError(err, "--" + single->names().front().toStdString() + " is given more than once");
        }
    }
    for (const std::string& argument : options.Arguments) {
        // A shell passes an empty argument for an unset variable in quotes. It counts as an
        // argument above, so it needs this test of its own.
        if (argument.empty()) {
            return UsageError(err, name + ": the " + std::string(command->Argument) + " given is empty; give a file name");
        }
    }

    if (parser.isSet(layer)) {
        const QString value = parser.value(layer);
        if (value != QLatin1String("std") && value != QLatin1String("fn")) {
            return UsageError(err, "--layer takes std or fn, not " + QuoteForMessage(ArgumentBytes(value)));
        }
        options.FnLayer = value == QLatin1String("fn");
        options.LayerGiven = true;
    }
    if (parser.isSet(history)) {
        if (options.Last) return UsageError(err, "--last and --history name two different maps; give one");
        const std::string value = ArgumentBytes(parser.value(history));
        // The length is checked before std::stoll is called, as a longer number could make it
        // throw. Six digits at most also matches what diff accepts after the @.
        if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos ||
            std::stoll(value) == 0) {
            return UsageError(err, "--history takes the number of an entry as quillo history shows it, not " +
                                       QuoteForMessage(value));
        }
        options.History = std::stoll(value);
    }
    if (parser.isSet(map)) options.Map = ArgumentBytes(parser.value(map));
    if (parser.isSet(device)) {
        options.Device = ArgumentBytes(parser.value(device));
        if (options.Device->empty()) return UsageError(err, "--device is empty; give a hidraw node or a port path");
    }
    if (parser.isSet(size)) {
        const std::string value = ArgumentBytes(parser.value(size));
        const std::optional<LayoutSize> named = SizeNamed(value);
        if (!named) {
            return UsageError(err, "--size takes 120Key, 108Key, 98Key, 87Key or 61Key, not " + QuoteForMessage(value));
        }
        options.Size = *named;
    }
    // One loop for both ids: each tuple holds the option, a pointer to the field of options to
    // set, and the words for the message. The field is written through that pointer only when the
    // text was valid, otherwise the defaults stay.
    for (const auto& [option, id, what] :
         {std::tuple{&vid, &options.Vendor, "vendor id"}, std::tuple{&pid, &options.Product, "product id"}}) {
        if (!parser.isSet(*option)) continue;
        const std::string text = ArgumentBytes(parser.value(*option));
        const std::optional<std::uint16_t> value = ParseIdArgument(text);
        if (!value) {
            return UsageError(err, std::string("invalid ") + what + " " + QuoteForMessage(text) +
                                       ": give one to four hexadecimal digits, optionally after 0x, e.g. 0C45");
        }
        *id = *value;
    }

    // Commands without keyboards run without opening the source, so they neither look for devices
    // nor open a log for --simulate.
    if (!command->UsesKeyboards) return command->Run({options, nullptr, export_sheet, out, err});
    return RunWithKeyboards(*command, options, keyboards, export_sheet, out, err);
}

}  // namespace

// Lets code outside this file check a --device value with the same rules and messages as the
// commands. It returns the keyboard's name rather than the text given, so a node and a port path
// of the same keyboard give the same result.
std::optional<std::string> KeyboardAtDevice(HidPlatform& platform, HidIds ids, const std::string& device,
                                            std::ostream& err) {
    const HidResult<std::vector<HidInterface>> listed = ListMatchingInterfaces(platform, ids.VendorId, ids.ProductId);
    const std::vector<KeyboardDevice> keyboards =
        GroupKeyboards(MatchingInterfaces(listed.Value, ids.VendorId, ids.ProductId));
    if (const KeyboardDevice* keyboard = FindKeyboardNamed(keyboards, device)) return KeyboardName(*keyboard);
    TellNoKeyboardAtDevice(platform, ids, device, NamesOf(keyboards), err);
    return std::nullopt;
}

int UsageError(std::ostream& err, const std::string& problem) {
    err << "quillo: " << problem << "\nTry 'quillo --help' for the commands and options.\n";
    // Returns the code so that callers can report and leave in a single return statement.
    return ExitUsage;
}

int RunCommand(const std::vector<std::string>& arguments, KeyboardSource& keyboards, const SheetExporter& export_sheet,
               std::ostream& out, std::ostream& err) {
    int exit = RunRequest(arguments, keyboards, export_sheet, out, err);
    // Output still in a buffer has not arrived anywhere yet.
    errno = 0;
    out.flush();
    // A failed stream stays failed, so this also catches a write that went wrong earlier, in the
    // middle of the command, and not only the flush.
    if (!out) {
        // The cause is looked for in order: the error the stream itself remembers, then errno from
        // the flush, and EIO if neither says anything, so that the message always has a reason.
        int error = StreamWriteError(out);
        if (error == 0) error = errno != 0 ? errno : EIO;
        err << "quillo: the output could not be written: " << std::strerror(error) << '\n' << std::flush;
        // Replaces only a success. A command that failed for another reason keeps its own code,
        // and so does a diff that found differences.
        if (exit == ExitSuccess) exit = ExitOutputFailed;
    }
    return exit;
}

namespace {

constexpr std::string_view SimulateOption = "--simulate";

}  // namespace

// Sorts the arguments before Qt sees them, since it has to be known early whether a window is
// wanted and which keyboards to use. It prints nothing: a mistake is stored in the request and
// reported by RunCommandRequest.
StartRequest ClassifyArguments(const std::vector<std::string>& arguments) {
    StartRequest request;
    const std::string simulate_with_log = std::string(SimulateOption) + "=";
    bool options_ended = false;
    int simulates = 0;
    // Like every other option, a second --simulate is a mistake: taking the
    // last one silently would log the tables where the user did not look.
    const auto once = [&] {
        // Only the first mistake is kept; later ones do not overwrite it.
        if (++simulates == 2 && !request.Mistake) request.Mistake = "--simulate is given more than once";
    };
    for (const std::string& argument : arguments) {
        // After "--" the same word is an ordinary argument, so a file called --simulate can still
        // be named.
        if (!options_ended && argument == SimulateOption) {
            once();
            request.Keyboards.Simulate = true;
            continue;
        }
        if (!options_ended && argument.starts_with(simulate_with_log)) {
            once();
            if (argument.size() == simulate_with_log.size()) {
                if (!request.Mistake) request.Mistake = "--simulate= needs a file name after the '='";
                continue;
            }
            request.Keyboards.Simulate = true;
            request.Keyboards.SimulateLog = argument.substr(simulate_with_log.size());
            continue;
        }
        // The "--" itself is passed on too, because the parser in RunRequest must stop reading
        // options at the same place.
        if (argument == "--") options_ended = true;
        request.CommandArguments.push_back(argument);
    }
    // The window takes --device too: a line of nothing else starts it.
    std::vector<std::string>& rest = request.CommandArguments;
    constexpr std::string_view DeviceOption = "--device";
    // Applies only when nothing else is on the line. "--device X list" has three words and stays
    // untouched for RunRequest, which then stores the device in the command's own options.
    if (rest.size() == 2 && rest[0] == DeviceOption) {
        request.Keyboards.Device = rest[1];
        rest.clear();
    } else if (rest.size() == 1 && rest[0].starts_with(std::string(DeviceOption) + "=")) {
        request.Keyboards.Device = rest[0].substr(DeviceOption.size() + 1);
        rest.clear();
    }
    if (request.Keyboards.Device && request.Keyboards.Device->empty() && !request.Mistake) {
        request.Mistake = "--device is empty; give a hidraw node or a port path";
    }
    // A mistake keeps the window from starting, even if no arguments are left, so that the caller
    // gets to report it.
    request.Window = request.CommandArguments.empty() && !request.Mistake;
    return request;
}

int RunCommandRequest(const StartRequest& request, const CommandPlatforms& platforms, std::ostream& out,
                      std::ostream& err) {
    // Reported before the keyboard source is built, so a faulty line opens no device and no log.
    if (request.Mistake) return UsageError(err, *request.Mistake);
    KeyboardSource keyboards(request.Keyboards, platforms);
    return RunCommand(request.CommandArguments, keyboards, platforms.ExportSheet, out, err);
}
