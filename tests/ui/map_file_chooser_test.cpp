// Where the file dialogs start: the folder of the last file that worked,
// never the one of a failed save, never a pseudo filesystem.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>

#include "tests/scratch_folder.h"
#include "ui/main_window.h"
#include "ui/map_file_chooser.h"
#include "window_test_support.h"

namespace {

// The table tests the folder check by itself; the chooser below is then given one good path and
// one under /proc.
TEST(MapFileChooser, PseudoFilesystemsAreNoPlaceToStartIn) {
    ScratchFolder folder;
    const struct {
        QString Folder;
        bool Pseudo;
    } cases[] = {
        {QStringLiteral("/proc"), true},         {QStringLiteral("/proc/self"), true},
        {QStringLiteral("/proc/self/fd"), true}, {QStringLiteral("/sys/class"), true},
        {QStringLiteral("/dev"), true},          {QStringLiteral("/dev/../proc"), true},
        {QDir::homePath(), false},               {QString::fromStdString(folder.Path().string()), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPseudoFilesystemFolder(c.Folder), c.Pseudo) << c.Folder.toStdString();
    }

    DialogMapFileChooser chooser;
    EXPECT_EQ(chooser.StartFolder(), QDir::homePath());
    const QString good = QString::fromStdString(folder.File("map.json"));
    chooser.Succeeded(good);
    EXPECT_EQ(chooser.StartFolder(), QString::fromStdString(folder.Path().string()));
    // Reported after a good path on purpose: the start folder must stay at the scratch folder,
    // which a fall back to the home folder would not satisfy.
    chooser.Succeeded(QStringLiteral("/proc/self/mine.json"));
    EXPECT_EQ(chooser.StartFolder(), QString::fromStdString(folder.Path().string()));
}

TEST(MapFileChooser, OnlyAPathThatWorkedIsToldToTheChooser) {
    ScratchFolder folder;
    WindowFixture fixture;
    QAction* save = MenuAction(*fixture.Window, QStringLiteral("&File"), QStringLiteral("&Save Map..."));
    // Stops the test here, since a null action would be dereferenced by the triggers below.
    ASSERT_NE(save, nullptr);
    const std::string good = folder.File("saved.json");
    // One answer per trigger, in this order: the first save is refused, the second writes
    // saved.json.
    fixture.Chooser.Answers = {"/proc/mine.json", good};
    save->trigger();  // refused: a warning, no file
    save->trigger();
    // Two questions show that both triggers reached the chooser, so the /proc path is absent from
    // Worked because its save failed, not because it was never offered.
    EXPECT_EQ(fixture.Chooser.Asked, 2);
    EXPECT_EQ(fixture.Chooser.Worked, std::vector<std::string>{good});
}

}  // namespace
