#pragma once

#include <QDialog>

// "About Quillo": icon, name and version, OK.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};
