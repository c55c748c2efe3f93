/*
 * Shows a udev rule and the commands that install it, but runs nothing itself. The text box and
 * the copy button both take their text from CommandsText, so what is read and what is copied are
 * the same.
 */
#include "ui/access_fix_dialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/keyboard_status_tracker.h"
#include "ui/qt_values.h"

AccessFixDialog::AccessFixDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Quillo"));
    auto* layout = new QVBoxLayout(this);
    auto* rule_intro = new QLabel(
        tr("udev 规则 70-quillo.rules 让当前座席的用户可以写入这一个键盘（0C45:7908），不涉及其他 HID 设备："), this);
    rule_intro->setWordWrap(true);
    layout->addWidget(rule_intro);
    auto* rule = new QLabel(ToQString(AccessRuleLine), this);
    rule->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without this, QLabel would guess from the characters whether the rule is rich text.
    rule->setTextFormat(Qt::PlainText);
    layout->addWidget(rule);
    auto* commands_intro =
        new QLabel(tr("在源代码目录中执行以下命令安装规则并重新加载 udev，然后重新插拔键盘："), this);
    commands_intro->setWordWrap(true);
    layout->addWidget(commands_intro);
    auto* commands = new QPlainTextEdit(CommandsText(), this);
    commands->setReadOnly(true);
    commands->setAccessibleName(tr("Commands"));
    commands->setMaximumHeight(commands->fontMetrics().lineSpacing() * 4);
    layout->addWidget(commands);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // An ActionRole button emits neither accepted nor rejected, so copying leaves the dialog open.
    QPushButton* copy = buttons->addButton(tr("复制命令"), QDialogButtonBox::ActionRole);
    // Push buttons in a dialog are auto-default, so Enter could otherwise trigger the copy.
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [] { QGuiApplication::clipboard()->setText(CommandsText()); });
    // Close has the reject role, so it arrives here as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString AccessFixDialog::CommandsText() { return ToQString(AccessFixCommands); }
