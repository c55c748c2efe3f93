#include "ui/about_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include <array>

#include "quillo_version.h"
#include "ui/fit_text.h"
#include "ui/program_resources.h"
#include "ui/qt_values.h"

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Quillo"));
    setFixedSize(DialogUnitsToPixels(DialogRect{0, 0, 170, 62}).size());
    // Laid out in units of the 8-point dialog font, like the pages; the
    // desktop's font at its own size would run past the texts' places.
    QFont box_font = font();
    box_font.setPointSize(8);
    setFont(box_font);

    auto* icon = new QLabel(this);
    const QRect icon_rect = DialogUnitsToPixels(DialogRect{14, 14, 21, 20});
    icon->setGeometry(icon_rect);
    icon->setPixmap(ProgramIcon().pixmap(icon_rect.size()));

    auto* name = new QLabel(tr("Quillo, Version %1").arg(ToQString(ProgramVersion)), this);
    name->setTextFormat(Qt::PlainText);
    name->setGeometry(DialogUnitsToPixels(DialogRect{42, 14, 114, 8}));
    auto* line = new QLabel(tr("Key remapper for 0C45:7908"), this);
    line->setTextFormat(Qt::PlainText);
    line->setGeometry(DialogUnitsToPixels(DialogRect{42, 26, 114, 8}));
    // A wider family than the box was drawn for (or a long version) still fits.
    const std::array<QWidget*, 2> texts{name, line};
    FitCaptionsToWidth(texts);

    // Qt's own OK button, named in the window's language like that of every
    // message box.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setGeometry(DialogUnitsToPixels(DialogRect{113, 41, 50, 14}));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}
