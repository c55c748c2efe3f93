#include "ui/message_prompter.h"
#include "ui/qt_text.h"

#include <QMessageBox>
#include <QString>

void MessageBoxPrompter::ShowMessage(std::string_view text, PromptIcon icon) {
    QMessageBox box(icon == PromptIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromLatin1(ProgramTitle), ToQString(text), QMessageBox::Ok, m_Owner);
    box.exec();
}
