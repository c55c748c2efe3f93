// The keyboard's side of the VM test's USB scenarios: builds a USB HID gadget
// with the keyboard's ids and report descriptor through configfs, binds it to
// a dummy_hcd device controller (the host side then enumerates it through
// usbcore and usbhid), and records the data stage of every SET_REPORT that
// usb_f_hid hands over on /dev/hidgN, with a monotonic time stamp.
//
//   hidg_peer --gadget NAME --udc UDC --record FILE [--product HEX] [--stall] [--ready FILE]
//
// --product HEX  another product id (a second device the udev rule must not match)
// --stall        the function keeps its interrupt OUT endpoint, and usb_f_hid
//                then stalls every SET_REPORT on the control endpoint
// --ready FILE   created once the gadget is bound and its node is open
// SIGTERM        the gadget is unbound and removed, and the peer ends
//
// Record lines: "dev=0 t_us=<time> verdict=<ok|bad:<why>> report=<hex>", the
// report being the 64 bytes of the data stage. Checked as the keyboard's
// firmware would, without the project's code.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sched.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/vm/chunk_check.h"
#include "tests/keyboard_descriptors.h"

namespace {

const std::string GadgetRoot = "/sys/kernel/config/usb_gadget/";
const std::string FunctionDir = "functions/hid.usb0";
const std::string ConfigDir = "configs/c.1";
constexpr const char* EnglishStrings = "strings/0x409";
constexpr std::uint8_t BootSubclass = 1;  // HID interface subclass: boot interface
constexpr std::uint8_t KeyboardProtocol = 1;
constexpr std::size_t ReadRoom = 4096;  // more than any report, so a longer one shows its length
constexpr auto NodeTimeout = std::chrono::seconds(10);

struct PeerOptions {
    std::string Gadget;
    std::string Udc;
    std::string RecordPath;
    std::string ReadyPath;
    std::uint16_t ProductId = KeyboardProductId;
    bool Stall = false;
};

bool ParseOptions(int argc, char** argv, PeerOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--stall") {
            options.Stall = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (name == "--gadget")
            options.Gadget = value;
        else if (name == "--udc")
            options.Udc = value;
        else if (name == "--record")
            options.RecordPath = value;
        else if (name == "--ready")
            options.ReadyPath = value;
        else if (name == "--product")
            options.ProductId = static_cast<std::uint16_t>(std::stoul(value, nullptr, 16));
        else
            return false;
    }
    return !options.Gadget.empty() && !options.Udc.empty() && !options.RecordPath.empty();
}

