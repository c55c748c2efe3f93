// The program side of the VM test: runs the project's keyboard upload against
// whatever the uhid or the USB gadget peer presents, and checks what the peer recorded.
//
//   quillo_vm_client upload std|fn [--as-nobody] [--before N]
//                    [--vanish-peer PID | --unplug-gadget NAME [--wait-gone]]
//       prints "outcome=<name>[ errno=<first write error>]"; --as-nobody drops
//       root before the device is touched. Right before report N (default 1),
//       after the search opened and checked the keyboard: --vanish-peer makes
//       the uhid peer drop its devices and waits until the node is gone;
//       --unplug-gadget unbinds the USB gadget from its controller and goes on
//       at once, or with --wait-gone once the node is gone.
//       prints the serial number of the first listed keyboard interface
//   quillo_vm_client check-record std|fn RECORD DEVICE uhid|usb
//       exit 0 when RECORD holds exactly the table's three chunks on DEVICE, as
//       the uhid peer (report number first) or the USB peer (data stage only) got them
//   quillo_vm_client quillo ARGUMENTS...
//       runs the program's command line (`quillo list`, ...) on the real backend
//   quillo_vm_client hidapi-entries
//       hidapi's own entries for the keyboard's ids
//   quillo_vm_client watch CHANGES SECONDS
//       follows the keyboard's status through the device watch, one line
//       "status=<state> <path>" at the start and per change; exit 0 once
//       CHANGES changes were seen, 1 when SECONDS passed first
//   quillo_vm_client keyboard-usages
//       prints every keyboard-page usage the keyboard's tables can send, in hex
//   quillo_vm_client check-keys USAGES PEER_PID
//       opens the uhid keyboard's input device, has the peer type USAGES
//       (SIGUSR2) and checks each press's key code and MSC_SCAN value against
//       Quillo's table of input codes
//   quillo_vm_client media-usages
//       prints every consumer and system control usage of Quillo's table of
//       other pages, as page:usage in hex
//   quillo_vm_client check-media USAGES PEER_PID
//       the same for the uhid peer's media-key interface (--media-keys): its
//       input devices' presses against the table's input codes and names

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/input.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "model/key_usage.h"
#include "tests/vm/key_code_check.h"
#include "tests/vm/record_check.h"
#include "tests/vm/vm_device_calls.h"

