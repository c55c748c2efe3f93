/*
 * Checks which language the window chooses and what it then says. Tables of locale settings test
 * the choice; single messages are tested by driving a window with a simulated keyboard into a
 * situation and comparing the complete text in both languages. A walk collects the texts of
 * widgets, menus and keys in a repeatable order, so two walks can be compared entry by entry. A
 * WindowTranslations object has to exist before the window is made and while its texts are read,
 * since the translation ends with it. The last test looks up pairs of texts in the user reference.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QTranslator>
#include <QUndoGroup>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/write_lock.h"
#include "layouts/page_key_table.h"
#include "records/last_written.h"
#include "session/device_context.h"
#include "session/id_field.h"
#include "session/keyboard_status_tracker.h"
#include "session/write_session.h"
#include "tests/scoped_variable.h"
#include "tests/scratch_folder.h"
#include "tests/source_file.h"
#include "ui/about_dialog.h"
#include "ui/access_fix_dialog.h"
#include "ui/keyboard_status_line.h"
#include "ui/keyboard_view.h"
#include "ui/layout_page.h"
#include "ui/translations.h"
#include "window_test_support.h"

namespace {

constexpr int Caps = 51, Ctrl = 76, Q = 38;

// ---------------------------------------------------------------------------
// Choosing the language.

struct LanguageCase {
    const char* Name;
    // The initialisers below give the variables in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
    LanguageEnvironment Environment;
    // Often the opposite of the expected language, so that falling back to it by mistake shows:
    // LANG=de_DE.UTF-8 with a Chinese system has to give English.
    QString SystemLocale;
    QString Expected;
};

TEST(WindowLanguage, FollowsTheLocaleVariablesAsGettextDoesAndLanguageUnderLangC) {
    const QString en = EnglishLanguage;
    const QString zh = ChineseLanguage;
    // A LANGUAGE list is read from the left and entries without a translation are passed over:
    // "fr:de:zh_CN:en" skips fr and de and stops at zh_CN, so en is not reached. A new rule of
    // precedence needs a row in which the competing variables disagree.
    const LanguageCase cases[] = {
        {"LANG zh_CN", {"", "", "", "zh_CN.UTF-8"}, "en_US", zh},
        {"LANG zh_TW: any Chinese", {"", "", "", "zh_TW.UTF-8"}, "en_US", zh},
        {"LANG zh (no territory)", {"", "", "", "zh"}, "C", zh},
        {"LANG de_DE: not a language we have", {"", "", "", "de_DE.UTF-8"}, "zh_CN", en},
        {"LANG en_GB", {"", "", "", "en_GB.UTF-8"}, "zh_CN", en},
        {"LC_MESSAGES over LANG", {"", "", "zh_CN.UTF-8", "en_US.UTF-8"}, "en_US", zh},
        {"LC_ALL over LC_MESSAGES", {"", "en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8"}, "zh_CN", en},
        {"LANGUAGE over the locale", {"en", "", "", "zh_CN.UTF-8"}, "zh_CN", en},
        {"LANGUAGE zh over an English locale", {"zh_CN", "", "", "en_US.UTF-8"}, "en_US", zh},
        {"LANGUAGE: first language we have wins", {"fr:de:zh_CN:en", "", "", "en_US.UTF-8"}, "en_US", zh},
        {"LANGUAGE: English before Chinese", {"fr:en_GB:zh_CN", "", "", "zh_CN.UTF-8"}, "zh_CN", en},
        {"LANGUAGE of none we have: the locale", {"fr:de", "", "", "zh_CN.UTF-8"}, "en_US", zh},
        // The C locale of a fresh Debian: LANGUAGE is the user's one way to ask.
        {"LANGUAGE under LANG=C.UTF-8", {"zh_CN", "", "", "C.UTF-8"}, "zh_CN", zh},
        {"LANGUAGE under LANG=C", {"zh_CN:en", "", "", "C"}, "en_US", zh},
        {"LANGUAGE under the system's C.UTF-8", {"zh_CN", "", "", ""}, "C", zh},
        {"LANGUAGE en under LANG=C.UTF-8", {"en", "", "", "C.UTF-8"}, "zh_CN", en},
        {"LANG=C.UTF-8 alone", {"", "", "", "C.UTF-8"}, "zh_CN", en},
        // A C locale asked for the messages themselves, as scripts do: untranslated.
        {"LANGUAGE ignored under LC_ALL=C", {"zh_CN", "C", "", ""}, "zh_CN", en},
        {"LANGUAGE ignored under LC_ALL=C.UTF-8", {"zh_CN", "C.UTF-8", "", "zh_CN.UTF-8"}, "zh_CN", en},
        {"LANGUAGE ignored under LC_MESSAGES=POSIX", {"zh_CN", "", "POSIX", "zh_CN.UTF-8"}, "zh_CN", en},
        {"POSIX locale", {"", "POSIX", "", ""}, "zh_CN", en},
        {"nothing set: the system's locale", {"", "", "", ""}, "zh_CN", zh},
        {"nothing set, English system", {"", "", "", ""}, "en_US", en},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ChooseLanguage(c.Environment, c.SystemLocale), c.Expected);
    }
}

TEST(WindowLanguage, BothTranslationsAreCarriedInsideAndQtsLoadWhereInstalled) {
    for (const QString& language : {EnglishLanguage, ChineseLanguage}) {
        SCOPED_TRACE(language.toStdString());
        // Lives for one round of the loop, so the second language is loaded after the first has
        // been removed.
        const WindowTranslations translations(language);
        EXPECT_TRUE(translations.ProgramLoaded());
        const QString qt_file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                                    .filePath(QStringLiteral("qtbase_") + language + ".qm");
        // Qt's own translations belong to the system and may not be installed. The test therefore
        // asks that they count as loaded exactly when the file is there, and passes on a machine
        // without them.
        EXPECT_EQ(translations.QtLoaded(), QFile::exists(qt_file)) << qt_file.toStdString();
    }
    // Gone with the object: the texts are the sources' again.
    EXPECT_EQ(CoreText("DeviceMessages", "未找到设备!"), QStringLiteral("未找到设备!"));
}

// ---------------------------------------------------------------------------
// What the window says, in both languages.

// The status log without its time stamps, one entry per line.
std::string LogLines(LayoutPage& page) {
    QString log = QString::fromStdString(page.Writes().StatusLogText());
    // Cuts the stamp together with the line's end: "Keyboard found (12:34:56)\r\n" becomes
    // "Keyboard found\n", which the cases can compare exactly.
    log.replace(QRegularExpression(QStringLiteral(R"( \(\d\d:\d\d:\d\d\)\r\n)")), QStringLiteral("\n"));
    return log.toStdString();
}

// The status line after a fresh look at the keyboard as the case set it up
// (the window had its first look when it was made).
std::string StatusLineText(WindowFixture& fixture) {
    fixture.Window->StatusLine()->Refresh();
    return fixture.Window->StatusLine()->Text().toStdString();
}

// click() runs the connected slots before it returns, which is why callers read messages and logs
// straight afterwards.
void Press(WindowFixture& fixture, PageControl control) { fixture.Shown().Button(control)->click(); }

// The placeholder lets a case without a message fail with a readable difference; back() on an
// empty vector would be undefined.
std::string LastMessage(const WindowFixture& fixture) {
    return fixture.Prompter.Messages.empty() ? std::string("(no message)") : fixture.Prompter.Messages.back();
}

std::string HintText(WindowFixture& fixture) { return fixture.Shown().HintLine()->text().toStdString(); }

std::string ActivateAndTell(WindowFixture& fixture) {
    Press(fixture, PageControl::ActivateNewMap);
    return LastMessage(fixture);
}

// The simulated keyboard's path: the lock cases take the write lock for it, and the status texts
// quote it in both languages.
const std::string Node = SimulatedKeyboard::KeyboardPath;
// The failure's own words, which are appended untranslated in either language.
const std::string ListCause = "simulated: the interface list is unavailable";

// Say runs once for each language, each time on a new window, so a case has to build its whole
// situation itself. Both strings are compared complete, with punctuation and line breaks.
struct SaidCase {
    const char* Name;
    std::function<std::string(WindowFixture&)> Say;  // sets the situation up, answers what the window said
    std::string Chinese;                             // exactly today's
    std::string English;                             // exactly the English .ts
};

// The folder has to outlive the returned cases, because several of them keep a reference to it and
// write files there when they run.
std::vector<SaidCase> SaidCases(const ScratchFolder& folder) {
    const std::string bad_map =
        folder.Write("bad.json", R"({"format": "quillo-keymap", "version": 1, "std": {"Fn": "A"}})");
    // The reason begins with the file's path, so it can only be put together once the file has
    // been written.
    const std::string bad_reason = bad_map + ": std[\"Fn\"]: the Fn key cannot be remapped; it must stay reachable";
    const std::string good_map =
        folder.Write("good.json", R"({"format": "quillo-keymap", "version": 1, "std": {"Ctrl": "Caps"}})");
    // The two map paths are captured by value: they are locals, gone by the time the cases run.
    return {
        // The outcomes of the two upload commands.
        {"new map activated", ActivateAndTell, "启用新布局成功!\n标准层。",
         "The new key map is now active on the keyboard.\nStandard layer."},
        {"standard map restored",
         [](WindowFixture& f) {
             Press(f, PageControl::RestoreStandardMap);
             return LastMessage(f);
         },
         "恢复标准布局成功!", "The keyboard has its standard key map again."},
        {"keyboard not found",
         [](WindowFixture& f) {
             f.Keyboard.Unplug();
             return ActivateAndTell(f);
         },
         "未找到设备!", "No keyboard found. Check that it is plugged in."},
        {"no permission",
         [](WindowFixture& f) {
             // Stands for a missing permission and leads to the advice about the udev rule; the
             // plain WriteOpen failure in the next case gives the general message instead.
             f.Keyboard.Fail(SimStep::WriteOpenAccess);
             return ActivateAndTell(f);
         },
         "没有写入设备的权限!请安装 udev 规则 70-quillo.rules，然后重新插拔键盘，或执行 udevadm control --reload-rules && "
         "udevadm trigger 重新加载 udev 规则。",
         "No permission to write to the keyboard. Install the udev rule 70-quillo.rules, then unplug and replug the "
         "keyboard, or reload the udev rules with udevadm control --reload-rules && udevadm trigger."},
        {"open for writing failed",
         [](WindowFixture& f) {
             f.Keyboard.Fail(SimStep::WriteOpen);
             return ActivateAndTell(f);
         },
         "写访问打开设备失败!键盘布局没有改变。",
         "The keyboard could not be opened for writing. Its key map is unchanged."},
        {"a report failed",
         [](WindowFixture& f) {
             f.Keyboard.Fail(SimStep::FeatureWrite, 2);
             return ActivateAndTell(f);
         },
         "写入设备失败!键盘可能只收到部分布局，请检查连接后重试。",
         "Writing to the keyboard failed. It may have received only part of the key map; check the connection and "
         "try again."},
        {"another writer",
         [](WindowFixture& f) {
             // Zero milliseconds means not waiting for another holder. The lock is held until the
             // lambda returns, and the returned message is made before that, so the upload meets a
             // lock that is taken.
             const std::optional<WriteLock> held = WriteLock::Acquire(Node, std::chrono::milliseconds(0));
             // Without the lock the upload would be an ordinary one. This text matches neither
             // language, so the case fails with its cause.
             if (!held) return std::string("(the test could not take the write lock)");
             return ActivateAndTell(f);
         },
         "另一个 Quillo 正在写入键盘!键盘布局没有改变，请稍后重试。",
         "Another Quillo is writing to the keyboard. The key map is unchanged; try again in a moment."},
        // The hidden id fields.
        {"vendor id malformed",
         [](WindowFixture& f) {
             f.Shown().VendorIdEdit()->setText(QStringLiteral("xyz"));
             Press(f, PageControl::ActivateNewMap);
             // The first message, not the last: the complaint about the field is what counts,
             // whatever the command reports after it.
             return f.Prompter.Messages.empty() ? std::string() : f.Prompter.Messages.front();
         },
         "厂商ID(VID)输入格式错误。请重新输入。",
         "The vendor ID (VID) is not a valid hexadecimal number. Please enter it again."},
        {"product id malformed",
         [](WindowFixture& f) {
             // These are hexadecimal digits, but five of them: 0x12345 is above 0xFFFF, the
             // largest 16-bit product ID. The case covers length, where the vendor ID's covers
             // wrong characters.
             f.Shown().ProductIdEdit()->setText(QStringLiteral("12345"));
             Press(f, PageControl::ActivateNewMap);
             return f.Prompter.Messages.empty() ? std::string() : f.Prompter.Messages.front();
         },
         "产品ID(PID)输入格式错误。请重新输入。",
         "The product ID (PID) is not a valid hexadecimal number. Please enter it again."},
        // The status log: every step of a search and a write, and a list that cannot be had.
        {"log of a write that failed",
         [](WindowFixture& f) {
             f.Keyboard.Fail(SimStep::FeatureWrite, 1);
             Press(f, PageControl::ActivateNewMap);
             return LogLines(f.Shown());
         },
         "开始查找设备\n设备已经找到\n写访问打开设备成功\n写入设备失败\n",
         "Looking for the keyboard\nKeyboard found\nKeyboard opened for writing\nWriting to the keyboard failed\n"},
        {"log of an open that failed",
         [](WindowFixture& f) {
             f.Keyboard.Fail(SimStep::WriteOpen);
             Press(f, PageControl::ActivateNewMap);
             return LogLines(f.Shown());
         },
         "开始查找设备\n设备已经找到\n写访问打开设备失败\n",
         "Looking for the keyboard\nKeyboard found\nCould not open the keyboard for writing\n"},
        {"log of a list that cannot be had",
         [](WindowFixture& f) {
             f.Keyboard.Fail(SimStep::List);
             Press(f, PageControl::ActivateNewMap);
             return LogLines(f.Shown());
         },
         std::string("开始查找设备\n获取设备列表失败: ") + ListCause + "\n",
         std::string("Looking for the keyboard\nCould not get the list of devices: ") + ListCause + "\n"},
        {"log of another writer",
         [](WindowFixture& f) {
             // Not read again, but it needs a name: a temporary would give the lock back before
             // the button is pressed. The expected log shows that the lock is met after the device
             // has been opened.
             const std::optional<WriteLock> held = WriteLock::Acquire(Node, std::chrono::milliseconds(0));
             Press(f, PageControl::ActivateNewMap);
             return LogLines(f.Shown());
         },
         "开始查找设备\n设备已经找到\n写访问打开设备成功\n另一个程序正在写入设备\n",
         "Looking for the keyboard\nKeyboard found\nKeyboard opened for writing\nAnother program is writing to the "
         "keyboard\n"},
        // The keyboard status line.
        {"status: writable", StatusLineText, std::string("键盘已连接，可以写入（") + Node + "）",
         std::string("Keyboard connected and ready to write (") + Node + ")"},
        {"status: no permission",
         [](WindowFixture& f) {
             f.Keyboard.Fail(SimStep::WriteOpenAccess);
             return StatusLineText(f);
         },
         std::string("键盘已连接，但当前用户没有写入权限：需要安装 udev 规则 70-quillo.rules。（") + Node +
             "） <a href=\"fix\">如何修复...</a>",
         std::string("Keyboard connected, but you may not write to it: the udev rule 70-quillo.rules is needed (") +
             Node + "). <a href=\"fix\">How to fix...</a>"},
        {"status: open fails otherwise",
         [](WindowFixture& f) {
             // The look at the device fails with an input/output error and not for lack of
             // permission, so the text quotes the cause and offers no link to the fix.
             f.Keyboard.Fail(SimStep::AccessProbe);
             return StatusLineText(f);
         },
         std::string("键盘已连接，但无法打开（") + Node + "）：simulated: Input/output error",
         std::string("Keyboard connected, but it cannot be opened (") + Node + "): simulated: Input/output error"},
        {"status: not connected",
         [](WindowFixture& f) {
             f.Keyboard.Unplug();
             return StatusLineText(f);
         },
         "键盘未连接", "Keyboard not connected"},
        // Key-map errors: the window's sentence around the file's own reason, which stays as it is.
        {"key map refused",
         [bad_map](WindowFixture& f) {
             // The return value is not needed, as the message box is what the case compares. The
             // file's reason stands inside it in English in both languages.
             f.Window->OpenMapFrom(bad_map);
             return LastMessage(f);
         },
         std::string("键盘布局没有打开，页面上的按键没有改变。\n\n") + bad_reason + "\n\n请修改文件或选择其他文件。",
         std::string("The key map was not opened; the keys on the page are unchanged.\n\n") + bad_reason +
             "\n\nCorrect the file or choose another one."},
        {"key map not saved",
         [&folder](WindowFixture& f) {
             // The folder "missing" does not exist, so the save fails with the system's own error
             // text, which is not translated either.
             f.Window->SaveMapTo(folder.File("missing/map.json"));
             return LastMessage(f);
         },
         std::string("键盘布局没有保存。\n\n") + folder.File("missing/map.json") +
             ": cannot be written: No such file or directory\n\n请选择其他文件夹或文件名后重试。",
         std::string("The key map was not saved.\n\n") + folder.File("missing/map.json") +
             ": cannot be written: No such file or directory\n\nChoose another folder or file name and try again."},
        // What the file commands did, on the hint line.
        {"map saved",
         [&folder](WindowFixture& f) {
             // Both languages use the same folder, so the second run saves over the file of the
             // first and still has to say the same.
             f.Window->SaveMapTo(folder.File("mine.json"));
             return HintText(f);
         },
         "已保存 mine.json：标准层和 Fn 层。", "Saved mine.json: standard and Fn layers."},
        {"map opened",
         [good_map](WindowFixture& f) {
             f.Window->OpenMapFrom(good_map);
             return HintText(f);
         },
         "已打开 good.json：标准层和 Fn 层。", "Opened good.json: standard and Fn layers."},
        {"picture exported",
         [&folder](WindowFixture& f) {
             f.Window->ExportPictureTo(folder.File("sheet.svg"));
             return HintText(f);
         },
         "已导出图片 sheet.svg：标准层和 Fn 层。", "Exported the picture sheet.svg: standard and Fn layers."},
        {"printed",
         [&folder](WindowFixture& f) {
             f.Printer.PdfPath = folder.File("printed.pdf");
             f.Window->PrintPicture();
             return HintText(f);
         },
         "已打印：标准层和 Fn 层。", "Printed: standard and Fn layers."},
        {"last written map opened",
         [](WindowFixture& f) {
             // The upload has to come first, since it makes the record that is opened next. It
             // wrote the standard layer, and so the hint names that layer alone.
             Press(f, PageControl::ActivateNewMap);
             f.Window->OpenLastWrittenMap();
             return HintText(f);
         },
         "已打开上次写入的布局：标准层。", "Opened the map last written: standard layer."},
        // The question before edits are lost, and its button.
        {"quit question",
         [](WindowFixture& f) {
             Drag(f.Shown(), Caps, Ctrl);
             // A second edit on a page that is not shown, made directly in its model, so that the
             // question has two sizes to list. The drag before it edited the page shown at the
             // start, 120Key.
             f.Window->Page(LayoutSize::Key87).Model().Editor().Drop(Layer::Std, Caps, Ctrl);
             f.Window->reject();
             return f.Prompter.Questions.empty()
                        ? std::string("(no question)")
                        : f.Prompter.Questions.back() + " [" + f.Prompter.ProceedButtons.back() + "]";
         },
         "120Key, 87Key 上的编辑既没有写入键盘，也没有保存到键盘布局文件，现在退出将丢失这些编辑。 [退出]",
         "The edits on 120Key, 87Key were neither written to the keyboard nor saved to a key map file; quitting now "
         "loses them. [Quit]"},
    };
}

// The write lock and the record of writes in folders of the walk's own: the
// programs of other tests running meanwhile neither hold the lock nor see it
// held, and every walk starts with no record, whatever ran before it.
class PrivateFolders {
private:
    // Has to stay the first member: the two below read its path while they are initialised, and
    // they are destroyed before it.
    ScratchFolder m_Folder;
    ScopedVariable m_Runtime{"XDG_RUNTIME_DIR", m_Folder.Path().string()};
    ScopedVariable m_State{"XDG_STATE_HOME", (m_Folder.Path() / "state").string()};
};

TEST(WindowTexts, EachMessageIsTodaysInChineseAndTheTranslationsInEnglish) {
    // Created before any window and shared by all cases, so a record of a write can still be there
    // in a later case. A case that depends on the record therefore makes its own.
    const PrivateFolders folders;
    ScratchFolder folder;
    const std::vector<SaidCase> cases = SaidCases(folder);
    for (const bool chinese : {true, false}) {
        // Made before the windows of this round and destroyed after them, so that each window is
        // built and read in one language.
        const WindowTranslations translations(chinese ? ChineseLanguage : EnglishLanguage);
        for (const SaidCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (chinese ? " (zh_CN)" : " (en)"));
            // A new window for each case: failures set on the keyboard, messages and edits do not
            // reach the next one.
            WindowFixture fixture;
            EXPECT_EQ(c.Say(fixture), chinese ? c.Chinese : c.English);
        }
    }
}

// ---------------------------------------------------------------------------
// Every text of the window.

// A text of the window and where it was found.
struct FoundText {
    QString Where;
    QString Text;
    // Compares place and text together, so two walks that drifted apart differ in Where even if
    // the texts happen to agree.
    bool operator==(const FoundText&) const = default;
};

// Collects texts in the order they are visited and keeps repeats. Two walks that take the same
// steps thus line up index by index, which the comparison with today's window relies on.
class TextWalk {
public:
    void Add(const QString& where, QString text) {
        // The status log's time stamps and the times of recorded writes
        // differ from walk to walk.
        text.replace(QRegularExpression(QStringLiteral(R"(\(\d\d:\d\d:\d\d\))")), QStringLiteral("(time)"));
        // "2026-12-15 10:42" becomes "(date and time)", so two walks made in different minutes
        // stay equal.
        text.replace(QRegularExpression(QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d)")),
                     QStringLiteral("(date and time)"));
        // Empty texts are left out. A text that is empty in one walk alone therefore makes the two
        // lists differ in length.
        if (!text.isEmpty()) m_Found.push_back({where, text});
    }

    // Every widget under top, shown or hidden, with the texts a user or a
    // screen reader can get at.
    void Widgets(QWidget* top, const QString& where) {
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        // findChildren gives the descendants without top itself, whose title and tooltip count
        // too.
        widgets.prepend(top);
        for (int i = 0; i < widgets.size(); ++i) {
            QWidget* w = widgets[i];
            // The running number tells widgets of the same class apart, as in "87Key
            // Std/QLabel#12", and shows in a failure where the text was found.
            const QString at = where + '/' + w->metaObject()->className() + '#' + QString::number(i);
            if (w->isWindow()) Add(at + " title", w->windowTitle());
            if (auto* keys = qobject_cast<KeyboardView*>(w)) Keys(*keys, at);
            if (auto* button = qobject_cast<QAbstractButton*>(w)) Add(at + " text", button->text());
            Add(at + " name", w->accessibleName());
            Add(at + " description", w->accessibleDescription());
            Add(at + " tooltip", w->toolTip());
            Add(at + " status tip", w->statusTip());
            Add(at + " what's this", w->whatsThis());
            if (auto* label = qobject_cast<QLabel*>(w)) Add(at + " text", label->text());
            if (auto* box = qobject_cast<QGroupBox*>(w)) Add(at + " title", box->title());
            if (auto* edit = qobject_cast<QLineEdit*>(w)) Add(at + " text", edit->text());
            if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) Add(at + " text", edit->toPlainText());
            // Takes in actions that are attached to a widget and may appear in no menu; one
            // attached to several widgets is recorded for each of them.
            for (QAction* action : w->actions()) Action(action, at);
            if (auto* bar = qobject_cast<QMenuBar*>(w)) {
                for (QAction* action : bar->actions()) Action(action, at);
            }
        }
    }

    // What screen readers get of each shown key of a keyboard.
    void Keys(const KeyboardView& keys, const QString& where) {
        // The view is asked for each key's texts by index, since the loop over the widgets takes
        // only the view's own name and description.
        for (const int index : keys.ShownKeys()) {
            const QString at = where + " key " + QString::number(index);
            // Key captions are the labels on the keys, the same in every
            // language; the rest of a key's name is not.
            QString name = keys.Name(index);
            const QString caption = keys.Caption(index);
            // The test for an empty caption is needed: replacing an empty string would put the
            // placeholder between all the characters of the name.
            if (!caption.isEmpty()) name.replace(caption, QStringLiteral("<caption>"));
            Add(at + " name", name);
            Add(at + " description", keys.Description(index));
        }
    }

    void Action(QAction* action, const QString& where) {
        const QString at = where + " action";
        Add(at + " text", action->text());
        Add(at + " tooltip", action->toolTip());
        Add(at + " status tip", action->statusTip());
        if (action->menu() != nullptr) {
            // Calls itself for the entries of a menu and so reaches submenus at any depth. The
            // place contains the menu's text in the language in force, so places agree only
            // between walks in the same language.
            for (QAction* item : action->menu()->actions()) Action(item, at + '/' + action->text());
        }
    }

    const std::vector<FoundText>& Found() const { return m_Found; }

private:
    std::vector<FoundText> m_Found;
};

// The window taken through everything it can show: every size, both layers,
// a pick and a drop in each, the undo history, the status line's states, the
// About box, the fix dialog and the message boxes of the commands.
std::vector<FoundText> WalkWholeWindow() {
    const PrivateFolders folders;
    TextWalk walk;
    // Four keyboards for the status line: one in order, one without permission, one that cannot be
    // opened for another reason, and one unplugged. Each gets a window of its own, so no situation
    // carries over.
    for (const std::function<void(SimulatedKeyboard&)>& situation :
         std::vector<std::function<void(SimulatedKeyboard&)>>{
             [](SimulatedKeyboard&) {}, [](SimulatedKeyboard& k) { k.Fail(SimStep::WriteOpenAccess); },
             [](SimulatedKeyboard& k) { k.Fail(SimStep::AccessProbe); }, [](SimulatedKeyboard& k) { k.Unplug(); }}) {
        WindowFixture fixture;
        situation(fixture.Keyboard);
        // Called for the refresh it does: the situation was set after the window had taken its
        // first look. The text itself is read from the line below.
        StatusLineText(fixture);
        walk.Add(QStringLiteral("status line"), fixture.Window->StatusLine()->Text());
    }

    // One window for all sizes, so the prompter gathers the message boxes of every page until they
    // are read after the loop.
    WindowFixture fixture;
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        LayoutPage& page = fixture.Show(info.Size);
        const QString size = QString::fromUtf8(info.Caption.data(), static_cast<qsizetype>(info.Caption.size()));
        // The standard layer comes first, because the button is pressed only in the second round
        // and nothing here switches the page back.
        for (const bool fn_layer : {false, true}) {
            if (fn_layer) Click(page.Button(PageControl::FnLayer));
            const QString at = size + (fn_layer ? " Fn" : " Std");
            walk.Widgets(fixture.Window.get(), at);
            // A click on an upper key picks it and the click on a lower key below drops it there.
            // The order matters: a further click on the lower key finds nothing picked and brings
            // up a different hint.
            ClickKey(page.BeforeKeys(), Caps);  // picked
            walk.Widgets(&page, at + " picked");
            ClickKey(page.AfterKeys(), Ctrl);  // dropped: a hint and an undo step
            walk.Widgets(fixture.Window.get(), at + " dropped");
            ClickKey(page.AfterKeys(), Ctrl);  // nothing picked
            walk.Add(at + " hint", page.HintLine()->text());
            Drag(page, Q, Ctrl);  // Q has no Fn function in the Fn layer
            walk.Add(at + " hint", page.HintLine()->text());
            Drag(page, Caps, Ctrl);  // already there
            walk.Add(at + " hint", page.HintLine()->text());
        }
        // Comes after both layers have been edited, so there is a step to undo, and before the
        // revert, so that the window is seen in both states.
        fixture.Window->UndoGroup().undo();
        walk.Widgets(fixture.Window.get(), size + " undone");
        page.RevertPage();
        walk.Widgets(fixture.Window.get(), size + " reverted");
        // Every message box the page's commands can end in.
        for (const SimStep step :
             {SimStep::WriteOpenAccess, SimStep::WriteOpen, SimStep::FeatureWrite, SimStep::List}) {
            // Set anew before each click, so that each round ends in the message of its own
            // failure.
            fixture.Keyboard.Fail(step);
            Click(page.Button(PageControl::ActivateNewMap));
        }
        // No failure is set for these two clicks, which bring up the messages of success.
        Click(page.Button(PageControl::ActivateNewMap));
        Click(page.Button(PageControl::RestoreStandardMap));
        fixture.Keyboard.Unplug();
        Click(page.Button(PageControl::RestoreStandardMap));
        // The next size uses the same keyboard, so it has to be plugged in again.
        fixture.Keyboard.Plug();
        // The malformed ids come last for the page: they stay in its fields, and a later upload
        // there would stop at them.
        page.VendorIdEdit()->setText(QStringLiteral("xyz"));
        page.ProductIdEdit()->setText(QStringLiteral("xyz"));
        Click(page.Button(PageControl::ActivateNewMap));
        // Walked after the commands, so that the status log holds the entries of the searches and
        // writes above.
        walk.Widgets(&page, size + " after the commands");  // the status log
    }
    for (const std::string& message : fixture.Prompter.Messages) {
        walk.Add(QStringLiteral("message box"), QString::fromStdString(message));
    }
    // Declared after the fixture whose window is its parent, so it is destroyed first; otherwise
    // the parent would try to delete an object on the stack.
    AboutDialog about(fixture.Window.get());
    walk.Widgets(&about, QStringLiteral("About"));
    AccessFixDialog fix(fixture.Window.get());
    walk.Widgets(&fix, QStringLiteral("fix dialog"));
    return walk.Found();
}

// Covers ideographs, kana and their punctuation, compatibility ideographs, and full-width forms.
// Punctuation left behind in an English text is found too, such as the full stop U+3002 or the
// full-width colon U+FF1A.
const QRegularExpression Cjk(
    QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{3000}-\\x{303F}\\x{F900}-\\x{FAFF}\\x{FF00}-\\x{FFEF}]"));

TEST(WindowTexts, EnglishWindowHasNoChineseCharacter) {
    const WindowTranslations translations(EnglishLanguage);
    const std::vector<FoundText> found = WalkWholeWindow();
    // An almost empty walk would contain no Chinese either and would pass without proving
    // anything.
    EXPECT_GT(found.size(), 1000u);  // the walk did reach the keys and pages
    int reported = 0;
    for (const FoundText& text : found) {
        if (!text.Text.contains(Cjk)) continue;
        ADD_FAILURE() << text.Where.toStdString() << ": " << text.Text.toStdString();
        // Stops after 20 reports, since one missing translation can turn up on every page and in
        // every state of the walk.
        if (++reported == 20) break;
    }
}

TEST(WindowTexts, ChineseWindowShowsExactlyTodaysTexts) {
    // Today's window: the texts as written, with Qt's own texts (standard
    // buttons) in Chinese as they are under a Chinese locale either way.
    QTranslator qt_only;
    // Loads Qt's texts alone; the program's stay untranslated and so appear as the sources have
    // them. If the file is not installed, the first walk goes without it.
    const bool qt_chinese =
        qt_only.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (qt_chinese) QCoreApplication::installTranslator(&qt_only);
    const std::vector<FoundText> today = WalkWholeWindow();
    // Removed before the second walk, which has to get its Qt texts through WindowTranslations and
    // not from a translator left installed here.
    if (qt_chinese) QCoreApplication::removeTranslator(&qt_only);

    const WindowTranslations translations(ChineseLanguage);
    const std::vector<FoundText> chinese = WalkWholeWindow();
    // ASSERT, because the loop below uses one index for both lists.
    ASSERT_EQ(chinese.size(), today.size());
    int reported = 0;
    for (std::size_t i = 0; i < today.size() && reported < 20; ++i) {
        // Place and text both have to agree. A difference in place alone means that the walks took
        // different paths, not that a translation is wrong.
        if (chinese[i] == today[i]) continue;
        ADD_FAILURE() << today[i].Where.toStdString() << ": today " << today[i].Text.toStdString() << ", now "
                      << chinese[i].Text.toStdString();
        ++reported;
    }
    // The window is Chinese where it is today.
    EXPECT_TRUE(std::any_of(chinese.begin(), chinese.end(), [](const FoundText& t) { return t.Text.contains(Cjk); }));
}

// The message tables of the user reference (docs/reference.md) give each text
// in both languages, the English as the window shows it.
TEST(WindowTexts, ReferenceTablesGiveTheEnglishOfEachMessage) {
    const std::string reference = ReadSourceFile("docs/reference.md");
    const WindowTranslations translations(EnglishLanguage);
    // The context says under which heading CoreText looks the text up; the same Chinese under
    // another context would not be found.
    std::vector<std::pair<const char*, std::string>> texts;  // context, Chinese
    // The outcomes are listed by hand, so a new one is checked against the reference only after it
    // has been added here.
    for (const UploadOutcome outcome :
         {UploadOutcome::NewMapActivated, UploadOutcome::StandardMapRestored, UploadOutcome::FnLayerRestored,
          UploadOutcome::KeyboardNotFound,
          UploadOutcome::AccessDenied, UploadOutcome::WriteOpenFailed, UploadOutcome::WriteFailed,
          UploadOutcome::Busy, UploadOutcome::RecordNotMarked}) {
        texts.emplace_back("DeviceMessages", std::string(UploadOutcomeMessage(outcome)));
    }
    for (const std::string_view text :
         {VendorIdFormatMessage, ProductIdFormatMessage, SearchStartedStatus, KeyboardFoundStatus, WriteOpenedStatus,
          WriteOpenFailedStatus, WriteFailedStatus, KeyboardBusyStatus}) {
        texts.emplace_back("DeviceMessages", std::string(text));
    }
    for (const std::string_view text :
         {NothingWrittenRecorded, NoLastWrittenMapMessage, LastWrittenNotOpenedMessage, WriteAnywayButton}) {
        texts.emplace_back("DeviceMessages", std::string(text));
    }
    // Belongs to another context than the texts above, which is why the context is stored with
    // each text.
    texts.emplace_back("KeyboardStatus", std::string(NotConnectedStatusText));
    for (const auto& [context, chinese] : texts) {
        const std::string english = CoreText(context, chinese).toStdString();
        // A lookup that finds no translation gives the source text back, so equal strings mean
        // that the English is missing.
        EXPECT_NE(english, chinese);
        // The complete table row with single spaces, such as "| 未找到设备! | No keyboard found. Check
        // that it is plugged in. |". Padding the columns of the reference would break the match.
        const std::string row = std::string("| ").append(chinese).append(" | ").append(english).append(" |");
        EXPECT_NE(reference.find(row), std::string::npos) << "docs/reference.md lacks the row " << row;
    }
    const std::string node = "/dev/hidrawN";
    // The Chinese cell fills the source template directly, while the English one goes through the
    // function the status line text comes from, with a translator. Both get the same example path.
    const std::string writable =
        std::string("| ")
            .append(FillTemplate(WritableStatusText, {node}))
            .append(" | ")
            .append(KeyboardStatusText({KeyboardState::Writable, node, {}}, CoreTranslator("KeyboardStatus")))
            .append(" |");
    EXPECT_NE(reference.find(writable), std::string::npos) << "docs/reference.md lacks the row " << writable;

    // The last-written line as the window puts it together, at the reference's
    // example times (2026-12-15 10:42 and 2026-12-16 09:05 UTC).
    {
        // The summaries show local time, so the zone is fixed to make the times match the
        // reference on any machine. tzset() then makes the C library read the variable.
        const ScopedVariable utc("TZ", "UTC");
        tzset();
        using Kind = LastWrittenLookup::Kind;
        const LastWrittenLookup none;
        // 1797331320 is 10:42 UTC on 2026-12-15. The Fn layer's time below is 80580 seconds later,
        // which is 22 hours and 23 minutes and so 09:05 on the next day.
        const LastWrittenLookup std_layer{Kind::Found, {"87Key", 1797331320, false, "", "", {}}, ""};
        // Differs from the record above in the flag alone, so the wording for an uncertain write
        // is what sets its row apart.
        const LastWrittenLookup uncertain{Kind::Found, {"87Key", 1797331320, true, "", "", {}}, ""};
        const LastWrittenLookup fn_layer{Kind::Found, {"", 1797411900, false, "", "", {}}, ""};
        // Three rows: the standard layer alone, both layers with their own times, and an uncertain
        // write. Each is built once without and once with the translator, giving the Chinese and
        // the English cell.
        for (const auto& [std_lookup, fn_lookup] :
             std::vector<std::pair<const LastWrittenLookup*, const LastWrittenLookup*>>{{&std_layer, &none},
                                                                                        {&std_layer, &fn_layer},
                                                                                        {&uncertain, &none}}) {
            const std::string row =
                std::string("| ")
                    .append(LastWrittenSummary(*std_lookup, *fn_lookup))
                    .append(" | ")
                    .append(LastWrittenSummary(*std_lookup, *fn_lookup, CoreTranslator("DeviceMessages")))
                    .append(" |");
            EXPECT_NE(reference.find(row), std::string::npos) << "docs/reference.md lacks the row " << row;
        }
    }
    // Outside the block on purpose: the scoped variable has ended by now, whereas a call inside
    // would read UTC once more and leave later tests with it.
    tzset();
}

}  // namespace
