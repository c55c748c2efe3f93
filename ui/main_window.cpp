#include "ui/main_window.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMenuBar>
#include <QRadioButton>
#include <QGroupBox>
#include <QVBoxLayout>

#include "commands/id_field.h"
#include "model/key_map_file.h"
#include "ui/access_fix_dialog.h"
#include "ui/keyboard_status_line.h"
#include "ui/about_dialog.h"
#include "ui/map_file_chooser.h"
#include "ui/message_prompter.h"
#include "ui/dialog_units.h"
#include "ui/fit_text.h"
#include "ui/program_resources.h"
#include "ui/qt_text.h"

MainWindow::MainWindow(HidPlatform& platform, Prompter* prompter, QWidget* parent, MapFileChooser* chooser)
    : QDialog(parent),
      m_Client(new QWidget(this)),
      m_OwnPrompter(prompter ? nullptr : std::make_unique<MessageBoxPrompter>(this)),
      m_Prompt(prompter ? *prompter : *m_OwnPrompter),
      m_OwnChooser(chooser ? nullptr : std::make_unique<DialogMapFileChooser>()),
      m_Chooser(chooser ? *chooser : *m_OwnChooser) {
    for (LayoutSize size : SizesInCreationOrder()) {
        m_Pages[static_cast<std::size_t>(size)] = new LayoutPage(size, platform, prompter, m_Client);
    }
    const MainWindowTemplate& frame = MainWindowLayout();
    setWindowTitle(ToQString(frame.Caption));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    // Key maps in a File menu and the About item in a Help menu, where
    // desktop users look for them.
    auto* menu_bar = new QMenuBar(this);
    QMenu* file = menu_bar->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open Map..."), this, &MainWindow::OpenMap);
    open->setShortcut(QKeySequence::Open);
    QAction* save = file->addAction(QStringLiteral("&Save Map..."), this, &MainWindow::SaveMap);
    save->setShortcut(QKeySequence::Save);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Quit"), this, &QDialog::reject);
    quit->setShortcut(QKeySequence::Quit);
    QMenu* help = menu_bar->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About Quillo..."), this, &MainWindow::ShowAbout);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menu_bar);
    layout->addWidget(m_Client);
    m_StatusLine = new KeyboardStatusLine(platform, *ParseHexText(DefaultVendorIdText),
                                          *ParseHexText(DefaultProductIdText), this);
    layout->addWidget(m_StatusLine);
    connect(m_StatusLine, &KeyboardStatusLine::HowToFixRequested, this, [this] {
        AccessFixDialog dialog(this);
        dialog.exec();
    });
    m_Client->setMinimumSize(DialogUnitsToPixels(DialogRect{0, 0, frame.Width, frame.Height}).size());

    auto* box = new QGroupBox(m_Client);
    box->setGeometry(DialogUnitsToPixels(frame.SizeBox));
    for (std::size_t i = 0; i < frame.Radios.size(); ++i) {
        const MainWindowRadio& spec = frame.Radios[i];
        auto* radio = new QRadioButton(ToQString(spec.Caption),
                                       m_Client);
        radio->setObjectName(QStringLiteral("control%1").arg(spec.Id));
        radio->setGeometry(DialogUnitsToPixels(spec.Rect));
        radio->setFocusPolicy(Qt::ClickFocus);
        const LayoutSize size = spec.Size;
        connect(radio, &QRadioButton::clicked, this, [this, size] { ShowSize(size); });
        m_SizeRadios[static_cast<std::size_t>(size)] = radio;
    }
    const std::array<QWidget*, LayoutSizeCount> radios = [this] {
        std::array<QWidget*, LayoutSizeCount> widgets{};
        std::copy(m_SizeRadios.begin(), m_SizeRadios.end(), widgets.begin());
        return widgets;
    }();
    FitCaptionsToWidth(radios);
    SizeRadio(StartSize)->setChecked(true);

    // Pages sit at a fixed place of the client area whatever the window's size.
    for (LayoutSize size : SizesInCreationOrder()) {
        LayoutPage& page = Page(size);
        page.setGeometry(frame.PageArea.X, frame.PageArea.Y, frame.PageArea.Width, frame.PageArea.Height);
        page.setVisible(size == StartSize);
    }
    m_Shown = StartSize;
}

MainWindow::~MainWindow() = default;

LayoutPage& MainWindow::Page(LayoutSize size) { return *m_Pages[static_cast<std::size_t>(size)]; }

QRadioButton* MainWindow::SizeRadio(LayoutSize size) const { return m_SizeRadios[static_cast<std::size_t>(size)]; }

void MainWindow::ShowSize(LayoutSize size) {
    for (const SizeInfo& info : SizesInDisplayOrder()) Page(info.Size).setVisible(info.Size == size);
    SizeRadio(size)->setChecked(true);
    m_Shown = size;
}

void MainWindow::ShowAbout() {
    AboutDialog about(this);
    about.exec();
}

void MainWindow::SaveMap() {
    if (const std::optional<QString> path = m_Chooser.ChooseSavePath(this)) SaveMapTo(QFile::encodeName(*path).toStdString());
}

void MainWindow::OpenMap() {
    if (const std::optional<QString> path = m_Chooser.ChooseOpenPath(this)) OpenMapFrom(QFile::encodeName(*path).toStdString());
}

bool MainWindow::SaveMapTo(const std::string& path) {
    const std::optional<KeyMapError> error = SaveKeyMapFile(path, Page(m_Shown).Editor());
    if (!error) return true;
    m_Prompt.ShowMessage("The key map was not saved.\n\n" + error->Message() +
                           "\n\nChoose another folder or file name and try again.",
                       PromptIcon::Warning);
    return false;
}

bool MainWindow::OpenMapFrom(const std::string& path) {
    const std::optional<KeyMapError> error = LoadKeyMapFile(path, Page(m_Shown).Editor());
    if (!error) return true;
    m_Prompt.ShowMessage("The key map was not opened; the keys on the page are unchanged.\n\n" + error->Message() +
                           "\n\nCorrect the file or choose another one.",
                       PromptIcon::Warning);
    return false;
}
