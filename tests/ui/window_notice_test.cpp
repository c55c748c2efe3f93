// The window says what happened: the file commands on the hint line for a
// few seconds, a record of writes that was ignored, and the hint line itself,
// which no other control covers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"
#include "records/last_written.h"
#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "ui/fit_text.h"
#include "ui/key_gesture.h"
#include "ui/key_names.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "ui/zoom.h"
#include "window_test_support.h"

namespace {

constexpr int Caps = 51, Ctrl = 76, Fn = 83;

QTimer* NoticeTimer(LayoutPage& page) { return page.findChild<QTimer*>(QStringLiteral("noticeTimer")); }

// The notice's few seconds are over (the test does not wait for them).
void NoticeTimeIsUp(LayoutPage& page) {
    QTimer* timer = NoticeTimer(page);
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive());
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// A state folder of the test's own, as the program finds it.
class WindowNotice : public testing::Test {
protected:
    LastWrittenStore Store() const { return LastWrittenStore((m_Folder.Path() / "state" / "quillo").string()); }
    std::string Record(const char* name) const { return (m_Folder.Path() / "state" / "quillo" / name).string(); }

    // What the line says while nothing else is said: what was last written.
    std::string IdleText() const {
        // The simulated keyboard's own records, or the ids' ones it inherits.
        const auto key = [](bool fn) { return LastWrittenKey{0x0C45, 0x7908, fn, SimulatedKeyboard::KeyboardPlace, true}; };
        return LastWrittenSummary(Store().Read(key(false)), Store().Read(key(true)));
    }

