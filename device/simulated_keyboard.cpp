/*
 * Plays the HID platform in memory, with one keyboard among optional extra interfaces. Opening a
 * listed path yields a numbered handle, and reports written through it are checked, assembled into
 * tables and recorded. One armed failure at a time can divert these steps. Plugging and unplugging
 * queue changes, which a pipe signals to a watcher, and pauses either sleep or advance a virtual
 * clock.
 */
#include "device/simulated_keyboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "device/remap_report.h"

namespace {

HidError Error(int code, std::string text) { return {code, std::move(text)}; }

}  // namespace

SimulatedKeyboard::SimulatedKeyboard(bool real_pause)
    : m_RealPause(real_pause), m_Start(std::chrono::steady_clock::now()) {}

void SimulatedKeyboard::AddInterfaceBefore(SimInterface interface) { m_Before.push_back(std::move(interface)); }

void SimulatedKeyboard::AddInterfaceAfter(SimInterface interface) { m_After.push_back(std::move(interface)); }

SimulatedKeyboard::~SimulatedKeyboard() {
    if (m_ChangeRead >= 0) close(m_ChangeRead);
    if (m_ChangeWrite >= 0) close(m_ChangeWrite);
}

void SimulatedKeyboard::Unplug() {
    if (!m_Present) return;
    m_Present = false;
    Announce(HidChange::Kind::Removed);
}

// Clears the gone state too, but only from the unplugged state: a keyboard lost through a
// simulated failure returns after Unplug and then Plug.
void SimulatedKeyboard::Plug() {
    if (m_Present) return;
    m_Present = true;
    m_Gone = false;
    Announce(HidChange::Kind::Added);
}

void SimulatedKeyboard::TogglePlugged() {
    if (m_Present) {
        Unplug();
    } else {
        Plug();
    }
}

// The queue holds the actual changes and the pipe byte only wakes the watcher. The change is
// queued first, so a woken watcher finds it there.
void SimulatedKeyboard::Announce(HidChange::Kind action) {
    m_Changes.push_back({action, KeyboardPath});
    if (m_ChangeWrite >= 0) {
        const char byte = 1;
        // A full pipe already says that something changed.
        [[maybe_unused]] const ssize_t written = write(m_ChangeWrite, &byte, 1);
    }
}

// The pipe is made on the first call and later calls return the same descriptor. It stays owned by
// this object, which closes it in the destructor. Both ends are non-blocking, so that neither
// announcing nor draining can stall.
int SimulatedKeyboard::ChangeDescriptor() {
    if (m_ChangeRead < 0) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        m_ChangeRead = ends[0];
        m_ChangeWrite = ends[1];
        // Changes from before anyone watched are waiting to be taken.
        if (!m_Changes.empty()) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = write(m_ChangeWrite, &byte, 1);
        }
    }
    return m_ChangeRead;
}

// Empties the pipe before handing over the queue, so the descriptor stops being readable. The read
// loop ends because an empty non-blocking pipe answers -1. Several changes may come back from one
// call.
std::vector<HidChange> SimulatedKeyboard::TakeChanges() {
    if (m_ChangeRead >= 0) {
        char drain[64];
        while (read(m_ChangeRead, drain, sizeof drain) > 0) {
        }
    }
    return std::exchange(m_Changes, {});
}

// Arming a step replaces the one before, and it stays armed.
void SimulatedKeyboard::Fail(SimStep step, int nth) {
    m_FailedStep = step;
    m_FailNth = nth;
}

// 64 fields of 8 bits make 512 bits under id 0, just what DeclaresKeyMapReport asks for. A Report
// ID item added here would make it answer false.
std::vector<std::uint8_t> KeyMapReportDescriptor() {
    return {
        0x06, 0x00, 0xFF,  // Usage Page (vendor 0xFF00)
        0x09, 0x01,        // Usage (1)
        0xA1, 0x01,        // Collection (Application)
        0x15, 0x00,        //   Logical Minimum (0)
        0x26, 0xFF, 0x00,  //   Logical Maximum (255)
        0x75, 0x08,        //   Report Size (8)
        0x95, 0x40,        //   Report Count (64)
        0x09, 0x01,        //   Usage (1)
        0xB1, 0x02,        //   Feature (Data, Variable, Absolute)
        0xC0,              // End Collection
    };
}

void SimulatedKeyboard::RemoveInterface(const std::string& path) {
    for (std::vector<SimInterface>* list : {&m_Before, &m_After}) {
        std::erase_if(*list, [&path](const SimInterface& interface) { return interface.Path == path; });
    }
}

