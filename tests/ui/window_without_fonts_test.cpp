// The window as started on a system without a single font: Qt then draws
// every text as nothing, so the program says why on stderr, once.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <string>

#include "tests/scratch_folder.h"

namespace {

constexpr const char* NoFonts = "quillo: no fonts were found, so the window shows no text";

TEST(WindowWithoutFonts, SaysSoOnceOnStderr) {
    ScratchFolder folder;
    // A fontconfig that looks for fonts in an empty folder only.
    const std::string config = folder.Write(
        "fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>" +
                          folder.File("none") + "</dir><cachedir>" + folder.File("cache") +
                          "</cachedir></fontconfig>\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), QString::fromStdString(config));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(folder.File("state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folder.Path().string()));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setReadChannel(QProcess::StandardError);
    program.start(QStringLiteral(QUILLO_BINARY),
                  {QStringLiteral("--simulate=") + QString::fromStdString(folder.File("tables.log"))});
    ASSERT_TRUE(program.waitForStarted(30000));
    std::string said;
    while (said.find(NoFonts) == std::string::npos && program.waitForReadyRead(60000)) {
        said += program.readAllStandardError().toStdString();
    }
    // A little longer, for a second message that should not come.
    program.waitForReadyRead(500);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    said += program.readAllStandardError().toStdString();
    const std::size_t first = said.find(NoFonts);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(NoFonts, first + 1), std::string::npos) << said;
    EXPECT_NE(said.find("install a font package"), std::string::npos) << said;
}

}  // namespace
