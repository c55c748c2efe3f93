#pragma once

#include <QDialog>

// How to let this user write to the keyboard: the udev rule, the commands
// that install it and reload udev, and a button that copies them.
class AccessFixDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccessFixDialog(QWidget* parent = nullptr);

    // What the copy button puts on the clipboard.
    static QString CommandsText();
};
