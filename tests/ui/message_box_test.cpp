// The window's boxes: the real message boxes and question box behind the
// window's prompter, each wide enough to show its title, and the About box's
// button, which Qt names in the window's language like every box's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "ui/about_dialog.h"
#include "ui/message_prompter.h"
#include "ui/translations.h"

namespace {

// What a box showed, seen from inside while it waits for its answer.
struct SeenBox {
    QString Title;
    int Width = 0;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    QString Default;
    QString Escape;
    bool OpenWhenShowReturned = false;  // show returned at once, the box still up
};

// Runs show, which opens a modal box; once the box is up, notes what it
// shows and answers it with answer.
SeenBox WhileShown(const std::function<void()>& show, const std::function<void(QMessageBox&)>& answer) {
    SeenBox seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        poll.stop();
        seen.Title = box->windowTitle();
        seen.Width = box->width();
        seen.Icon = box->icon();
        for (const QAbstractButton* button : box->buttons()) seen.Buttons << button->text();
        seen.Buttons.sort();
        if (box->defaultButton() != nullptr) seen.Default = box->defaultButton()->text();
        if (box->escapeButton() != nullptr) seen.Escape = box->escapeButton()->text();
        answer(*box);
    });
    poll.start();
    show();
    seen.OpenWhenShowReturned = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
    // A box that show only opened is answered from the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&poll] { return !poll.isActive(); }, 5000)) << "no box was seen";
    return seen;
}

// Keys go to the box's focus widget, as on a desktop.
QWidget* KeyTarget(QMessageBox& box) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && box.isAncestorOf(focus) ? focus : &box;
}
void PressEscape(QMessageBox& box) { QTest::keyClick(KeyTarget(box), Qt::Key_Escape); }
void PressReturn(QMessageBox& box) { QTest::keyClick(KeyTarget(box), Qt::Key_Return); }
void ClickQuit(QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == QStringLiteral("Quit")) button->click();
    }
}

// A short message ("未找到设备!") makes a box narrower than its title, which
// the window manager would cut; the question box has Cancel as its default
// and its Escape.
TEST(MessageBoxes, ShowTheirTitleAndAnswerAsAsked) {
    struct BoxCase {
        const char* Name;
        bool Question;
        PromptIcon Icon;
        std::function<void(QMessageBox&)> Answer;
        QMessageBox::Icon ShownIcon;
        bool Proceeds;
    };
    const BoxCase cases[] = {
        {"message", false, PromptIcon::None, PressReturn, QMessageBox::NoIcon, false},
        {"warning", false, PromptIcon::Warning, PressReturn, QMessageBox::Warning, false},
        {"question, Escape", true, PromptIcon::None, PressEscape, QMessageBox::Question, false},
        {"question, Return", true, PromptIcon::None, PressReturn, QMessageBox::Question, false},
        {"question, Quit clicked", true, PromptIcon::None, ClickQuit, QMessageBox::Question, true},
    };
    QWidget owner;
    MessageBoxPrompter prompter(&owner);
    const QString cancel = QMessageBox(QMessageBox::NoIcon, {}, {}, QMessageBox::Cancel).buttons().front()->text();
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool proceeded = false;
        bool asking_while_up = false;
        const SeenBox seen = WhileShown(
            [&] {
                if (c.Question) {
                    prompter.Confirm("Quit?", "Quit", [&proceeded](bool answer) { proceeded = answer; });
                    asking_while_up = prompter.Asking();
                } else {
                    prompter.ShowMessage("未找到设备!", c.Icon);
                }
            },
            c.Answer);
        EXPECT_EQ(seen.Title, QStringLiteral("Quillo"));
        // A message or a question answers whatever showed it at once (a
        // screen reader's action waits for that); a question's answer comes
        // once the box is answered.
        EXPECT_TRUE(seen.OpenWhenShowReturned);
        // The window holds off every write while a question is open.
        EXPECT_EQ(asking_while_up, c.Question);
        EXPECT_FALSE(prompter.Asking());
        EXPECT_GE(seen.Width, TitleFitWidth(seen.Title));
        EXPECT_EQ(seen.Icon, c.ShownIcon);
        EXPECT_EQ(proceeded, c.Proceeds);
        if (c.Question) {
            EXPECT_EQ(seen.Buttons, (QStringList{cancel, QStringLiteral("Quit")}));
            EXPECT_EQ(seen.Default, cancel);
            EXPECT_EQ(seen.Escape, cancel);
        } else {
            EXPECT_EQ(seen.Buttons.size(), 1);
        }
    }
    // Room for the title bar's icon and buttons besides the title itself.
    EXPECT_GT(TitleFitWidth(QStringLiteral("Quillo")),
              2 * QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Quillo")));
}

TEST(AboutBox, ItsButtonIsNamedLikeEveryMessageBoxsButton) {
    for (const QString& language : {EnglishLanguage, ChineseLanguage}) {
        SCOPED_TRACE(language.toStdString());
        const WindowTranslations translations(language);
        const QString ok = QMessageBox(QMessageBox::NoIcon, {}, {}, QMessageBox::Ok).buttons().front()->text();
        AboutDialog about;
        const QList<QPushButton*> buttons = about.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.front()->text(), ok);
        EXPECT_TRUE(buttons.front()->isDefault());
        // Where Qt's Chinese texts are installed, the button reads Chinese.
        if (language == ChineseLanguage && translations.QtLoaded()) {
            EXPECT_NE(ok, QStringLiteral("OK"));
        }
    }
}

}  // namespace
