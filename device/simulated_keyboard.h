#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/hid_platform.h"
#include "model/key_matrix.h"

// A platform step the simulated keyboard can be told to fail.
enum class SimStep {
    List,                // Enumerate fails (EIO)
    ListOutOfMemory,     // Enumerate finds no room for the list (ENOMEM)
    ReadIds,             // ReadIds of the opened keyboard fails (EIO)
    WriteOpen,           // Open of the keyboard fails (EBUSY)
    WriteOpenAccess,     // Open of the keyboard fails (EACCES), and so does the access probe
    AccessProbe,         // the access probe of the keyboard fails (EIO); opening still works
    FeatureWrite,        // the k-th SetFeatureReport (1-based) fails (EIO)
    ReplacedBeforeOpen,  // the node went to another device (1234:5678) between listing and opening
    GoneAfterSearch,     // unplugged once opened for writing: every write fails (ENODEV)
    GoneAfterWrites,     // unplugged after k accepted reports (ENODEV from then on)
};

struct SimInterface {
    std::string Path;
    HidIds Ids;
    std::optional<std::uint16_t> UsagePage = 0x0001;  // nothing: the platform cannot tell
    std::optional<std::vector<std::uint8_t>> ReportDescriptor{};  // nothing: it cannot be read
    std::string Place{};  // empty: the platform cannot tell (a keyboard of its own)
    std::string Serial{};
};

// The report descriptor of the keyboard's own interface: a vendor collection
// with one feature report of 64 data bytes, no report id.
std::vector<std::uint8_t> KeyMapReportDescriptor();

// One report as the keyboard saw it.
struct SimReport {
    std::string Path;                          // interface it was written through
    std::vector<std::uint8_t> Bytes;           // as given, report number first
    std::chrono::steady_clock::duration At{};  // on the simulation's clock
};

struct SimRejection {
    std::vector<std::uint8_t> Bytes;
    std::string Reason;
};

// The keyboard 0C45:7908 without hardware: one HID interface with the
// keyboard's ids, and any extra interfaces a test wants around it. Feature
// reports are checked byte for byte and assembled into tables.
class SimulatedKeyboard : public HidPlatform {
public:
    static constexpr HidIds KeyboardIds{0x0C45, 0x7908};
    static constexpr const char* KeyboardPath = "/dev/hidraw-sim-quillo";
    // Where the simulated keyboard is plugged; an extra interface with this
    // place is another interface of the keyboard.
    static constexpr const char* KeyboardPlace = "simulated-usb-0:1";

    // With real_pause, Pause sleeps; otherwise it only moves the simulation's
    // clock, so tests see the pacing without waiting for it.
    explicit SimulatedKeyboard(bool real_pause = true);

    // Interfaces listed before and after the keyboard, in enumeration order.
    void AddInterfaceBefore(SimInterface interface);
    void AddInterfaceAfter(SimInterface interface);
    // Takes an extra interface out of the list again.
    void RemoveInterface(const std::string& path);
    // Leaves the keyboard out of the list (no keyboard attached), or puts it
    // back; a watcher hears of either.
    void Unplug();
    void Plug();
    bool IsPlugged() const { return m_Present; }
    // Unplugs a plugged keyboard, plugs an unplugged one (SIGUSR1 under --simulate).
    void TogglePlugged();
    // Fails one step; for FeatureWrite and GoneAfterWrites, nth counts
    // writes from 1.
    void Fail(SimStep step, int nth = 1);

    // Told of each complete table as it arrives (the --simulate log).
    void SetTableListener(std::function<void(const KeyCodeTable&)> listener) { m_TableListener = std::move(listener); }

    // What arrived.
    const std::vector<KeyCodeTable>& Tables() const { return m_ReceivedTables; }
    const std::vector<SimReport>& Reports() const { return m_AcceptedReports; }
    const std::vector<SimRejection>& Rejections() const { return m_RejectedReports; }
    const std::vector<std::chrono::milliseconds>& Pauses() const { return m_PauseCalls; }
    // Paths opened, in order.
    const std::vector<std::string>& WriteOpens() const { return m_WriteOpenPaths; }
    int OpenHandleCount() const { return static_cast<int>(m_Handles.size()); }
    // Closing a handle that is not open.
    int MisuseCount() const { return m_Misuses; }

    HidResult<std::vector<HidInterface>> Enumerate(HidIds ids) override;
    HidResult<HidHandle> Open(const std::string& path) override;
    HidResult<HidIds> ReadIds(HidHandle handle) override;
    HidError SetFeatureReport(HidHandle handle, std::span<const std::uint8_t> report) override;
    void Close(HidHandle handle) override;
    void Pause(std::chrono::steady_clock::time_point since, std::chrono::milliseconds duration) override;
    HidError ProbeWriteAccess(const std::string& path) override;
    int ChangeDescriptor() override;
    std::vector<HidChange> TakeChanges() override;

    ~SimulatedKeyboard() override;
    SimulatedKeyboard(const SimulatedKeyboard&) = delete;
    SimulatedKeyboard& operator=(const SimulatedKeyboard&) = delete;

private:
    void Announce(HidChange::Kind action);

    // An open device keeps the ids it had when it was opened.
    struct OpenHandle {
        std::string Path;
        HidIds Ids;
    };

    std::vector<SimInterface> CurrentInterfaces() const;
    bool Failing(SimStep step) const { return m_FailedStep == step; }
    std::chrono::steady_clock::duration Now() const;
    // Reason the report is not a well-formed table chunk, or empty.
    std::string CheckReport(std::span<const std::uint8_t> report) const;
    void Assemble(std::span<const std::uint8_t> report);

    bool m_RealPause;
    bool m_Present = true;
    std::vector<SimInterface> m_Before;
    std::vector<SimInterface> m_After;
    std::optional<SimStep> m_FailedStep;
    int m_FailNth = 1;

    std::map<std::uint64_t, OpenHandle> m_Handles;
    std::uint64_t m_NextId = 1;
    int m_WritesSeen = 0;
    int m_WritesAccepted = 0;
    bool m_Gone = false;
    int m_Misuses = 0;

    std::chrono::steady_clock::time_point m_Start;
    std::chrono::steady_clock::duration m_VirtualTime{};

    KeyCodeTable m_Assembly{};
    unsigned m_ChunksReceived = 0;  // bit per chunk of the table being assembled
    std::vector<KeyCodeTable> m_ReceivedTables;
    std::function<void(const KeyCodeTable&)> m_TableListener;
    std::vector<SimReport> m_AcceptedReports;
    std::vector<SimRejection> m_RejectedReports;
    std::vector<std::chrono::milliseconds> m_PauseCalls;
    std::vector<std::string> m_WriteOpenPaths;

    // A pipe that stands for the system's device events.
    int m_ChangeRead = -1;
    int m_ChangeWrite = -1;
    std::vector<HidChange> m_Changes;
};
