#include "app/font_warm_up.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

void StartWithoutApplication() {
    {
        const FontWarmUp warm_up;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::exit(0);
}

void StartWithApplication() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    FontWarmUp warm_up;
    int argc = 1;
    char name[] = "font_warm_up_test";
    char* argv[] = {name, nullptr};
    const QGuiApplication app(argc, argv);
    warm_up.ApplicationMade();
    warm_up.ApplicationMade();  // said once is enough
    const bool measured = QFontMetricsF(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Key")) > 0;
    const bool listed = !QFontDatabase::families().isEmpty();
    std::exit(measured && listed ? 0 : 1);
}

// A window start that ends before its application exists (the display
// cannot be opened, a keyboard cannot be reached): the warm-up must not
// touch Qt's font database, which aborts the program without an
// application, and must end.
TEST(FontWarmUp, EndsWithoutTheFontDatabaseWhenNoApplicationCame) {
    EXPECT_EXIT(StartWithoutApplication(), testing::ExitedWithCode(0), "");
}

// With the application: the font database is filled beside the main
// thread's own text, which measures as usual; the warm-up ends when it goes.
TEST(FontWarmUp, FillsTheFontDatabaseOnceTheApplicationExists) {
    EXPECT_EXIT(StartWithApplication(), testing::ExitedWithCode(0), "");
}

}  // namespace