    ScratchFolder m_Folder;
    ScopedVariable m_StateHome{"XDG_STATE_HOME", (m_Folder.Path() / "state").string()};
};

// Each file command that went well says so, with the file's name and the
// layers, then the line says again what it said before.
TEST_F(WindowNotice, FileCommandsTellWhatTheyDidForAFewSeconds) {
    struct NoticeCase {
        const char* Name;
        std::function<bool(WindowFixture&, const ScratchFolder&)> Run;
        const char* Notice;
    };
    const std::string map = m_Folder.Write("opened.json", R"({"format": "quillo-keymap", "version": 1, "std": {}})");
    const NoticeCase cases[] = {
        {"Save Map", [](WindowFixture& f, const ScratchFolder& d) { return f.Window->SaveMapTo(d.File("saved.json")); },
         "已保存 saved.json：标准层和 Fn 层。"},
        {"Open Map", [&map](WindowFixture& f, const ScratchFolder&) { return f.Window->OpenMapFrom(map); },
         "已打开 opened.json：标准层和 Fn 层。"},
        {"Export Picture",
         [](WindowFixture& f, const ScratchFolder& d) { return f.Window->ExportPictureTo(d.File("sheet.png")); },
         "已导出图片 sheet.png：标准层和 Fn 层。"},
        {"Print",
         [](WindowFixture& f, const ScratchFolder& d) {
             f.Printer.PdfPath = d.File("printed.pdf");
             bool printed = false;
             f.Window->PrintPicture([&printed](bool done) { printed = done; });
             return printed;
         },
         "已打印：标准层和 Fn 层。"},
        {"Open Last Written Map",
         [](WindowFixture& f, const ScratchFolder&) {
             Click(f.Shown().Button(PageControl::ActivateNewMap));
             return f.Window->OpenLastWrittenMap();
         },
         "已打开上次写入的布局：标准层。"},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WindowFixture fixture;
        LayoutPage& page = fixture.Shown();
        ASSERT_TRUE(c.Run(fixture, m_Folder));
        QLabel* line = page.HintLine();
        EXPECT_EQ(line->text().toStdString(), c.Notice);
        QTimer* timer = NoticeTimer(page);
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_GE(timer->interval(), 2000);
        EXPECT_LE(timer->interval(), 10000);
        NoticeTimeIsUp(page);
        EXPECT_EQ(line->text().toStdString(), IdleText());
    }
}

// A pick or a drop meanwhile says something else on the same line: that
// stays when the notice's time is up. Records read again meanwhile wait for
// it; a pick pending since before it gets its words back.
TEST_F(WindowNotice, WhatElseIsSaidOnTheLineStays) {
    enum class After { Idle, Meanwhile, Before };
    using Step = std::function<void(WindowFixture&)>;
    const Step nothing = [](WindowFixture&) {};
    const Step pick = [](WindowFixture& f) { ClickKey(f.Shown().BeforeKeys(), Caps); };
    struct LineCase {
        const char* Name;
        Step Before;
        Step Meanwhile;
        After Says;  // once the notice's time is up
    };
    const LineCase cases[] = {
        {"nothing", nothing, nothing, After::Idle},
        {"a drop", nothing, [](WindowFixture& f) { Drag(f.Shown(), Caps, Ctrl); }, After::Meanwhile},
        {"a pick", nothing, pick, After::Meanwhile},
        {"a refused drop", nothing, [](WindowFixture& f) { f.Shown().DropKey(Caps, {Fn}, false); }, After::Meanwhile},
        {"the records read again", nothing, [](WindowFixture& f) { f.Window->ShowLastWritten(); }, After::Idle},
        {"a pick before", pick, nothing, After::Before},
        {"a pick before, cancelled", pick, [](WindowFixture& f) { f.Shown().Gesture().CancelPick(); },
         After::Meanwhile},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WindowFixture fixture;
        LayoutPage& page = fixture.Shown();
        c.Before(fixture);
        const std::string before = page.HintLine()->text().toStdString();
        ASSERT_TRUE(fixture.Window->SaveMapTo(m_Folder.File("saved.json")));
        const QString notice = page.HintLine()->text();
        c.Meanwhile(fixture);
        const std::string said = page.HintLine()->text().toStdString();
        EXPECT_EQ(said == notice.toStdString(), c.Says != After::Meanwhile) << said;
        NoticeTimeIsUp(page);
        const std::string expected = c.Says == After::Idle ? IdleText() : c.Says == After::Before ? before : said;
        EXPECT_EQ(page.HintLine()->text().toStdString(), expected);
    }
}

// Open Last Written Map says on the line which record it ignored and why,
// besides the status log, and which layers it opened.
TEST_F(WindowNotice, AnIgnoredRecordIsToldWhenTheLastWrittenMapIsOpened) {
    struct RecordCase {
        const char* Name;
        bool StdDamaged;
        bool FnWritten;
        bool Opened;
        const char* Opening;  // how the line starts (all of it when nothing was ignored)
    };
    const RecordCase cases[] = {
        {"standard record damaged, no Fn record", true, false, false, "上次写入的记录已忽略: "},
        {"standard record damaged, Fn record sound", true, true, true,
         "已打开上次写入的布局：Fn 层。上次写入的记录已忽略: "},
        {"both sound", false, true, true, "已打开上次写入的布局：标准层和 Fn 层。"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(m_Folder.Path() / "state");
        const RemapEditor factory(PageRemapKeys());
        ASSERT_EQ(Store().Record({0x0C45, 0x7908, false}, SaveKeyMap(factory, KeyMapLayers::StdOnly), "87Key"),
                  std::nullopt);
        if (c.FnWritten) {
            ASSERT_EQ(Store().Record({0x0C45, 0x7908, true}, SaveKeyMap(factory, KeyMapLayers::FnOnly), ""),
                      std::nullopt);
        }
        if (c.StdDamaged) std::ofstream(Record("0c45-7908-std.meta.json")) << "{\"format\": \"quillo-last-written\"";
        const std::string reason = Store().Read({0x0C45, 0x7908, false}).Reason;

        WindowFixture fixture;
        EXPECT_EQ(fixture.Window->OpenLastWrittenMap(), c.Opened);
        const std::string line = fixture.Shown().HintLine()->text().toStdString();
        EXPECT_EQ(line.rfind(c.Opening, 0), 0u) << line;
        if (c.StdDamaged) {
            ASSERT_FALSE(reason.empty());
            EXPECT_NE(line.find(reason), std::string::npos) << line;
        } else {
            EXPECT_EQ(line, c.Opening);
        }
    }
}

// On every size the hint line sits one line under the buttons and nothing
// covers any part of it (the size box's frame once crossed it): wherever
// the pointer rests on it, the line is what is there, and its tooltip shows.
TEST(HintLine, IsOneLineUnderTheButtonsAndNothingCoversIt) {
    WindowFixture fixture;
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        SCOPED_TRACE(std::string(info.Caption));
        LayoutPage& page = fixture.Show(info.Size);
        const QLabel* line = page.HintLine();
        const int buttons_bottom = page.Button(PageControl::ActivateNewMap)->geometry().bottom();
        EXPECT_EQ(page.Button(PageControl::RestoreStandardMap)->geometry().bottom(), buttons_bottom);
        EXPECT_GT(line->geometry().top(), buttons_bottom);
        EXPECT_LE(line->geometry().top() - buttons_bottom, line->fontMetrics().height());
        EXPECT_GE(line->height(), line->fontMetrics().height());
        EXPECT_LE(line->geometry().bottom(), page.height() - 1);
        for (const int y : {0, line->height() / 2, line->height() - 1}) {
            for (int x = 0; x < line->width(); x += 4) {
                const QPoint at = fixture.Window->mapFromGlobal(line->mapToGlobal(QPoint(x, y)));
                const QWidget* there = fixture.Window->childAt(at);
                ASSERT_EQ(there, line) << "at " << x << "," << y
                                       << " of the line: " << (there ? there->metaObject()->className() : "nothing");
            }
        }
    }
}

// A text longer than the line (a pick of the key with the longest name) is
// drawn whole, in the largest font at which it fits, at actual size and on
// the smallest zoom (where 6 points would be larger than the page's font).
TEST(HintLine, DrawsALongTextWholeInASmallerFont) {
    WindowFixture fixture;
    LayoutPage& page = fixture.Shown();
    int longest = 0;
    for (const int index : page.BeforeKeys().ShownKeys()) {
        if (PositionName(index).size() > PositionName(longest).size()) longest = index;
    }
    for (const double zoom : {1.0, SmallestZoom}) {
        SCOPED_TRACE(zoom);
        fixture.Window->SetZoom(zoom);
        page.Gesture().CancelPick();
        ClickKey(page.BeforeKeys(), longest);
        QLabel* line = page.HintLine();
        const int width = line->contentsRect().width();
        // Longer by a tenth than the line at the page's font, whatever the zoom.
        QString text = line->text();
        while (line->fontMetrics().horizontalAdvance(text) <= width * 11 / 10) text += QLatin1Char('.');
        line->setText(text);
        const std::optional<QFont> fitting =
            FontFittingWidth(line->font(), text, width, line->font().pointSizeF() * 6 / 8);
        ASSERT_TRUE(fitting.has_value());
        ASSERT_LE(QFontMetrics(*fitting).horizontalAdvance(text), width);

        QLabel reference(text);
        reference.setTextFormat(Qt::PlainText);
        reference.setFont(*fitting);
        reference.setPalette(line->palette());
        reference.resize(line->size());
        EXPECT_EQ(line->grab().toImage().convertToFormat(QImage::Format_RGB32),
                  reference.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}

}  // namespace
