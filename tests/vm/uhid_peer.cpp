// The keyboard's side of the VM test: presents one or two 0C45:7908 keyboards to
// the kernel through /dev/uhid, answers every feature report the way the
// keyboard does, and records each one (with a monotonic time stamp) so that the
// test can check what really crossed the kernel's HID stack.
//
//   uhid_peer --record FILE [--devices 1|2] [--refuse N] [--ready FILE] [--type USAGES] [--media N]
//             [--media-keys USAGES]
//
// --refuse N   the N-th feature report (counting from 1) is answered with an error
// --ready FILE created once every device was started by the kernel
// --type USAGES  keyboard-page usages in hex ("04 05 e0") that SIGUSR2 has
//              the first device press and release in turn, as input reports
//              of the keyboard collection (the kernel's own keyboard handler
//              opens the input device at once, so its opening says nothing
//              about the reader)
// --media-keys USAGES  the first device is the keyboard's media-key interface
//              instead (a consumer control and a system control, see
//              MediaKeysReportDescriptor), and SIGUSR2 has it press and
//              release each of these usages in turn: "0c:0b0 01:81", page and
//              usage in hex, consumer (0x0C) or generic desktop (0x01) usages
// SIGUSR1      every device vanishes (UHID_DESTROY); the peer stays until SIGTERM
// SIGUSR2      types the --type (or --media-keys) usages
// SIGTERM      the devices vanish and the peer ends
//
// m_Record lines: "dev=<i> t_us=<time> verdict=<ok|refused|bad:<why>> report=<hex>".
// It checks the report on its own terms, without the project's code, as the
// keyboard's firmware would.

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/vm/chunk_check.h"
#include "tests/keyboard_descriptors.h"

namespace {

constexpr std::uint16_t UsbBus = 0x03;  // BUS_USB: the keyboard is a USB device
constexpr std::uint16_t GenericDesktopPage = 0x01;

struct PeerOptions {
    std::string RecordPath;
    std::string ReadyPath;
    int Devices = 1;
    int RefuseNumber = 0;  // 0: refuse none
    int MediaDevice = -1;  // the device that is the keyboard's media-key interface, if any
    std::vector<std::uint8_t> TypeUsages;
    bool MediaKeys = false;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> MediaKeyUsages;  // page, usage
};

// The modifiers travel as bits of the report's first byte, every other key
// in the key array.
constexpr std::uint8_t FirstModifierUsage = 0xE0;
constexpr std::uint8_t LastModifierUsage = 0xE7;

std::vector<std::uint8_t> ParseUsages(const std::string& text) {
    std::vector<std::uint8_t> usages;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t used = 0;
        usages.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(at), &used, 16)));
        at += used;
        while (at < text.size() && text[at] == ' ') ++at;
    }
    return usages;
}

// "0c:0b0 01:81" to {0x0C, 0x0B0}, {0x01, 0x81}; false for anything else.
bool ParseMediaKeyUsages(const std::string& text, std::vector<std::pair<std::uint16_t, std::uint16_t>>& usages) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t used = 0;
        const unsigned long page = std::stoul(text.substr(at), &used, 16);
        at += used;
        if (at >= text.size() || text[at] != ':') return false;
        const unsigned long usage = std::stoul(text.substr(at + 1), &used, 16);
        at += 1 + used;
        if (page > 0xFFFF || usage > 0xFFFF) return false;
        usages.emplace_back(static_cast<std::uint16_t>(page), static_cast<std::uint16_t>(usage));
        while (at < text.size() && text[at] == ' ') ++at;
    }
    return true;
}

// The keyboard takes only feature reports with report number 0, and uhid
// hands them over with that number still in front.
std::string CheckRequest(const uhid_set_report_req& req, int next_chunk) {
    if (req.rtype != UHID_FEATURE_REPORT) return "not-a-feature-report";
    if (req.rnum != 0) return "report-number-" + std::to_string(req.rnum);
    return CheckChunk(req.data, req.size, next_chunk);
}

long long NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool WriteEvent(int fd, const uhid_event& event) {
    return write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
}

// The media-key interface as keyboards commonly make it: a consumer control
// whose one 16-bit array field can hold any usage up to 0x3FF, and the
// generic desktop's system controls (power down, sleep, wake up) as an 8-bit
// array, each collection with its own report id.
constexpr std::uint8_t ConsumerReportId = 1;
constexpr std::uint8_t SystemReportId = 2;
constexpr std::uint16_t FirstSystemUsage = 0x81;
constexpr std::uint16_t LastSystemUsage = 0x83;
// clang-format off
constexpr std::uint8_t MediaKeysReportDescriptor[] = {
    0x05, 0x0C,                    // usage page: consumer
    0x09, 0x01,                    // usage: consumer control
    0xA1, 0x01,                    // collection: application
    0x85, ConsumerReportId,        //   report id 1
    0x19, 0x00, 0x2A, 0xFF, 0x03,  //   usages: 0 .. 0x3FF
    0x15, 0x00, 0x26, 0xFF, 0x03,  //   values 0 .. 0x3FF (0: none pressed)
    0x75, 0x10, 0x95, 0x01,        //   1 field of 16 bits
    0x81, 0x00,                    //   input: the usage pressed (data, array)
    0xC0,                          // end collection
    0x05, 0x01,                    // usage page: generic desktop
    0x09, 0x80,                    // usage: system control
    0xA1, 0x01,                    // collection: application
    0x85, SystemReportId,          //   report id 2
    0x19, 0x81, 0x29, 0x83,        //   usages: system power down .. system wake up
    0x15, 0x01, 0x25, 0x03,        //   values 1 .. 3 (0: none pressed)
    0x75, 0x08, 0x95, 0x01,        //   1 field of 8 bits
    0x81, 0x00,                    //   input: the usage pressed (data, array)
    0xC0,                          // end collection
};
// clang-format on

