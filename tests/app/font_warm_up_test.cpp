#include "app/font_warm_up.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

void StartWithoutApplication() {
    {
        const FontWarmUp warm_up;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What Qt's font database gives back when it goes; none came here.
    FcFini();
    std::exit(0);
}

void StartWithApplication(bool early_end) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "font_warm_up_test";
    char* argv[] = {name, nullptr};
    bool measured = true;
    bool listed = true;
    {
        // As the window start holds them: the warm-up ends first.
        std::unique_ptr<QGuiApplication> app;
        FontWarmUp warm_up;
        app = std::make_unique<QGuiApplication>(argc, argv);
        warm_up.ApplicationMade();
        warm_up.ApplicationMade();  // said once is enough
        if (!early_end) {
            measured = QFontMetricsF(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Key")) > 0;
            listed = !QFontDatabase::families().isEmpty();
        }
        // An early end (a keyboard that cannot be reached): both go at once,
        // the font database perhaps still being filled.
    }
    std::exit(measured && listed ? 0 : 1);
}

// A window start that ends before its application exists (the display
// cannot be opened): the warm-up must not touch Qt's font database, which
// aborts the program without an application, and must end.
TEST(FontWarmUp, EndsWithoutTheFontDatabaseWhenNoApplicationCame) {
    EXPECT_EXIT(StartWithoutApplication(), testing::ExitedWithCode(0), "");
}

// With the application: the font database is filled beside the main
// thread's own text, which measures as usual; the warm-up ends before the
// application does, also when the start ends at once.
TEST(FontWarmUp, FillsTheFontDatabaseOnceTheApplicationExists) {
    EXPECT_EXIT(StartWithApplication(false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(StartWithApplication(true), testing::ExitedWithCode(0), "");
}

}  // namespace