// Built afresh on each call, so plugging, unplugging and simulated loss show in the next listing
// or opening.
std::vector<SimInterface> SimulatedKeyboard::CurrentInterfaces() const {
    std::vector<SimInterface> interfaces = m_Before;
    if (m_Present && !m_Gone) interfaces.push_back({KeyboardPath, KeyboardIds, 0x0001, KeyMapReportDescriptor(), KeyboardPlace});
    interfaces.insert(interfaces.end(), m_After.begin(), m_After.end());
    return interfaces;
}

// Real time since construction, or the sum of the pauses so far when these are virtual.
std::chrono::steady_clock::duration SimulatedKeyboard::Now() const {
    if (m_RealPause) return std::chrono::steady_clock::now() - m_Start;
    return m_VirtualTime;
}

HidResult<std::vector<HidInterface>> SimulatedKeyboard::Enumerate(HidIds ids) {
    if (Failing(SimStep::List)) return {{}, Error(EIO, "simulated: the interface list is unavailable")};
    if (Failing(SimStep::ListOutOfMemory)) return {{}, Error(ENOMEM, "simulated: no room for the list")};
    HidResult<std::vector<HidInterface>> listed;
    for (const SimInterface& interface : CurrentInterfaces()) {
        // As hid_enumerate filters: an id of 0 takes any.
        if (ids.VendorId != 0 && interface.Ids.VendorId != ids.VendorId) continue;
        if (ids.ProductId != 0 && interface.Ids.ProductId != ids.ProductId) continue;
        listed.Value.push_back({interface.Path, interface.Ids, interface.UsagePage, interface.ReportDescriptor,
                                interface.Place, interface.Serial});
    }
    return listed;
}

HidResult<HidHandle> SimulatedKeyboard::Open(const std::string& path) {
    // Needs a name of its own: the iterator found below points into this copy.
    const std::vector<SimInterface> present = CurrentInterfaces();
    const auto interface = std::find_if(present.begin(), present.end(),
                                        [&path](const SimInterface& candidate) { return candidate.Path == path; });
    if (interface == present.end()) return {{}, Error(ENOENT, "simulated: no such interface")};
    if (path == KeyboardPath && Failing(SimStep::WriteOpen)) {
        return {{}, Error(EBUSY, "simulated: Device or resource busy")};
    }
    if (path == KeyboardPath && Failing(SimStep::WriteOpenAccess)) {
        return {{}, Error(EACCES, "simulated: Permission denied")};
    }
    HidIds ids = interface->Ids;
    // Only the handle gets the other ids; the listing still shows the keyboard's. ReadIds on the
    // handle is what reveals the exchange.
    if (path == KeyboardPath && Failing(SimStep::ReplacedBeforeOpen)) ids = {0x1234, 0x5678};
    // Numbers are not reused, so a closed handle stays unknown even after further opens.
    const std::uint64_t id = m_NextId++;
    m_Handles[id] = {path, ids};
    m_WriteOpenPaths.push_back(path);
    // This open still succeeds; the loss shows at the first write.
    if (path == KeyboardPath && Failing(SimStep::GoneAfterSearch)) m_Gone = true;
    return {static_cast<HidHandle>(id), {}};
}

HidResult<HidIds> SimulatedKeyboard::ReadIds(HidHandle handle) {
    const auto found = m_Handles.find(static_cast<std::uint64_t>(handle));
    if (found == m_Handles.end()) return {{}, Error(EBADF, "simulated: handle not open")};
    if (found->second.Path == KeyboardPath && Failing(SimStep::ReadIds)) {
        return {{}, Error(EIO, "simulated: attributes unreadable")};
    }
    return {found->second.Ids, {}};
}

std::string SimulatedKeyboard::CheckReport(std::span<const std::uint8_t> report) const {
    // Must come first, since every later check indexes the report on the strength of this length.
    if (report.size() != RemapReportSize) return "length " + std::to_string(report.size()) + ", not 65";
    if (report[0] != RemapReportNumber) return "report number is not 0";
    if (report[ChunkCommandByte] != ChunkCommand) return "command byte is not 0x68";
    for (std::size_t zero : {2u, 4u, 6u, 8u}) {
        if (report[zero] != 0) return "byte " + std::to_string(zero) + " is not zero";
    }
    const std::uint8_t offset = report[ChunkOffsetByte];
    // Also keeps Assemble within the table: the largest offset, 112, plus 56 bytes ends at slot
    // 168.
    if (offset != 0 && offset != ChunkLength && offset != 2 * ChunkLength) {
        return "offset " + std::to_string(offset) + " is not 0, 56 or 112";
    }
    if (report[ChunkLengthByte] != ChunkLength) return "chunk length is not 56";
    // The keyboard's checksum counts the table bytes twice.
    unsigned sum = 0;
    // The checksum byte counts as zero, as it was when the sender summed. For chunk 1 of an
    // all-zero table the sum is 0x68 + 56 + 56 = 216, or 0xD8; a single table byte of 1 would
    // raise it by 2.
    for (std::size_t i = 1; i < RemapReportSize; ++i) sum += i == ChecksumByte ? 0u : report[i];
    for (std::size_t i = ChunkDataByte; i < RemapReportSize; ++i) sum += report[i];
    if (static_cast<std::uint8_t>(sum) != report[ChecksumByte]) return "checksum mismatch";
    return {};
}

