#pragma once

#include <string>
#include <utility>
#include <vector>

#include "device/simulated_keyboard.h"
#include "session/device_context.h"
#include "session/prompter.h"
#include "session/status_log.h"

// A hidden id edit as the page would have it, recording focus requests.
struct FakeIdField : IdField {
    explicit FakeIdField(std::string text) : Content(std::move(text)) {}
    std::string Text() const override { return Content; }
    void SetText(std::string_view text) override { Content = std::string(text); }
    void FocusAndSelectAll() override { ++FocusRequests; }

    std::string Content;
    int FocusRequests = 0;
};

struct ShownMessage {
    std::string Text;
    PromptIcon Icon;
    bool operator==(const ShownMessage&) const = default;
};

// What the user would have seen in message boxes.
struct RecordingPrompter : Prompter {
    void ShowMessage(std::string_view text, PromptIcon icon) override { Shown.push_back({std::string(text), icon}); }
    std::vector<ShownMessage> Shown;
};

// One page's worth of device parts over a simulated keyboard (or a test's
// own kind of it), with a clock the test sets.
template <typename KeyboardType = SimulatedKeyboard>
struct BasicTestPage {
    explicit BasicTestPage(bool real_pause = false) : Keyboard(real_pause) {}

    KeyboardType Keyboard;
    DeviceLink Link;
    FakeIdField VendorEdit{std::string(DefaultVendorIdText)};
    FakeIdField ProductEdit{std::string(DefaultProductIdText)};
    IdFieldSource Ids{VendorEdit, ProductEdit};
    MemoryStatusSink Sink;
    TimeOfDay Time{9, 5, 7};
    StatusLog Log{Sink, [this] { return Time; }};
    RecordingPrompter Prompt;
    DeviceContext Context{Keyboard, Link, Ids, Log, Prompt};

    // The log split into its lines, each without its CR LF.
    std::vector<std::string> StatusLines() const {
        std::vector<std::string> lines;
        std::string::size_type start = 0;
        for (auto end = Sink.Content.find("\r\n"); end != std::string::npos;
             start = end + 2, end = Sink.Content.find("\r\n", start)) {
            lines.push_back(Sink.Content.substr(start, end - start));
        }
        return lines;
    }
};

using TestPage = BasicTestPage<>;

// A line as the log writes it, at the test page's default time.
inline std::string Stamped(std::string_view message, std::string_view time = "09:05:07") {
    return std::string(message) + " (" + std::string(time) + ")";
}
