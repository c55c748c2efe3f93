#include "session/status_log.h"

#include <cstdio>
#include <ctime>
#include <utility>

TimeOfDay LocalTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return {};
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

std::string FormatTimeOfDay(TimeOfDay time) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.Hour, time.Minute, time.Second);
    return text;
}

StatusLog::StatusLog(StatusSink& sink, Clock clock, TextTranslator translate)
    : m_Sink(sink), m_Clock(std::move(clock)), m_Translate(std::move(translate)) {}

void StatusLog::AppendStatus(std::string_view message, std::initializer_list<std::string_view> args) {
    // The edit holds the whole log; it is rewritten on every append, which
    // is cheap because a search adds at most three lines.
    std::string text = m_Sink.Text();
    const std::string line = TranslatedText(m_Translate, message);
    text.append(args.size() == 0 ? line : FillTemplate(line, args));
    text.append(" (");
    text.append(FormatTimeOfDay(m_Clock()));
    text.append(")");
    text.append("\r\n");
    m_Sink.SetText(std::move(text));
    m_Sink.ScrollToEnd();
}