// Expects a report that CheckReport has passed, as neither offset nor length is tested again.
void SimulatedKeyboard::Assemble(std::span<const std::uint8_t> report) {
    const int chunk = report[ChunkOffsetByte] / ChunkLength;
    for (std::size_t i = 0; i < ChunkLength; ++i) {
        m_Assembly[static_cast<std::size_t>(chunk) * ChunkLength + i] = report[ChunkDataByte + i];
    }
    // Chunk 0 starts a table; chunk 2 completes it if 0 and 1 came since.
    if (chunk == 0) m_ChunksReceived = 0;
    // A repeated chunk overwrites its bytes and leaves the mask as it was. Chunks 0, 1, 2 give 1,
    // 3, 7 and complete a table; 0 then 2 gives 5 and does not.
    m_ChunksReceived |= 1u << chunk;
    if (chunk == ChunkCount - 1 && m_ChunksReceived == (1u << ChunkCount) - 1u) {
        m_ReceivedTables.push_back(m_Assembly);
        // Runs inside SetFeatureReport, before the completing report is added to the accepted
        // ones.
        if (m_TableListener) m_TableListener(m_Assembly);
        m_ChunksReceived = 0;
    }
}

HidError SimulatedKeyboard::SetFeatureReport(HidHandle write, std::span<const std::uint8_t> report) {
    const auto handle = m_Handles.find(static_cast<std::uint64_t>(write));
    if (handle == m_Handles.end()) return Error(EBADF, "simulated: handle not open");
    // Counts every write on an open handle since construction, failed and refused ones included,
    // so the nth write to fail is not counted from the call to Fail.
    ++m_WritesSeen;
    if (Failing(SimStep::FeatureWrite) && m_WritesSeen == m_FailNth) {
        return Error(EIO, "simulated: ioctl (SFEATURE): Input/output error");
    }
    if (m_Gone) return Error(ENODEV, "simulated: ioctl (SFEATURE): No such device");

    std::vector<std::uint8_t> bytes(report.begin(), report.end());
    std::string reason = CheckReport(report);
    if (!reason.empty()) {
        m_RejectedReports.push_back({std::move(bytes), std::move(reason)});
        return Error(EPIPE, "simulated: report refused");
    }
    Assemble(report);
    m_AcceptedReports.push_back({handle->second.Path, std::move(bytes), Now()});
    ++m_WritesAccepted;
    // The nth accepted report itself still succeeds; the next write gets ENODEV.
    if (Failing(SimStep::GoneAfterWrites) && m_WritesAccepted == m_FailNth) m_Gone = true;
    return {};
}

// Closing None is allowed and ignored; closing a handle twice counts as a misuse.
void SimulatedKeyboard::Close(HidHandle handle) {
    if (handle == HidHandle::None) return;
    if (m_Handles.erase(static_cast<std::uint64_t>(handle)) == 0) ++m_Misuses;
}

void SimulatedKeyboard::Pause(std::chrono::steady_clock::time_point since, std::chrono::milliseconds duration) {
    m_PauseCalls.push_back(duration);
    if (m_RealPause) {
        // Waits until a point in time, so work done since then shortens the sleep. The virtual
        // clock instead advances by the full duration: three 10 ms pauses put the reports at 0, 10
        // and 20 ms.
        std::this_thread::sleep_until(since + duration);
    } else {
        m_VirtualTime += duration;
    }
}

// Opens no handle and does not consult the interface list; only an armed failure makes it answer
// an error.
HidError SimulatedKeyboard::ProbeWriteAccess(const std::string& path) {
    if (path == KeyboardPath && Failing(SimStep::WriteOpenAccess)) {
        return Error(EACCES, "simulated: Permission denied");
    }
    if (path == KeyboardPath && Failing(SimStep::AccessProbe)) return Error(EIO, "simulated: Input/output error");
    return {};
}