namespace {

constexpr uid_t NobodyId = 65534;  // Debian's "nobody" and "nogroup"
constexpr auto VanishTimeout = std::chrono::seconds(5);
const std::string GadgetRoot = "/sys/kernel/config/usb_gadget/";

int Usage() {
    std::fprintf(stderr,
                 "usage: quillo_vm_client upload std|fn [--as-nobody] [--before N]\n"
                 "                        [--vanish-peer PID | --unplug-gadget NAME [--wait-gone]]\n"
                 "       quillo_vm_client check-record std|fn RECORD DEVICE uhid|usb\n"
                 "       quillo_vm_client quillo ARGUMENTS...\n"
                 "       quillo_vm_client hidapi-entries\n"
                 "       quillo_vm_client watch CHANGES SECONDS\n"
                 "       quillo_vm_client keyboard-usages\n"
                 "       quillo_vm_client check-keys USAGES PEER_PID\n"
                 "       quillo_vm_client media-usages\n"
                 "       quillo_vm_client check-media USAGES PEER_PID\n");
    return 2;
}

const KeyCodeTable* TableNamed(const std::string& name) {
    if (name == "std") return &FactoryStdTable;
    if (name == "fn") return &FactoryFnTable;
    return nullptr;
}

bool DropRoot() {
    return setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0 && getuid() == NobodyId &&
           geteuid() == NobodyId;
}

// Waits until the opened node is gone, so the writes that follow meet a vanished keyboard.
void WaitGone(const std::string& path) {
    const auto give_up = std::chrono::steady_clock::now() + VanishTimeout;
    struct stat info {};
    while (stat(path.c_str(), &info) == 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "vanish: %s %s\n", path.c_str(), stat(path.c_str(), &info) == 0 ? "still there" : "gone");
}

// The unplug of a USB keyboard: the gadget leaves its controller, and the host
// side learns of it as of a real disconnect.
void UnplugGadget(const std::string& gadget) {
    std::ofstream udc(GadgetRoot + gadget + "/UDC");
    udc << "\n" << std::flush;
    std::fprintf(stderr, "unplug: gadget %s %s\n", gadget.c_str(), udc ? "unbound" : "could not be unbound");
}

int Upload(const std::vector<std::string>& args) {
    if (args.empty()) return Usage();
    const KeyCodeTable* table = TableNamed(args[0]);
    if (table == nullptr) return Usage();
    bool as_nobody = false;
    bool wait_gone = false;
    int before = 1;
    pid_t vanish_peer = 0;
    std::string unplug_gadget;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const bool has_value = i + 1 < args.size();
        if (args[i] == "--as-nobody")
            as_nobody = true;
        else if (args[i] == "--wait-gone")
            wait_gone = true;
        else if (args[i] == "--before" && has_value)
            before = std::stoi(args[++i]);
        else if (args[i] == "--vanish-peer" && has_value)
            vanish_peer = std::stoi(args[++i]);
        else if (args[i] == "--unplug-gadget" && has_value)
            unplug_gadget = args[++i];
        else
            return Usage();
    }
    if (as_nobody && !DropRoot()) {
        std::perror("quillo_vm_client: dropping root");
        return 1;
    }
    BeforeReport hook;
    if (vanish_peer > 0) {
        hook = [vanish_peer, before](const std::string& path, int report) {
            if (report != before) return;
            kill(vanish_peer, SIGUSR1);
            WaitGone(path);
        };
    } else if (!unplug_gadget.empty()) {
        hook = [unplug_gadget, before, wait_gone](const std::string& path, int report) {
            if (report != before) return;
            UnplugGadget(unplug_gadget);
            if (wait_gone) WaitGone(path);
        };
    }
    std::printf("outcome=%s\n", UploadTable(*table, hook).c_str());
    return 0;
}

int CheckRecord(const std::vector<std::string>& args) {
    if (args.size() != 4 || TableNamed(args[0]) == nullptr || (args[3] != "uhid" && args[3] != "usb")) {
        return Usage();
    }
    const ReportFraming framing = args[3] == "usb" ? ReportFraming::DataOnly : ReportFraming::NumberFirst;
    std::vector<RecordedReport> reports;
    std::string error;
    if (!ReadRecord(args[1], reports, error)) {
        std::printf("record: %s\n", error.c_str());
        return 1;
    }
    const std::string problem = CheckTableArrived(reports, *TableNamed(args[0]), std::stoi(args[2]), framing);
    std::printf("record: %s\n", problem.empty() ? "three chunks, in order, exact, paced" : problem.c_str());
    return problem.empty() ? 0 : 1;
}

// The input devices of the uhid keyboard (named after the peer's "Quillo VM
// keyboard 0"; the HID layer makes one per application collection and adds
// its kind, "... Keyboard", "... Consumer Control"), opened for reading.
// Once one has appeared, 100 ms more for the others; none within 5 s: empty.
std::vector<int> OpenKeyboardEvents() {
    std::vector<int> found;
    bool seen_before = false;
    for (int tries = 0; tries < 500; ++tries) {
        for (int fd : found) close(fd);
        found.clear();
        if (DIR* folder = opendir("/dev/input")) {
            while (const dirent* entry = readdir(folder)) {
                const std::string name = entry->d_name;
                if (name.rfind("event", 0) != 0) continue;
                const int fd = open(("/dev/input/" + name).c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) continue;
                char device_name[128] = {};
                if (ioctl(fd, EVIOCGNAME(sizeof device_name - 1), device_name) >= 0 &&
                    std::string(device_name).rfind("Quillo VM keyboard 0", 0) == 0) {
                    found.push_back(fd);
                } else {
                    close(fd);
                }
            }
            closedir(folder);
        }
        if (!found.empty() && seen_before) break;
        seen_before = !found.empty();
        std::this_thread::sleep_for(std::chrono::milliseconds(seen_before ? 100 : 10));
    }
    return found;
}