enum class DeviceKind { Keyboard, MediaInterface, MediaKeys };

bool CreateDevice(int fd, int index, DeviceKind kind, bool media_of_one) {
    uhid_event event{};
    event.type = UHID_CREATE2;
    auto& c = event.u.create2;
    std::snprintf(reinterpret_cast<char*>(c.name), sizeof c.name, "Quillo VM keyboard %d", index);
    // As the kernel names a USB keyboard's interfaces ("usb-0000:00:14.0-2/input1"):
    // a media interface is the second interface of the one keyboard, twins are
    // two keyboards at two places.
    const int keyboard = media_of_one ? 0 : index;
    const int interface = media_of_one ? index : 0;
    std::snprintf(reinterpret_cast<char*>(c.phys), sizeof c.phys, "quillo-vm/%d/input%d", keyboard, interface);
    // The uniq string reaches hidapi as the serial number: it tells the two twins apart.
    std::snprintf(reinterpret_cast<char*>(c.uniq), sizeof c.uniq, "quillo-vm-%d", keyboard);
    const auto describe = [&c](const auto& descriptor) {
        c.rd_size = sizeof descriptor;
        std::memcpy(c.rd_data, descriptor, sizeof descriptor);
    };
    switch (kind) {
    case DeviceKind::Keyboard: describe(KeyboardReportDescriptor); break;
    case DeviceKind::MediaInterface: describe(MediaReportDescriptor); break;
    case DeviceKind::MediaKeys: describe(MediaKeysReportDescriptor); break;
    }
    c.bus = UsbBus;
    c.vendor = KeyboardVendorId;
    c.product = KeyboardProductId;
    return WriteEvent(fd, event);
}

void DestroyDevice(int& fd) {
    if (fd < 0) return;
    uhid_event event{};
    event.type = UHID_DESTROY;
    WriteEvent(fd, event);
    close(fd);
    fd = -1;
}

bool ParseOptions(int argc, char** argv, PeerOptions& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--record")
            options.RecordPath = value;
        else if (name == "--ready")
            options.ReadyPath = value;
        else if (name == "--devices")
            options.Devices = std::stoi(value);
        else if (name == "--refuse")
            options.RefuseNumber = std::stoi(value);
        else if (name == "--type")
            options.TypeUsages = ParseUsages(value);
        else if (name == "--media")
            options.MediaDevice = std::stoi(value);
        else if (name == "--media-keys") {
            options.MediaKeys = true;
            if (!ParseMediaKeyUsages(value, options.MediaKeyUsages)) return false;
        } else
            return false;
    }
    return argc % 2 == 1 && !options.RecordPath.empty() && options.Devices >= 1 && options.Devices <= 2;
}

class Peer {
public:
    Peer(const PeerOptions& options, std::FILE* record) : m_Options(options), m_Record(record) {}

    // One event from device `index`; false when its fd failed.
    bool Serve(int index, int fd) {
        uhid_event event{};
        const ssize_t got = read(fd, &event, sizeof event);
        if (got <= 0) return false;
        switch (event.type) {
        case UHID_START: ++m_Started; break;
        case UHID_SET_REPORT: AnswerSetReport(index, fd, event.u.set_report); break;
        case UHID_GET_REPORT: {
            // The keyboard has nothing to read back.
            uhid_event reply{};
            reply.type = UHID_GET_REPORT_REPLY;
            reply.u.get_report_reply.id = event.u.get_report.id;
            reply.u.get_report_reply.err = EIO;
            WriteEvent(fd, reply);
            break;
        }
        default:  // OPEN, CLOSE, STOP, OUTPUT: nothing to do; CLOSE may never come.
            break;
        }
        return true;
    }

    int StartedDevices() const { return m_Started; }

