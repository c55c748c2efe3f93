/*
 * Starts one QApplication with a fixed button palette for the whole test program and lends tests a
 * shared window and key images. The environment registered at load time builds the application in
 * SetUp; TestHost makes its window on first call, so it must not run before that.
 */
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "ui/keyboard_view.h"

QPalette TestPalette() {
    QPalette palette = QApplication::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Button, TestColours::Face);
        palette.setColor(group, QPalette::ButtonText, TestColours::Text);
        palette.setColor(group, QPalette::Light, TestColours::Highlight);
        palette.setColor(group, QPalette::Midlight, TestColours::Light);
        palette.setColor(group, QPalette::Shadow, TestColours::DarkShadow);
        palette.setColor(group, QPalette::Dark, TestColours::Shadow);
    }
    return palette;
}

namespace {

// One application for the whole test program, made before the first test.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, so they must outlive this call.
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        App = new QApplication(argc, argv);
        QApplication::setPalette(TestPalette());
    }
    void TearDown() override {
        // Widgets must go before the application; deleting a null Host is harmless when no test
        // asked for it.
        delete Host;
        delete App;
    }
    QApplication* App = nullptr;
    QWidget* Host = nullptr;
};

// GoogleTest owns and deletes the environment; this pointer only gives TestHost access.
QtEnvironment* const Environment = static_cast<QtEnvironment*>(::testing::AddGlobalTestEnvironment(new QtEnvironment));

}  // namespace

QWidget& TestHost() {
    if (Environment->Host == nullptr) {
        Environment->Host = new QWidget;
        Environment->Host->resize(300, 200);
        Environment->Host->show();
    }
    // Other tests' windows may have taken the activation; keys need it for focus.
    if (!Environment->Host->isActiveWindow()) {
        Environment->Host->activateWindow();
        // A timeout is ignored here, so the window may still be inactive on return.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(Environment->Host);
    }
    return *Environment->Host;
}

QImage Render(KeyboardView& view, int index) {
    QApplication::processEvents();
    // One fixed pixel format lets images be compared directly.
    return view.grab(view.KeyRect(index)).toImage().convertToFormat(QImage::Format_RGB32);
}