std::string InputFolderListing() {
    std::string seen;
    if (DIR* folder = opendir("/dev/input")) {
        while (const dirent* entry = readdir(folder)) seen += std::string(" ") + entry->d_name;
        closedir(folder);
    }
    return seen;
}

struct TimedPress {
    long long Micros;
    KeyPressSeen Press;
};

// Has the peer type (SIGUSR2) and reads the presses from every device, in
// the order they happened: each comes as MSC_SCAN, EV_KEY 1, SYN. Stops once
// `wanted` presses arrived or the devices were quiet for 10 s. Sets trouble
// when the peer cannot be told or an input device dropped events.
std::vector<KeyPressSeen> ReadPresses(const std::vector<int>& fds, pid_t peer, std::size_t wanted,
                                      std::string& trouble) {
    std::vector<TimedPress> timed;
    if (kill(peer, SIGUSR2) != 0) {
        trouble = "the peer cannot be told to type";
        return {};
    }
    std::vector<std::uint32_t> scans(fds.size(), 0);
    while (timed.size() < wanted) {
        std::vector<pollfd> polled;
        for (int fd : fds) polled.push_back({fd, POLLIN, 0});
        if (poll(polled.data(), polled.size(), 10000) <= 0) break;  // quiet for 10 s: the peer is done
        for (std::size_t d = 0; d < fds.size(); ++d) {
            if (!(polled[d].revents & POLLIN)) continue;
            input_event events[64];
            const ssize_t got = read(fds[d], events, sizeof events);
            if (got <= 0) continue;
            for (std::size_t i = 0; i < static_cast<std::size_t>(got) / sizeof(input_event); ++i) {
                const input_event& event = events[i];
                if (event.type == EV_SYN && event.code == SYN_DROPPED) trouble = "the input device dropped events";
                if (event.type == EV_MSC && event.code == MSC_SCAN) scans[d] = static_cast<std::uint32_t>(event.value);
                if (event.type == EV_KEY && event.value == 1)
                    timed.push_back({static_cast<long long>(event.input_event_sec) * 1000000 + event.input_event_usec,
                                     {event.code, scans[d]}});
            }
        }
    }
    std::stable_sort(timed.begin(), timed.end(),
                     [](const TimedPress& a, const TimedPress& b) { return a.Micros < b.Micros; });
    std::vector<KeyPressSeen> presses;
    for (const TimedPress& press : timed) presses.push_back(press.Press);
    return presses;
}

int CheckKeys(const std::string& usage_text, pid_t peer) {
    std::vector<std::uint8_t> sent;
    for (std::size_t at = 0, used = 0; at < usage_text.size(); at += used) {
        if (usage_text[at] == ' ') {
            used = 1;
            continue;
        }
        sent.push_back(static_cast<std::uint8_t>(std::stoul(usage_text.substr(at), &used, 16)));
    }
    const std::vector<int> fds = OpenKeyboardEvents();
    if (fds.empty()) {
        std::printf("keys: no input device of the uhid keyboard; /dev/input holds:%s\n", InputFolderListing().c_str());
        return 1;
    }
    std::string trouble;
    const std::vector<KeyPressSeen> presses = ReadPresses(fds, peer, sent.size(), trouble);
    for (int fd : fds) close(fd);
    if (trouble.empty()) trouble = CheckKeyPresses(sent, presses);
    if (!trouble.empty()) {
        std::printf("keys: FAIL: %s\n", trouble.c_str());
        return 1;
    }
    std::printf(
        "keys: PASS: %zu keyboard usages checked; each arrived as the input code Quillo's table maps back to "
        "it\n",
        sent.size());
    return 0;
}