    // Each usage pressed and released; the pause lets the reader empty its
    // event buffer between keys.
    void TypeUsages(int fd) const {
        for (std::uint8_t usage : m_Options.TypeUsages) {
            if (!SendInput(fd, usage) || !SendInput(fd, 0)) std::perror("uhid_peer: input report");
            usleep(2000);
        }
        for (const auto& [page, usage] : m_Options.MediaKeyUsages) {
            if (!SendMediaKey(fd, page, usage) || !SendMediaKey(fd, page, 0))
                std::perror("uhid_peer: media key report");
            usleep(2000);
        }
    }

private:
    // One report of the media-key interface: the usage pressed, or 0 for none.
    static bool SendMediaKey(int fd, std::uint16_t page, std::uint16_t usage) {
        uhid_event event{};
        event.type = UHID_INPUT2;
        std::uint8_t* data = event.u.input2.data;
        if (page == GenericDesktopPage) {
            if (usage != 0 && (usage < FirstSystemUsage || usage > LastSystemUsage)) return false;
            data[0] = SystemReportId;
            data[1] = static_cast<std::uint8_t>(usage == 0 ? 0 : usage - FirstSystemUsage + 1);
            event.u.input2.size = 2;
        } else {
            data[0] = ConsumerReportId;
            data[1] = static_cast<std::uint8_t>(usage & 0xFF);
            data[2] = static_cast<std::uint8_t>(usage >> 8);
            event.u.input2.size = 3;
        }
        return WriteEvent(fd, event);
    }

    static bool SendInput(int fd, std::uint8_t usage) {
        uhid_event event{};
        event.type = UHID_INPUT2;
        event.u.input2.size = KeyboardInputReportBytes;
        if (usage >= FirstModifierUsage && usage <= LastModifierUsage)
            event.u.input2.data[0] = static_cast<std::uint8_t>(1u << (usage - FirstModifierUsage));
        else
            event.u.input2.data[2] = usage;
        return WriteEvent(fd, event);
    }

    void AnswerSetReport(int index, int fd, const uhid_set_report_req& req) {
        ++m_Received;
        const bool refuse = m_Received == m_Options.RefuseNumber;
        const std::string problem = CheckRequest(req, m_NextChunk[index]);
        if (problem.empty() && !refuse) m_NextChunk[index] = ChunkIndex(req.data) + 1;
        const std::string verdict = refuse ? "refused" : problem.empty() ? "ok" : "bad:" + problem;
        const std::size_t shown = req.size < UHID_DATA_MAX ? req.size : UHID_DATA_MAX;
        std::fprintf(m_Record, "dev=%d t_us=%lld verdict=%s report=%s\n", index, NowMicros(), verdict.c_str(),
                     Hex(req.data, shown).c_str());
        std::fflush(m_Record);
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = req.id;
        // A chunk the firmware cannot use is still taken on USB; only --refuse fails it.
        reply.u.set_report_reply.err = refuse ? EIO : 0;
        WriteEvent(fd, reply);
    }

    const PeerOptions& m_Options;
    std::FILE* m_Record;
    int m_Received = 0;
    int m_Started = 0;
    int m_NextChunk[2] = {0, 0};  // per device: the chunk that may follow chunk 0
};

}  // namespace

int main(int argc, char** argv) {
    PeerOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(
            stderr,
            "usage: uhid_peer --record FILE [--devices 1|2] [--refuse N] [--ready FILE] [--type USAGES] [--media N]\n"
            "                 [--media-keys USAGES]\n");
        return 2;
    }
    std::FILE* record = std::fopen(options.RecordPath.c_str(), "w");
    if (record == nullptr) {
        std::perror("uhid_peer: record file");
        return 1;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signal_fd = signalfd(-1, &signals, SFD_CLOEXEC);

    std::vector<int> fds;
    for (int i = 0; i < options.Devices; ++i) {
        const int fd = open("/dev/uhid", O_RDWR | O_CLOEXEC);
        const DeviceKind kind = i == 0 && options.MediaKeys ? DeviceKind::MediaKeys
                                : i == options.MediaDevice  ? DeviceKind::MediaInterface
                                                            : DeviceKind::Keyboard;
        if (fd < 0 || !CreateDevice(fd, i, kind, options.MediaDevice >= 0)) {
            std::perror("uhid_peer: create device");
            return 1;
        }
        fds.push_back(fd);
    }

    Peer peer(options, record);
    bool ready_written = false;
    for (;;) {
        std::vector<pollfd> polled{{signal_fd, POLLIN, 0}};
        for (int fd : fds) polled.push_back({fd, POLLIN, 0});
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("uhid_peer: poll");
            return 1;
        }
        if (polled[0].revents & POLLIN) {
            signalfd_siginfo info{};
            if (read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                if (info.ssi_signo == SIGUSR2) {
                    if (fds[0] >= 0) peer.TypeUsages(fds[0]);
                } else {
                    for (int& fd : fds) DestroyDevice(fd);
                    if (info.ssi_signo == SIGTERM) break;
                }
            }
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] >= 0 && (polled[i + 1].revents & POLLIN) && !peer.Serve(static_cast<int>(i), fds[i])) {
                std::fprintf(stderr, "uhid_peer: device %zu failed\n", i);
                DestroyDevice(fds[i]);
            }
        }
        if (!ready_written && !options.ReadyPath.empty() && peer.StartedDevices() == options.Devices) {
            if (std::FILE* ready = std::fopen(options.ReadyPath.c_str(), "w")) std::fclose(ready);
            ready_written = true;
        }
    }
    std::fclose(record);
    return 0;
}