std::string HexId(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

long long NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// configfs takes each attribute in one write.
bool WriteAttribute(const std::string& path, const void* data, std::size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    return close(fd) == 0 && written;
}

bool WriteText(const std::string& path, const std::string& text) {
    return WriteAttribute(path, text.data(), text.size());
}

bool MakeDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// Every step names itself when it fails: a kernel without a piece says which.
class Gadget {
public:
    explicit Gadget(const PeerOptions& options) : m_Options(options), m_Dir(GadgetRoot + options.Gadget + "/") {}
    ~Gadget() { Remove(); }
    Gadget(const Gadget&) = delete;
    Gadget& operator=(const Gadget&) = delete;

    bool Create() {
        const std::string function = m_Dir + FunctionDir + "/";
        const std::string config = m_Dir + ConfigDir + "/";
        m_Created = true;
        return Step(MakeDir(m_Dir), "make the gadget (configfs mounted, libcomposite loaded?)") &&
               Step(WriteText(m_Dir + "idVendor", HexId(KeyboardVendorId)), "idVendor") &&
               Step(WriteText(m_Dir + "idProduct", HexId(m_Options.ProductId)), "idProduct") &&
               Step(WriteText(m_Dir + "bcdUSB", "0x0200"), "bcdUSB") &&
               Step(MakeDir(m_Dir + EnglishStrings), "device strings") &&
               Step(WriteText(m_Dir + EnglishStrings + "/manufacturer", "Quillo VM"), "manufacturer") &&
               Step(WriteText(m_Dir + EnglishStrings + "/product", "Quillo VM USB keyboard"), "product") &&
               Step(WriteText(m_Dir + EnglishStrings + "/serialnumber", "quillo-usb-" + m_Options.Gadget),
                    "serialnumber") &&
               Step(MakeDir(config), "configuration") && Step(MakeDir(function), "HID function (usb_f_hid loaded?)") &&
               Step(WriteText(function + "protocol", std::to_string(KeyboardProtocol)), "protocol") &&
               Step(WriteText(function + "subclass", std::to_string(BootSubclass)), "subclass") &&
               Step(WriteText(function + "report_length", std::to_string(KeyboardInputReportBytes)), "report_length") &&
               Step(WriteAttribute(function + "report_desc", KeyboardReportDescriptor, sizeof KeyboardReportDescriptor),
                    "report_desc") &&
               // Without the OUT endpoint usb_f_hid takes SET_REPORT on ep0 and
               // hands its data to the node; with it, SET_REPORT is stalled.
               Step(WriteText(function + "no_out_endpoint", m_Options.Stall ? "0" : "1"),
                    "no_out_endpoint (usb_f_hid too old?)") &&
               Step(symlink(function.c_str(), (config + "hid.usb0").c_str()) == 0, "link the function") &&
               Step(WriteText(m_Dir + "UDC", m_Options.Udc), "bind to " + m_Options.Udc + " (dummy_hcd loaded?)");
    }

    // The node usb_f_hid made for the function: /dev/hidg<minor>.
    std::string NodePath() const {
        std::ifstream dev(m_Dir + FunctionDir + "/dev");
        std::string numbers;
        std::getline(dev, numbers);
        const std::size_t colon = numbers.find(':');
        return colon == std::string::npos ? std::string() : "/dev/hidg" + numbers.substr(colon + 1);
    }

    // Unbinding is the unplug: the host sees the device leave.
    void Remove() {
        if (!m_Created) return;
        m_Created = false;
        WriteText(m_Dir + "UDC", "\n");
        unlink((m_Dir + ConfigDir + "/hid.usb0").c_str());
        rmdir((m_Dir + ConfigDir).c_str());
        rmdir((m_Dir + FunctionDir).c_str());
        rmdir((m_Dir + EnglishStrings).c_str());
        rmdir(m_Dir.c_str());
    }

private:
    static bool Step(bool done, const std::string& what) {
        if (!done)
            std::fprintf(stderr, "hidg_peer: cannot set up the gadget: %s: %s\n", what.c_str(), std::strerror(errno));
        return done;
    }

    const PeerOptions& m_Options;
    std::string m_Dir;
    bool m_Created = false;
};

int OpenNode(const std::string& path) {
    const auto give_up = std::chrono::steady_clock::now() + NodeTimeout;
    for (;;) {
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 || std::chrono::steady_clock::now() >= give_up) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

int main(int argc, char** argv) {
    PeerOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: hidg_peer --gadget NAME --udc UDC --record FILE [--product HEX] [--stall] "
                     "[--ready FILE]\n");
        return 2;
    }
    std::FILE* record = std::fopen(options.RecordPath.c_str(), "w");
    if (record == nullptr) {
        std::perror("hidg_peer: record file");
        return 1;
    }
    // usb_f_hid keeps one SET_REPORT's data until it is read and drops it for
    // the next; the peer must read each one before the next arrives.
    const sched_param priority{sched_get_priority_max(SCHED_FIFO)};
    if (sched_setscheduler(0, SCHED_FIFO, &priority) != 0) std::perror("hidg_peer: real-time priority");

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signal_fd = signalfd(-1, &signals, SFD_CLOEXEC);

    Gadget gadget(options);
    if (!gadget.Create()) return 1;
    const std::string node = gadget.NodePath();
    const int fd = node.empty() ? -1 : OpenNode(node);
    if (fd < 0) {
        std::fprintf(stderr, "hidg_peer: cannot open the function's node %s: %s\n",
                     node.empty() ? "(no dev attribute)" : node.c_str(), std::strerror(errno));
        return 1;
    }
    if (!options.ReadyPath.empty()) {
        if (std::FILE* ready = std::fopen(options.ReadyPath.c_str(), "w")) std::fclose(ready);
    }

    int next_chunk = 0;
    std::vector<std::uint8_t> data(ReadRoom);
    for (;;) {
        pollfd polled[] = {{signal_fd, POLLIN, 0}, {fd, POLLIN, 0}};
        if (poll(polled, 2, -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("hidg_peer: poll");
            return 1;
        }
        if (polled[0].revents & POLLIN) break;
        if (!(polled[1].revents & POLLIN)) continue;
        const ssize_t got = read(fd, data.data(), data.size());
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            std::perror("hidg_peer: read");
            break;
        }
        const long long now = NowMicros();
        const auto size = static_cast<std::size_t>(got);
        const std::string problem = CheckChunkData(data.data(), size, next_chunk);
        if (problem.empty()) next_chunk = ChunkIndexOfData(data.data()) + 1;
        std::fprintf(record, "dev=0 t_us=%lld verdict=%s report=%s\n", now,
                     problem.empty() ? "ok" : ("bad:" + problem).c_str(), Hex(data.data(), size).c_str());
        std::fflush(record);
    }
    close(fd);
    gadget.Remove();
    std::fclose(record);
    return 0;
}
