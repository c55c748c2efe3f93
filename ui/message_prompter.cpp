#include "ui/message_prompter.h"

#include <QMessageBox>
#include <QString>

void MessageBoxPrompter::ShowMessage(std::string_view text, PromptIcon icon) {
    QMessageBox box(icon == PromptIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromLatin1(ProgramTitle),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok, m_Owner);
    box.exec();
}
