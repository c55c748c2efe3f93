#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/text_template.h"

// Where the log's text lives: the page's hidden multi-line edit.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(std::string text) = 0;
    // Brings the newest line into view.
    virtual void ScrollToEnd() = 0;
};

// A sink that only keeps the text, for the command line and tests.
struct MemoryStatusSink : StatusSink {
    std::string Text() const override { return Content; }
    void SetText(std::string text) override { Content = std::move(text); }
    void ScrollToEnd() override {}

    std::string Content;
};

struct TimeOfDay {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// Local time of day now (localtime_r).
TimeOfDay LocalTimeOfDay();

// "HH:MM:SS", two digits each.
std::string FormatTimeOfDay(TimeOfDay time);

// The page's time-stamped record of device steps, one line per step:
// message + " (" + HH:MM:SS + ")" + "\r\n". The window's log writes its
// lines in the user's language through translate; without one they stay as
// written.
class StatusLog {
public:
    using Clock = std::function<TimeOfDay()>;

    explicit StatusLog(StatusSink& sink, Clock clock = LocalTimeOfDay, TextTranslator translate = {});

    // message is a marked text, a template when args fill its %1, %2...
    void AppendStatus(std::string_view message, std::initializer_list<std::string_view> args = {});

private:
    StatusSink& m_Sink;
    Clock m_Clock;
    TextTranslator m_Translate;
};
