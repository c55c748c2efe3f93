// File > Open Recent: the key-map files opened or saved last, kept in the
// settings file across starts, each opened as File > Open Map opens it.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QUndoStack>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "ui/recent_maps.h"
#include "ui/settings_file.h"
#include "ui/translations.h"
#include "window_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int Esc = 0, Tab = 37, Caps = 51, Ctrl = 76;

std::string MapText(const char* std_layer) {
    return std::string(R"({"format": "quillo-keymap", "version": 1, "std": )") + std_layer + "}";
}

// Settings of the test's own, through XDG_CONFIG_HOME as the program finds
// them; the window made after them.
struct RecentFixture {
    ScratchFolder Folder;
    ScopedVariable ConfigHome{"XDG_CONFIG_HOME", Folder.File("config")};
    WindowFixture Window;

    std::string Map(const std::string& name, const char* std_layer = R"({"Ctrl": "Caps"})") const {
        return Folder.Write(name, MapText(std_layer));
    }
    // A new window over the same settings, as after quitting and starting again.
    void Restart() {
        Window.Window.reset();
        Window.Window =
            std::make_unique<MainWindow>(Window.Keyboard, &Window.Prompter, nullptr, &Window.Chooser, &Window.Printer);
    }
    // The items of File > Open Recent as the menu shows them.
    QStringList Items() const {
        QStringList texts;
        for (QAction* action : Window.Window->RecentMenu()->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return texts;
    }
    QAction* Item(int number) const { return Window.Window->RecentMenu()->actions().at(number - 1); }
    QAction* ClearItem() const { return Window.Window->RecentMenu()->actions().back(); }
};

// What the menu lists, by file name, newest first.
std::vector<std::string> Listed(const RecentFixture& f) {
    std::vector<std::string> names;
    for (const std::string& path : f.Window.Window->Recent().Paths()) names.push_back(fs::path(path).filename());
    return names;
}

TEST(RecentMaps, OpenedAndSavedFilesAreListedNewestFirstTenAtMostAndKeptAcrossStarts) {
    struct Case {
        const char* Name;
        std::function<void(RecentFixture&)> Do;
        std::vector<std::string> Listed;  // newest first
    };
    const Case cases[] = {
        {"nothing yet", [](RecentFixture&) {}, {}},
        {"opened", [](RecentFixture& f) { ASSERT_TRUE(f.Window.Window->OpenMapFrom(f.Map("a.json"))); }, {"a.json"}},
        {"saved",
         [](RecentFixture& f) {
             ASSERT_TRUE(f.Window.Window->OpenMapFrom(f.Map("a.json")));
             ASSERT_TRUE(f.Window.Window->SaveMapTo(f.Folder.File("b.json")));
         },
         {"b.json", "a.json"}},
        {"through the file dialogs",
         [](RecentFixture& f) {
             f.Window.Chooser.Answers = {f.Folder.File("saved.json"), f.Map("opened.json")};
             f.Window.Window->SaveMap();
             f.Window.Window->OpenMap();
         },
         {"opened.json", "saved.json"}},
        {"a file again moves to the front, listed once",
         [](RecentFixture& f) {
             for (const char* name : {"a.json", "b.json", "c.json"})
                 ASSERT_TRUE(f.Window.Window->OpenMapFrom(f.Map(name)));
             ASSERT_TRUE(f.Window.Window->SaveMapTo(f.Folder.File("a.json")));
             // The same file by another spelling is the same item.
             ASSERT_TRUE(f.Window.Window->OpenMapFrom((f.Folder.Path() / "." / "b.json").string()));
         },
         {"b.json", "a.json", "c.json"}},
        {"a failed open or save adds nothing",
         [](RecentFixture& f) {
             ASSERT_TRUE(f.Window.Window->OpenMapFrom(f.Map("good.json")));
             EXPECT_FALSE(f.Window.Window->OpenMapFrom(f.Map("bad.json", R"({"Fn": "A"})")));
             EXPECT_FALSE(f.Window.Window->SaveMapTo(f.Folder.File("missing/map.json")));
         },
         {"good.json"}},
        {"the eleventh pushes the oldest out",
         [](RecentFixture& f) {
             for (int i = 1; i <= 11; ++i) {
                 // Built with append: GCC 12 at -O3 warns falsely (-Wrestrict) on "m" + std::string.
                 std::string name = "m";
                 name.append(std::to_string(i)).append(".json");
                 ASSERT_TRUE(f.Window.Window->SaveMapTo(f.Folder.File(name)));
             }
         },
         {"m11.json", "m10.json", "m9.json", "m8.json", "m7.json", "m6.json", "m5.json", "m4.json", "m3.json",
          "m2.json"}},
        {"a restart keeps the list",
         [](RecentFixture& f) {
             ASSERT_TRUE(f.Window.Window->OpenMapFrom(f.Map("a.json")));
             ASSERT_TRUE(f.Window.Window->SaveMapTo(f.Folder.File("b.json")));
             f.Restart();
         },
         {"b.json", "a.json"}},
        {"Clear the List empties it for good",
         [](RecentFixture& f) {
             ASSERT_TRUE(f.Window.Window->OpenMapFrom(f.Map("a.json")));
             f.ClearItem()->trigger();
             f.Restart();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RecentFixture f;
        c.Do(f);
        EXPECT_EQ(Listed(f), c.Listed);
        // The menu says the same, numbered with mnemonics, Clear at the end.
        QStringList expected;
        for (std::size_t i = 0; i < c.Listed.size(); ++i) {
            const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
            expected << number + QLatin1Char(' ') + QString::fromStdString(c.Listed[i]) + QStringLiteral(" (") +
                            QString::fromStdString(f.Folder.Path().string()) + QLatin1Char(')');
        }
        if (c.Listed.empty()) expected << QStringLiteral("No recent maps");
        expected << QStringLiteral("-") << QStringLiteral("&Clear the List");
        EXPECT_EQ(f.Items(), expected);
        EXPECT_EQ(f.ClearItem()->isEnabled(), !c.Listed.empty());
        if (!c.Listed.empty()) {
            EXPECT_EQ(f.Item(1)->statusTip().toStdString(), f.Folder.File(c.Listed[0]));
        }
    }
}

// An item opens its file as File > Open Map does: the same one undo step,
// the same refusals (the file stays listed), the file to the front; a file
// that is gone is said so, leaves the list, and the page keeps its edits.
TEST(RecentMaps, AnItemOpensItsFileAsOpenMapDoesAndAFileThatIsGoneLeavesTheList) {
    const WindowTranslations english(EnglishLanguage);
    RecentFixture f;
    const std::string first = f.Map("first.json", R"({"Ctrl": "Caps"})");
    const std::string hides = f.Map("hides.json", R"({"Home": "A"})");
    const std::string gone = f.Map("gone.json");
    for (const std::string& path : {first, hides, gone}) ASSERT_TRUE(f.Window.Window->OpenMapFrom(path));
    LayoutPage& page = f.Window.Show(LayoutSize::Key98);
    Drag(page, Tab, Esc);
    const KeyCodeTable edited = page.Model().Editor().StdTable();
    f.Window.Prompter.Messages.clear();

    // The 98Key page has no Home: refused as Open Map refuses it, still listed.
    ASSERT_EQ(Listed(f), (std::vector<std::string>{"gone.json", "hides.json", "first.json"}));
    f.Item(2)->trigger();
    ASSERT_EQ(f.Window.Prompter.Messages.size(), 1u);
    EXPECT_EQ(
        f.Window.Prompter.Messages[0].rfind("The key map was not opened; the keys on the page are unchanged.\n\n" +
                                                hides + ": it changes keys that 98Key does not show: Home",
                                            0),
        0u)
        << f.Window.Prompter.Messages[0];
    EXPECT_EQ(page.Model().Editor().StdTable(), edited);
    EXPECT_EQ(Listed(f), (std::vector<std::string>{"gone.json", "hides.json", "first.json"}));

    fs::remove(gone);
    f.Item(1)->trigger();
    ASSERT_EQ(f.Window.Prompter.Messages.size(), 2u);
    EXPECT_EQ(f.Window.Prompter.Messages[1],
              "The key map was not opened: the file " + gone +
                  " is no longer there (moved, renamed or deleted), so it was taken off the recent list. The keys on "
                  "the page are unchanged.\n\nUse File > Open Map... to find it where it is now.");
    EXPECT_EQ(f.Window.Prompter.Icons[1], PromptIcon::Warning);
    EXPECT_EQ(page.Model().Editor().StdTable(), edited);
    EXPECT_EQ(Listed(f), (std::vector<std::string>{"hides.json", "first.json"}));

    const int steps = page.Model().UndoStack().count();
    f.Item(2)->trigger();
    EXPECT_EQ(f.Window.Prompter.Messages.size(), 2u) << f.Window.Prompter.Messages.back();
    EXPECT_EQ(page.AfterKeys().Caption(Ctrl), QStringLiteral("Caps"));
    EXPECT_EQ(page.AfterKeys().Caption(Esc), QStringLiteral("Esc")) << "the page's edits were replaced";
    ASSERT_EQ(page.Model().UndoStack().count(), steps + 1);
    EXPECT_EQ(page.Model().UndoStack().undoText(), QStringLiteral("Open Map first.json"));
    EXPECT_FALSE(page.Model().HasUnsafeEdits()) << "what a file holds is as safe as the file";
    EXPECT_EQ(Listed(f), (std::vector<std::string>{"first.json", "hides.json"}));
    EXPECT_EQ(f.Window.Chooser.Worked.back(), first) << "the next file dialog starts in its folder";
    page.Model().UndoStack().undo();
    EXPECT_EQ(page.Model().Editor().StdTable(), edited);
}

// The settings file may be edited by hand or left by another version: what
// is not an absolute path, repeats, or lies beyond the tenth is not offered.
TEST(RecentMaps, OnlyUsableEntriesOfTheSettingsAreOffered) {
    ScratchFolder folder;
    const QString settings_path = QString::fromStdString(folder.File("quillo.conf"));
    {
        QSettings settings(settings_path, QSettings::IniFormat);
        QStringList kept{
            QStringLiteral("relative.json"), QStringLiteral("/a.json"),          QString(),
            QStringLiteral("/a.json"),       QStringLiteral("/with%00nul.json"), QStringLiteral("/caf%C3%A9%FF.json")};
        for (int i = 0; i < 20; ++i) kept << QStringLiteral("/m%1.json").arg(i);
        settings.setValue(QStringLiteral("File/RecentMaps"), kept);
    }
    RecentMaps recent(settings_path);
    const std::vector<std::string> paths = recent.Paths();
    ASSERT_EQ(paths.size(), RecentMaps::Limit);
    EXPECT_EQ(paths[0], "/a.json");
    // A name that is not UTF-8 is kept byte for byte.
    EXPECT_EQ(paths[1], "/caf\xC3\xA9\xFF.json");
    EXPECT_EQ(paths[2], "/m0.json");
    ASSERT_TRUE(recent.Add("/caf\xC3\xA9\xFF.json"));
    EXPECT_EQ(recent.Paths()[0], "/caf\xC3\xA9\xFF.json");
    EXPECT_EQ(recent.Paths()[1], "/a.json");
    // What the settings file's own syntax uses comes back as it went in.
    for (const std::string& odd : {std::string("/maps/ a, b; \"c\" = d\\ .json "), std::string("/%41%.json"),
                                   std::string("/[File]\nRecentMaps=x")}) {
        SCOPED_TRACE(odd);
        ASSERT_TRUE(recent.Add(odd));
        EXPECT_EQ(RecentMaps(settings_path).Paths()[0], odd);
    }
}

// A settings file that cannot be written is said on the hint line; the map
// itself was saved.
TEST(RecentMaps, ASettingsFileThatCannotBeWrittenIsSaid) {
    RecentFixture f;
    fs::create_directories(fs::path(SettingsFilePath().toStdString()));  // a folder where the file would be
    ASSERT_TRUE(f.Window.Window->SaveMapTo(f.Folder.File("a.json")));
    EXPECT_EQ(f.Window.Shown().HintLine()->text().toStdString(),
              "已保存 a.json：标准层和 Fn 层。 最近打开的列表没有更新：设置文件无法写入。请检查配置文件夹是否可写。");
    EXPECT_TRUE(fs::exists(f.Folder.File("a.json")));
}

}  // namespace
