#include "ui/message_prompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "ui/qt_values.h"

namespace {

// The window's icon and the minimise, maximise and close buttons take about
// two lines' height each on the common window managers' title bars.
constexpr int TitleBarItems = 4;
constexpr int LinesPerTitleBarItem = 2;

}  // namespace

int TitleFitWidth(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + TitleBarItems * LinesPerTitleBarItem * metrics.height();
}

void FitBoxToTitle(QMessageBox& box) {
    // The box fixes its own size from its layout each time it is shown, so
    // the width goes to the row of buttons, which spans the box.
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setMinimumWidth(TitleFitWidth(box.windowTitle()));
}

void MessageBoxPrompter::ShowMessage(std::string_view text, PromptIcon icon) {
    // Opened, not run in a loop of its own: whatever showed it (a click, a
    // screen reader's action) returns at once, and the box goes when closed.
    auto* box = new QMessageBox(icon == PromptIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                                QString::fromLatin1(ProgramTitle), ToQString(text), QMessageBox::Ok, m_Owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    FitBoxToTitle(*box);
    box->open();
}

void MessageBoxPrompter::Confirm(std::string_view question, std::string_view proceed,
                                 std::function<void(bool)> answered) {
    // Opened like a message: the answer comes from the event loop.
    auto* box = new QMessageBox(QMessageBox::Question, QString::fromLatin1(ProgramTitle), ToQString(question),
                                QMessageBox::NoButton, m_Owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* go = box->addButton(ToQString(proceed), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // Enter or Escape by reflex keeps everything.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    FitBoxToTitle(*box);
    ++m_OpenQuestions;
    // The box is the owner's child: the prompter, which its owner holds,
    // outlives it.
    QObject::connect(box, &QDialog::finished, box, [this, box, go, answered = std::move(answered)] {
        --m_OpenQuestions;
        answered(box->clickedButton() == go);
    });
    box->open();
}