int MediaUsages() {
    for (const OtherInputCode& entry : OtherInputCodes()) std::printf("%02x:%03x ", entry.Page, entry.Usage);
    std::printf("\n");
    return 0;
}

int CheckMedia(const std::string& usage_text, pid_t peer) {
    std::vector<MediaKeyUsage> sent;
    for (std::size_t at = 0, used = 0; at < usage_text.size(); at += used) {
        if (usage_text[at] == ' ') {
            used = 1;
            continue;
        }
        MediaKeyUsage usage;
        usage.Page = static_cast<std::uint16_t>(std::stoul(usage_text.substr(at), &used, 16));
        if (at + used >= usage_text.size() || usage_text[at + used] != ':') return Usage();
        at += used + 1;
        usage.Usage = static_cast<std::uint16_t>(std::stoul(usage_text.substr(at), &used, 16));
        sent.push_back(usage);
    }
    const std::vector<int> fds = OpenKeyboardEvents();
    if (fds.empty()) {
        std::printf("media: no input device of the uhid keyboard; /dev/input holds:%s\n", InputFolderListing().c_str());
        return 1;
    }
    std::printf("media: %zu input devices\n", fds.size());
    std::string trouble;
    const std::vector<KeyPressSeen> presses = ReadPresses(fds, peer, sent.size(), trouble);
    for (int fd : fds) close(fd);
    // What arrived, as the key tester would name it.
    for (const KeyPressSeen& press : presses) {
        const OtherInputCode* shown = FindOtherInputCode(press.Code);
        std::printf("media: scan 0x%08X: input code %d, %s\n", press.Scan, press.Code,
                    shown ? std::string(shown->Name).c_str() : "not in the table");
    }
    if (trouble.empty()) trouble = CheckMediaKeyPresses(sent, presses);
    if (!trouble.empty()) {
        std::printf("media: FAIL: %s\n", trouble.c_str());
        return 1;
    }
    std::printf(
        "media: PASS: %zu consumer and system control usages checked; each arrived as the input code Quillo's "
        "table gives it, under the table's name\n",
        sent.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Called as quillo (a link named so, as udev's rule and the unit call the
    // program), it is the command line itself, exit code and all.
    const std::string_view called(argv[0]);
    if (called == "quillo" || called.ends_with("/quillo")) {
        try {
            return RunQuillo(std::vector<std::string>(argv + 1, argv + argc));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quillo: %s\n", e.what());
            return 1;
        }
    }
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "upload") return Upload(args);
        if (command == "check-record") return CheckRecord(args);
        if (command == "quillo") {
            const int exit = RunQuillo(args);
            std::printf("exit=%d\n", exit);
            return 0;
        }
        if (command == "hidapi-entries" && args.empty()) {
            std::printf("%s", HidapiEntries().c_str());
            return 0;
        }
        if (command == "watch" && args.size() == 2) {
            const int wanted = std::stoi(args[0]);
            return WatchStatus(wanted, std::stoi(args[1])) == wanted ? 0 : 1;
        }
        if (command == "keyboard-usages" && args.empty()) {
            for (std::uint8_t usage : UsagesTheKeyboardCanSend()) std::printf("%02x ", usage);
            std::printf("\n");
            return 0;
        }
        if (command == "check-keys" && args.size() == 2) return CheckKeys(args[0], std::stoi(args[1]));
        if (command == "media-usages" && args.empty()) return MediaUsages();
        if (command == "check-media" && args.size() == 2) return CheckMedia(args[0], std::stoi(args[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillo_vm_client: %s\n", e.what());
        return 1;
    }
    return Usage();
}
