// The VM client's device calls: the project's own search and upload command
// over the real hidapi backend, as the page runs them.
#include "session/write_session.h"
#include "tests/vm/vm_device_calls.h"

#include <hidapi.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

#include "cli/command_line.h"
#include "device/hidapi_backend.h"
#include "device/simulated_keyboard.h"
#include "session/headless_session.h"
#include "session/keyboard_status_tracker.h"

namespace {

// Message boxes go to the console, where the test log keeps them.
class ConsolePrompter : public Prompter {
public:
    void ShowMessage(std::string_view text, PromptIcon) override {
        // A string_view need not end in a null character, so the precision argument passes its
        // length and printf stops there.
        std::fprintf(stderr, "message box: %.*s\n", static_cast<int>(text.size()), text.data());
    }
};

// The real backend with two seams: a hook that runs before each report (after
// the search has opened and checked the keyboard), and a note of the first
// error a report met, so the test sees how the kernel refused it.
struct HookedPlatform : HidapiPlatform {
    // The hook may be an empty function; SetFeatureReport tests it before each call.
    explicit HookedPlatform(BeforeReport hook) : m_Hook(std::move(hook)) {}

    HidResult<HidHandle> Open(const std::string& path) override {
        HidResult<HidHandle> opened = HidapiPlatform::Open(path);
        // A failed open leaves the earlier path in place, so the hook is given the path of the
        // latest open that worked.
        if (opened.Ok()) m_Path = path;
        return opened;
    }

    HidError SetFeatureReport(HidHandle write, std::span<const std::uint8_t> report) override {
        // Counting up before the call makes the first report number 1. The hook finishes before
        // the write begins, so whatever it does to the device is already in effect when this
        // report is sent. The count belongs to the platform object and is not reset when a device
        // is opened again.
        if (m_Hook) m_Hook(m_Path, ++m_Reports);
        HidError error = HidapiPlatform::SetFeatureReport(write, report);
        if (error.Failed()) {
            std::fprintf(stderr, "feature report failed: %s (%s)\n", strerrorname_np(error.Code), error.Text.c_str());
            // Later failures may only be consequences of the first, so they are printed but do not
            // replace it.
            if (!FirstWriteError.Failed()) FirstWriteError = error;
        }
        return error;
    }

    HidError FirstWriteError;

private:
    BeforeReport m_Hook;
    std::string m_Path;
    int m_Reports = 0;
};

std::string OutcomeName(UploadOutcome outcome) {
    switch (outcome) {
    case UploadOutcome::NewMapActivated:
    case UploadOutcome::StandardMapRestored:
    case UploadOutcome::FnLayerRestored: return "success";
    case UploadOutcome::KeyboardNotFound: return "not-found";
    case UploadOutcome::AccessDenied: return "permission";
    case UploadOutcome::WriteOpenFailed: return "open-failed";
    case UploadOutcome::WriteFailed: return "write-failed";
    case UploadOutcome::Busy: return "busy";
    case UploadOutcome::RecordNotMarked: return "record-not-marked";
    case UploadOutcome::SeveralKeyboards: return "several";
    }
    return "unknown";
}

}  // namespace

std::string UploadTable(const KeyCodeTable& table, const BeforeReport& before_report) {
    HookedPlatform platform(before_report);
    ConsolePrompter prompter;
    // The session is built on the platform and the prompter, so both are declared before it and
    // destroyed after it.
    HeadlessSession session(platform, prompter);
    const UploadOutcome outcome = WriteToKeyboard(session.Context(), {table}).Outcome;
    std::fprintf(stderr, "status log:\n%s", session.StatusText().c_str());
    std::fprintf(stderr, "message box: %s\n", std::string(UploadOutcomeMessage(outcome)).c_str());
    std::string answer = OutcomeName(outcome);
    // The error name is added whatever the outcome: WriteFailed after a first error of EACCES
    // gives "write-failed errno=EACCES", and an outcome without a failed report stays a bare name.
    if (platform.FirstWriteError.Failed()) {
        answer += " errno=";
        answer += strerrorname_np(platform.FirstWriteError.Code);
    }
    return answer;
}

int RunQuillo(const std::vector<std::string>& arguments) {
    const CommandPlatforms platforms{
        [] { return std::unique_ptr<HidPlatform>(std::make_unique<HidapiPlatform>()); },
        [] { return std::make_unique<SimulatedKeyboard>(); },
        {},  // the VM client draws no pictures
    };
    KeyboardSource keyboards(KeyboardChoice{}, platforms);
    return RunCommand(arguments, keyboards, platforms.ExportSheet, std::cout, std::cerr);
}

std::string HidapiEntries() {
    // The failure is returned as text because an empty string already means that no entry matched.
    if (hid_init() != 0) return "hid_init failed\n";
    std::string lines;
    hid_device_info* head = hid_enumerate(DefaultKeyboardIds.VendorId, DefaultKeyboardIds.ProductId);
    for (const hid_device_info* entry = head; entry != nullptr; entry = entry->next) {
        char line[512];
        std::snprintf(line, sizeof line, "path=%s usage_page=0x%04x usage=0x%04x interface=%d bus=%d\n",
                      entry->path != nullptr ? entry->path : "(none)", entry->usage_page, entry->usage,
                      entry->interface_number, static_cast<int>(entry->bus_type));
        lines += line;
    }
    // Frees the whole list, which is why the loop walks with its own pointer and keeps the head.
    // The text has been copied into the lines by now.
    hid_free_enumeration(head);
    hid_exit();
    return lines;
}

namespace {

const char* StateName(KeyboardState state) {
    switch (state) {
    case KeyboardState::Writable: return "writable";
    case KeyboardState::NoPermission: return "no-permission";
    case KeyboardState::OpenFailed: return "open-failed";
    // Shares the final return with values outside the enumeration.
    case KeyboardState::NotConnected: break;
    }
    return "not-connected";
}

void PrintStatus(const KeyboardStatus& status) {
    std::printf("status=%s %s\n", StateName(status.State), status.Path.c_str());
    // Into a pipe, stdout is buffered in blocks, so without the flush a reader would not see the
    // status until much later.
    std::fflush(stdout);
}

}  // namespace

int WatchStatus(int changes, int timeout_seconds) {
    HidapiPlatform platform;
    KeyboardStatusTracker tracker(platform, SimulatedKeyboard::KeyboardIds.VendorId,
                                  SimulatedKeyboard::KeyboardIds.ProductId);
    const int descriptor = platform.ChangeDescriptor();
    std::fprintf(stderr, "watch: %s\n", descriptor >= 0 ? "device events" : "no monitor");
    // Without a monitor no status line is printed at all, not even the first.
    if (descriptor < 0) return 0;
    // The monitor listens before the first look, so no change falls between them.
    tracker.Refresh();
    PrintStatus(tracker.Status());
    // The deadline is fixed once, so changes do not extend it. With a timeout of 5 seconds and a
    // change after 2, the next poll waits at most 3000 ms.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    int seen = 0;
    while (seen < changes) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd watch{descriptor, POLLIN, 0};
        // Zero means the time ran out and a negative result an error such as an interrupting
        // signal; both return to the deadline check above.
        if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
        // Events for which the tracker reports no change are neither printed nor counted, and the
        // status printed at the start is not counted either.
        if (tracker.Apply(platform.TakeChanges())) {
            ++seen;
            PrintStatus(tracker.Status());
        }
    }
    return seen;
}
