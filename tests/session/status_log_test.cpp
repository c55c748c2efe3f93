/*
 * Checks the lines a status log writes: the message, the time in brackets and a CR LF, appended to
 * a sink that is then scrolled to its end. The clock and the translator are passed in, so most
 * expected lines can be compared as a whole.
 */
#include <gtest/gtest.h>

#include "session/status_log.h"

namespace {

// Counts the scroll requests, while the base class still collects the text.
struct CountingSink : MemoryStatusSink {
    void ScrollToEnd() override { ++Scrolls; }
    int Scrolls = 0;
};

TEST(StatusLog, LineFormat) {
    const std::pair<TimeOfDay, const char*> cases[] = {
        {{9, 5, 7}, "开始查找设备 (09:05:07)\r\n"},
        {{0, 0, 0}, "开始查找设备 (00:00:00)\r\n"},
        {{23, 59, 59}, "开始查找设备 (23:59:59)\r\n"},
        {{12, 30, 5}, "开始查找设备 (12:30:05)\r\n"},
    };
    for (const auto& [time, line] : cases) {
        CountingSink sink;
        StatusLog log(sink, [time] { return time; });
        log.AppendStatus("开始查找设备");
        EXPECT_EQ(sink.Content, line);
        EXPECT_EQ(sink.Scrolls, 1);
    }
}

TEST(StatusLog, AppendsKeepEarlierTextAndShareASecond) {
    CountingSink sink;
    // Put into the sink directly, so a log that replaced the text instead of appending would lose
    // it.
    sink.Content = "earlier\r\n";
    StatusLog log(sink, [] { return TimeOfDay{14, 2, 9}; });
    log.AppendStatus("设备已经找到");
    log.AppendStatus("写访问打开设备成功");
    EXPECT_EQ(sink.Content, "earlier\r\n设备已经找到 (14:02:09)\r\n写访问打开设备成功 (14:02:09)\r\n");
    // One scroll for each append, not one for both.
    EXPECT_EQ(sink.Scrolls, 2);
}

TEST(StatusLog, LocalTimeOfDayIsAValidTime) {
    const TimeOfDay now = LocalTimeOfDay();
    EXPECT_GE(now.Hour, 0);
    EXPECT_LE(now.Hour, 23);
    EXPECT_GE(now.Minute, 0);
    EXPECT_LE(now.Minute, 59);
    EXPECT_GE(now.Second, 0);
    EXPECT_LE(now.Second, 60);  // leap second
    const std::string text = FormatTimeOfDay(now);
    ASSERT_EQ(text.size(), 8u);
    EXPECT_EQ(text[2], ':');
    EXPECT_EQ(text[5], ':');
}

TEST(StatusLog, DefaultClockStampsTheLine) {
    MemoryStatusSink sink;
    StatusLog log(sink);
    log.AppendStatus("x");
    // The real time is unknown here, so only the length and the parts around the stamp are
    // compared: 3 characters before it, 8 for the time and 3 after it make 14.
    ASSERT_EQ(sink.Content.size(), std::string("x (00:00:00)\r\n").size());
    EXPECT_EQ(sink.Content.substr(0, 3), "x (");
    EXPECT_EQ(sink.Content.substr(sink.Content.size() - 3), ")\r\n");
}

// The log translates the template before filling it, so a cause is never
// looked up as a text of its own.
TEST(StatusLog, TranslatesTheTemplateThenFillsIt) {
    MemoryStatusSink sink;
    // Knows a single template and hands other texts back unchanged.
    const TextTranslator english = [](std::string_view source) {
        return source == "获取设备列表失败: %1" ? std::string("Could not get the list of devices: %1")
                                                : std::string(source);
    };
    StatusLog log(
        sink,
        [] {
            return TimeOfDay{9, 5, 7};
        },
        english);
    // The cause is spelled exactly like the template. If it were looked up as well, or the line
    // translated after filling, the part behind the colon would not come out unchanged.
    log.AppendStatus("获取设备列表失败: %1", {"获取设备列表失败: %1"});
    log.AppendStatus("开始查找设备");
    EXPECT_EQ(sink.Content,
              "Could not get the list of devices: 获取设备列表失败: %1 (09:05:07)\r\n开始查找设备 (09:05:07)\r\n");
}

}  // namespace
