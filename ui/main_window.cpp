#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "model/key_map_file.h"
#include "records/last_written.h"
#include "session/id_field.h"
#include "ui/about_dialog.h"
#include "ui/access_fix_dialog.h"
#include "ui/fit_text.h"
#include "ui/history_dialog.h"
#include "ui/key_gesture.h"
#include "ui/key_tester.h"
#include "ui/keyboard_status_line.h"
#include "ui/keyboard_view.h"
#include "ui/map_file_chooser.h"
#include "ui/message_prompter.h"
#include "ui/page_builder.h"
#include "ui/program_resources.h"
#include "ui/qt_values.h"
#include "ui/recent_maps.h"
#include "ui/settings_file.h"
#include "ui/sheet/sheet_content.h"
#include "ui/sheet/sheet_export.h"
#include "ui/sheet/sheet_module.h"
#include "ui/sheet/sheet_tools.h"
#include "ui/shown_children_accessible.h"
#include "ui/translations.h"
#include "ui/zoom.h"

namespace {

// What the hint line names after a file command: the layers it took.
QString LayersText(bool std_layer, bool fn_layer) {
    if (std_layer && fn_layer) return MainWindow::tr("标准层和 Fn 层");
    return std_layer ? MainWindow::tr("标准层") : MainWindow::tr("Fn 层");
}

// A file as the hint line names it: its name without the folder.
QString FileNameOf(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(std::filesystem::path(path).filename().string()));
}

}  // namespace

MainWindow::MainWindow(HidPlatform& platform, Prompter* prompter, QWidget* parent, MapFileChooser* chooser,
                       PrintSetup* print_setup)
    : QDialog(parent),
      m_Client(new QWidget(this)),
      m_UndoGroup(new QUndoGroup(this)),
      m_OwnPrompter(prompter ? nullptr : std::make_unique<MessageBoxPrompter>(this)),
      m_Prompt(prompter ? *prompter : *m_OwnPrompter),
      m_OwnChooser(chooser ? nullptr : std::make_unique<DialogMapFileChooser>()),
      m_Chooser(chooser ? *chooser : *m_OwnChooser),
      m_PrintSetup(print_setup),
      m_Records(std::make_unique<LastWrittenStore>(LastWrittenStore::FromEnvironment())),
      m_Recent(std::make_unique<RecentMaps>(SettingsFilePath())) {
    for (LayoutSize size : SizesInCreationOrder()) {
        // One prompter for the window and its pages: a question open on
        // any of them holds off every write (LayoutPage::MayStartWrite).
        auto* page = new LayoutPage(size, platform, &m_Prompt, m_Client);
        m_Pages[static_cast<std::size_t>(size)] = page;
        m_UndoGroup->addStack(&page->Model().UndoStack());
        page->Writes().SetWriteRecords(m_Records.get());
        connect(&page->Writes(), &PageWrites::WriteAttempted, this, &MainWindow::ShowLastWritten);
    }
    // Work that needs no font comes first, while the fonts are still being
    // got ready on a second thread: the upper keys' legends, the status line.
    PrepareKeyPictures();
    const MainWindowTemplate& frame = MainWindowLayout();
    setWindowTitle(ToQString(frame.Caption));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_Client);
    m_StatusLine = new KeyboardStatusLine(platform, DefaultKeyboardIds.VendorId, DefaultKeyboardIds.ProductId, this);
    m_StatusLine->setFocusPolicy(Qt::NoFocus);  // not a stop of the tab chain
    layout->addWidget(m_StatusLine);
    // The pages write the keyboard the status line is about; the line of
    // what was last written speaks of it.
    connect(m_StatusLine, &KeyboardStatusLine::KeyboardsChanged, this, &MainWindow::FollowKeyboards);
    connect(m_StatusLine, &KeyboardStatusLine::HowToFixRequested, this,
            [this] { OpenDialog(new AccessFixDialog(this)); });
    m_Client->setMinimumSize(DialogUnitsToPixels(DialogRect{0, 0, frame.Width, frame.Height}).size());
    ShowOnlyShownChildrenToScreenReaders(*m_Client);

    // The page shown first is built before the size radios.
    Page(StartSize).EnsureBuilt();

    // The size radios are the frame's children: it names their group.
    auto* box = new QGroupBox(m_Client);
    box->setGeometry(DialogUnitsToPixels(frame.SizeBox));
    box->setAccessibleName(tr("Keyboard size"));
    for (std::size_t i = 0; i < frame.Radios.size(); ++i) {
        const MainWindowRadio& spec = frame.Radios[i];
        auto* radio = new QRadioButton(ToQString(spec.Caption), box);
        radio->setObjectName(QStringLiteral("control%1").arg(spec.Id));
        radio->setGeometry(DialogUnitsToPixels(spec.Rect).translated(-box->pos()));
        const LayoutSize size = spec.Size;
        // Followed whichever way it is checked: a click, the arrow keys, or
        // a screen reader's toggle.
        connect(radio, &QRadioButton::toggled, this, [this, size](bool checked) {
            if (checked) ShowSize(size);
        });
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
    m_UndoGroup->setActiveStack(&Page(m_Shown).Model().UndoStack());
    // The window starts with the focus on the upper keyboard, where Tab's
    // round begins.
    Page(m_Shown).BeforeKeys().setFocus(Qt::OtherFocusReason);
    // The menu bar comes last: making it asks the session bus whether a
    // global menu is there to take it, and by then the accessibility bridge
    // has connected the bus (where no bus runs, D-Bus's attempt to start one
    // takes milliseconds). It sits above the pages all the same, and comes
    // before the status line for screen readers, as it is placed.
    QMenuBar* menu_bar = MakeMenuBar();
    menu_bar->stackUnder(m_StatusLine);
    layout->setMenuBar(menu_bar);
    // Reading the records takes well under a millisecond: the first frame
    // shows what was last written, and needs no second one.
    FollowKeyboards();
}

void MainWindow::ChooseKeyboard(const std::string& name) { m_StatusLine->ChooseKeyboard(name); }

void MainWindow::FollowKeyboards() {
    const KeyboardStatus& status = m_StatusLine->Status();
    // With one keyboard the search takes it, wherever it was plugged in since.
    const std::string wanted = status.Keyboards.size() > 1 ? status.Keyboard : std::string();
    for (LayoutPage* page : m_Pages) page->Writes().SetWantedKeyboard(wanted);
    ShowLastWritten();
}

MainWindow::~MainWindow() = default;

QMenuBar* MainWindow::MakeMenuBar() {
    // Key maps in a File menu and the About item in a Help menu, where
    // desktop users look for them.
    auto* menu_bar = new QMenuBar(this);
    QMenu* file = menu_bar->addMenu(tr("&File"));
    QAction* open = file->addAction(tr("&Open Map..."), this, &MainWindow::OpenMap);
    open->setShortcut(QKeySequence::Open);
    // Read again whenever it opens: another Quillo may have opened a map since.
    m_RecentMenu = file->addMenu(tr("Open &Recent"));
    connect(m_RecentMenu, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
    FillRecentMenu();
    file->addAction(tr("Open &Last Written Map"), this, &MainWindow::OpenLastWrittenMap);
    QAction* save = file->addAction(tr("&Save Map..."), this, &MainWindow::SaveMap);
    save->setShortcut(QKeySequence::Save);
    file->addSeparator();
    file->addAction(tr("&Export Picture..."), this, &MainWindow::ExportPicture);
    QAction* print = file->addAction(tr("&Print..."), this, [this] { PrintPicture(); });
    print->setShortcut(QKeySequence::Print);
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"), this, &QDialog::reject);
    // Ctrl+Q whatever the desktop's key scheme (some have no Quit key).
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Undo and Redo name the step ("Undo Caps onto Ctrl") and are greyed out
    // when there is none; each page keeps its own history.
    QMenu* edit = menu_bar->addMenu(tr("&Edit"));
    QAction* undo = m_UndoGroup->createUndoAction(this, tr("Undo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = m_UndoGroup->createRedoAction(this, tr("Redo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    edit->addAction(tr("Re&vert Page"), this, [this] { Page(m_Shown).RevertPage(); });
    // The shortcuts work wherever the focus is in the window, menu closed.
    addAction(undo);
    addAction(redo);
    // The pages larger or smaller as a whole; the choice is kept.
    QMenu* view = menu_bar->addMenu(tr("&View"));
    QAction* zoom_in = view->addAction(tr("Zoom &In"), this, [this] {
        // No larger than the screen the window is on has room for.
        double zoom = ZoomedIn(m_Zoom);
        if (const QScreen* shown_on = screen()) zoom = std::min(zoom, ZoomFitting(shown_on->availableGeometry(), zoom));
        ChooseZoom(std::max(zoom, m_Zoom));
    });
    // Ctrl++ is Ctrl+Shift+= on most layouts; Ctrl+= works too.
    zoom_in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* zoom_out = view->addAction(tr("Zoom &Out"), this, [this] { ChooseZoom(ZoomedOut(m_Zoom)); });
    zoom_out->setShortcut(QKeySequence::ZoomOut);
    QAction* actual = view->addAction(tr("&Actual Size"), this, [this] { ChooseZoom(1.0); });
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    addActions({zoom_in, zoom_out, actual});
    QMenu* keyboard = menu_bar->addMenu(tr("&Keyboard"));
    QAction* test_keys = keyboard->addAction(tr("&Test Keys..."), this, &MainWindow::TestKeys);
    test_keys->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    keyboard->addAction(tr("&History..."), this, &MainWindow::ShowHistory);
    keyboard->addSeparator();
    keyboard->addAction(tr("Restore Factory Fn Layer"), this,
                        [this] { Page(m_Shown).Writes().RestoreFactoryFnLayer(); });
    QMenu* help = menu_bar->addMenu(tr("&Help"));
    help->addAction(tr("&About Quillo..."), this, &MainWindow::ShowAbout);
    return menu_bar;
}

LayoutPage& MainWindow::Page(LayoutSize size) { return *m_Pages[static_cast<std::size_t>(size)]; }

QRadioButton* MainWindow::SizeRadio(LayoutSize size) const { return m_SizeRadios[static_cast<std::size_t>(size)]; }

void MainWindow::SetZoom(double zoom) {
    zoom = std::clamp(zoom, SmallestZoom, LargestZoom);
    if (zoom == m_Zoom) return;
    m_Zoom = zoom;
    const MainWindowTemplate& frame = MainWindowLayout();
    ZoomWidgets(*m_Client, zoom);  // places the pages, which zoom what they hold, built or not
    m_Client->setMinimumSize(ZoomRect(DialogUnitsToPixels(DialogRect{0, 0, frame.Width, frame.Height}), zoom).size());
    if (isVisible()) {
        adjustSize();
        // Grown in place, the window may reach past the screen's edge: it
        // moves back as far as it must (where the desktop lets it move).
        if (const QScreen* shown_on = screen()) {
            const QRect room = shown_on->availableGeometry();
            QRect frame = frameGeometry();
            if (frame.right() > room.right()) frame.moveRight(room.right());
            if (frame.bottom() > room.bottom()) frame.moveBottom(room.bottom());
            if (frame.left() < room.left()) frame.moveLeft(room.left());
            if (frame.top() < room.top()) frame.moveTop(room.top());
            if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
        }
    }
}

void MainWindow::ChooseZoom(double zoom) {
    SetZoom(zoom);
    if (!SaveZoom(m_Zoom)) {
        Page(m_Shown).ShowNotice(
            tr("The zoom could not be kept for the next start: the settings file cannot be "
               "written. Check that your configuration folder is writable."));
    }
}

void MainWindow::ZoomToFitScreen(const QRect& available) { SetZoom(ZoomFitting(available, SavedZoom())); }

double MainWindow::ZoomFitting(const QRect& available, double wanted) const {
    // What does not zoom: the menu bar, the status line, and room for the
    // desktop's window frame, which is not known before the window is shown.
    static constexpr QSize FrameAllowance(16, 48);
    const MainWindowTemplate& frame = MainWindowLayout();
    const QSize pages = DialogUnitsToPixels(DialogRect{0, 0, frame.Width, frame.Height}).size();
    const QSize chrome =
        FrameAllowance + layout()->totalMinimumSize() - ZoomRect(QRect(QPoint(), pages), m_Zoom).size();
    return ZoomToFit(pages, chrome, available.size(), wanted);
}

void MainWindow::ShowSize(LayoutSize size) {
    for (const SizeInfo& info : SizesInDisplayOrder()) Page(info.Size).setVisible(info.Size == size);
    SizeRadio(size)->setChecked(true);
    m_Shown = size;
    m_UndoGroup->setActiveStack(&Page(size).Model().UndoStack());
}

bool MainWindow::focusNextPrevChild(bool next) {
    // Tab goes round the stops of the page shown, then the size radios: the
    // upper keys, the lower keys, the two commands, the layer radios (at the
    // one checked), the size radios (likewise). The arrow keys move inside
    // each stop.
    std::vector<QWidget*> stops = Page(m_Shown).TabStops();
    stops.push_back(SizeRadio(m_Shown));
    QWidget* focus = QApplication::focusWidget();
    const auto same_stop = [focus](QWidget* stop) {
        if (focus == stop) return true;
        // Any radio of a group stands for the group's stop.
        auto* radio = qobject_cast<QRadioButton*>(stop);
        return radio != nullptr && focus != nullptr && qobject_cast<QRadioButton*>(focus) != nullptr &&
               focus->parentWidget() == radio->parentWidget();
    };
    const auto here = std::find_if(stops.begin(), stops.end(), same_stop);
    if (here == stops.end()) return QDialog::focusNextPrevChild(next);
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    const std::ptrdiff_t at = here - stops.begin();
    stops[static_cast<std::size_t>((at + (next ? 1 : count - 1)) % count)]->setFocus(next ? Qt::TabFocusReason
                                                                                          : Qt::BacktabFocusReason);
    return true;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The keyboards ignore Escape, so it comes here with the mouse
        // button still held: the drag ends, and its release drops nothing.
        LayoutPage& page = Page(m_Shown);
        if (page.Gesture().IsDragActive()) {
            page.Gesture().CancelDrag();
            event->accept();
            return;
        }
        if (page.Gesture().CancelPick()) {
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void MainWindow::reject() {
    // The open question is answered first (a second Quit asks nothing more).
    if (m_Prompt.Asking()) return;
    AskToQuit([window = QPointer<MainWindow>(this)](bool quit) {
        if (quit && !window.isNull()) window->QDialog::reject();
    });
}

QStringList MainWindow::UnsafeEditSizes() {
    QStringList unsafe;
    for (const SizeInfo& info : SizesInDisplayOrder()) {
        if (Page(info.Size).Model().HasUnsafeEdits()) unsafe << ToQString(info.Caption);
    }
    return unsafe;
}

void MainWindow::AskToQuit(std::function<void(bool)> answered) {
    const QStringList unsafe = UnsafeEditSizes();
    if (unsafe.isEmpty()) {
        answered(true);
        return;
    }
    const QString question = tr("%1 上的编辑既没有写入键盘，也没有保存到键盘布局文件，现在退出将丢失这些编辑。")
                                 .arg(unsafe.join(QStringLiteral(", ")));
    m_Prompt.Confirm(question.toStdString(), tr("退出").toStdString(), std::move(answered));
}

void MainWindow::ShowWarning(const QString& text) { m_Prompt.ShowMessage(text.toStdString(), PromptIcon::Warning); }

void MainWindow::ShowAbout() { OpenDialog(new AboutDialog(this)); }

void MainWindow::OpenDialog(QDialog* dialog) {
    // Opened, not run in a loop of its own inside the action that asked for
    // it: a click, a shortcut or a screen reader's action returns at once.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The file dialogs belong to the window: a path chosen arrives while the
// window is still there.
void MainWindow::SaveMap() {
    m_Chooser.ChooseSavePath(this, [this](const QString& path) {
        if (SaveMapTo(QFile::encodeName(path).toStdString())) m_Chooser.Succeeded(path);
    });
}

void MainWindow::OpenMap() {
    m_Chooser.ChooseOpenPath(this, [this](const QString& path) {
        if (OpenMapFrom(QFile::encodeName(path).toStdString())) m_Chooser.Succeeded(path);
    });
}

bool MainWindow::SaveMapTo(const std::string& path) {
    LayoutPage& page = Page(m_Shown);
    const std::optional<KeyMapError> error = SaveKeyMapFile(path, page.Model().Editor());
    if (!error) {
        MarkMapFile(path);
        page.Model().MarkSafe(Layer::Std);
        page.Model().MarkSafe(Layer::Fn);
        page.ShowNotice(tr("已保存 %1：%2。").arg(FileNameOf(path), LayersText(true, true)) + KeepRecent(path));
        return true;
    }
    // The reason is the key-map file's own (English, shared with the command line).
    ShowWarning(tr("键盘布局没有保存。\n\n%1\n\n请选择其他文件夹或文件名后重试。")
                    .arg(QString::fromStdString(error->Message())));
    return false;
}

bool MainWindow::OpenMapFrom(const std::string& path) {
    LayoutPage& page = Page(m_Shown);
    const std::optional<KeyMapError> error = page.OpenMapFrom(path);
    if (!error) {
        MarkMapFile(path);
        // What a file holds is as safe as the file.
        page.Model().MarkSafe(Layer::Std);
        page.Model().MarkSafe(Layer::Fn);
        page.ShowNotice(tr("已打开 %1：%2。").arg(FileNameOf(path), LayersText(true, true)) + KeepRecent(path));
        return true;
    }
    ShowWarning(tr("键盘布局没有打开，页面上的按键没有改变。\n\n%1\n\n请修改文件或选择其他文件。")
                    .arg(QString::fromStdString(error->Message())));
    return false;
}

namespace {

// A recent map as its menu item reads: "&3 office.json (~/maps)", the
// tenth "1&0 ...", a "&" in a name shown as itself.
QString RecentItemText(std::size_t number, const std::string& path) {
    const QString shown = QFile::decodeName(QByteArray::fromStdString(path));
    const QFileInfo file(shown);
    QString folder = QDir::toNativeSeparators(file.absolutePath());
    const QString home = QDir::homePath();
    if (folder == home || folder.startsWith(home + QLatin1Char('/')))
        folder = QLatin1Char('~') + folder.mid(home.size());
    // Long folders keep their end, where the folders differ.
    constexpr qsizetype LongestFolder = 48;
    if (folder.size() > LongestFolder) folder = QStringLiteral("…") + folder.right(LongestFolder - 1);
    const QString mnemonic = number < 10 ? QStringLiteral("&%1").arg(number) : QStringLiteral("1&0");
    QString name = file.fileName();
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    folder.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("%1 %2 (%3)").arg(mnemonic, name, folder);
}

}  // namespace

void MainWindow::FillRecentMenu() {
    // Taken out now, deleted later: the item whose choice changed the list
    // may still be delivering it.
    for (QAction* old : m_RecentMenu->actions()) {
        m_RecentMenu->removeAction(old);
        old->deleteLater();
    }
    const std::vector<std::string> paths = m_Recent->Paths();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string path = paths[i];
        QAction* item = m_RecentMenu->addAction(RecentItemText(i + 1, path));
        const QString full = QFile::decodeName(QByteArray::fromStdString(path));
        item->setStatusTip(full);
        item->setToolTip(full);
        connect(item, &QAction::triggered, this, [this, path] { OpenRecentMap(path); });
    }
    if (paths.empty()) m_RecentMenu->addAction(tr("No recent maps"))->setEnabled(false);
    m_RecentMenu->addSeparator();
    QAction* clear = m_RecentMenu->addAction(tr("&Clear the List"), this, [this] {
        if (!m_Recent->Clear()) Page(m_Shown).ShowNotice(RecentNotKeptText());
        FillRecentMenu();
    });
    clear->setEnabled(!paths.empty());
}

QString MainWindow::RecentNotKeptText() {
    return tr("最近打开的列表没有更新：设置文件无法写入。请检查配置文件夹是否可写。");
}

QString MainWindow::KeepRecent(const std::string& path) {
    const bool kept = m_Recent->Add(path);
    FillRecentMenu();
    return kept ? QString() : QLatin1Char(' ') + RecentNotKeptText();
}

bool MainWindow::OpenRecentMap(const std::string& path) {
    const QString shown = QFile::decodeName(QByteArray::fromStdString(path));
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        // Gone for good as far as the list is concerned; the page keeps its edits.
        const bool kept = m_Recent->Remove(path);
        FillRecentMenu();
        ShowWarning(
            tr("键盘布局没有打开：文件 %1 已不存在（被移动、改名或删除），已从最近打开的列表中移除。页面上的按键没有改变。\n\n"
               "请用 File > Open Map... 找到它现在的位置。")
                .arg(shown) +
            (kept ? QString() : QStringLiteral("\n\n") + RecentNotKeptText()));
        return false;
    }
    // Anything else (unreadable, not a key map, keys this size hides) is
    // Open Map's own refusal, and the file stays listed.
    if (!OpenMapFrom(path)) return false;
    m_Chooser.Succeeded(shown);
    return true;
}

LastWrittenKey MainWindow::RecordKey(bool fn_layer) const {
    // The window writes to the default ids (the hidden id fields are reset
    // to them whenever a page is shown).
    const std::uint32_t vendor = DefaultKeyboardIds.VendorId;
    const std::uint32_t product = DefaultKeyboardIds.ProductId;
    const KeyboardStatus& status = m_StatusLine->Status();
    return RecordKeyOf(*m_Records, {vendor, product, fn_layer}, status.Keyboards, status.Keyboard)
        .value_or(LastWrittenKey{vendor, product, fn_layer});
}

std::array<LastWrittenLookup, 2> MainWindow::ReadLastWritten() {
    std::array<LastWrittenLookup, 2> layers{m_Records->Read(RecordKey(false)), m_Records->Read(RecordKey(true))};
    for (const LastWrittenLookup& lookup : layers) {
        if (lookup.State == LastWrittenLookup::Kind::Ignored) {
            Page(m_Shown).Writes().AppendStatus(RecordIgnoredStatus, {lookup.Reason});
        }
    }
    return layers;
}

void MainWindow::ShowLastWritten() {
    m_LastWrittenShown = true;
    const auto [std_layer, fn_layer] = ReadLastWritten();
    const QString text = ToQString(LastWrittenSummary(std_layer, fn_layer, CoreTranslator("DeviceMessages")));
    for (LayoutPage* page : m_Pages) page->SetIdleText(text);
}

bool MainWindow::OpenLastWrittenMap() {
    const auto [std_layer, fn_layer] = ReadLastWritten();
    LayoutPage& page = Page(m_Shown);
    auto found = [](const LastWrittenLookup& lookup) {
        return lookup.State == LastWrittenLookup::Kind::Found ? &lookup.Record : nullptr;
    };
    // A record that was ignored is said on the line too, not only in the
    // hidden status log: the user asked for it.
    QStringList ignored;
    for (const LastWrittenLookup* lookup : {&std_layer, &fn_layer}) {
        if (lookup->State == LastWrittenLookup::Kind::Ignored) ignored << QString::fromStdString(lookup->Reason);
    }
    const QString ignored_text =
        ignored.isEmpty() ? QString()
                          : CoreText("DeviceMessages", RecordIgnoredStatus).arg(ignored.join(QStringLiteral("; ")));
    if (found(std_layer) == nullptr && found(fn_layer) == nullptr) {
        if (!ignored.isEmpty()) page.ShowNotice(ignored_text);
        m_Prompt.ShowMessage(CoreText("DeviceMessages", NoLastWrittenMapMessage).toStdString(), PromptIcon::None);
        return false;
    }
    if (std::optional<KeyMapError> error = page.OpenLastWritten(found(std_layer), found(fn_layer))) {
        const std::string lead = CoreText("DeviceMessages", LastWrittenNotOpenedMessage).toStdString();
        m_Prompt.ShowMessage(lead + "\n\n" + error->Message(), PromptIcon::None);
        return false;
    }
    // Each layer taken from its record is as safe as the record, and is what
    // the keyboard was last given.
    for (const auto& [lookup, layer] : {std::pair{&std_layer, Layer::Std}, {&fn_layer, Layer::Fn}}) {
        if (found(*lookup) == nullptr) continue;
        page.Model().MarkSafe(layer);
        page.MarkWritten(layer);
    }
    const QString layers = LayersText(found(std_layer) != nullptr, found(fn_layer) != nullptr);
    page.ShowNotice(ignored.isEmpty() ? tr("已打开上次写入的布局：%1。").arg(layers)
                                      : tr("已打开上次写入的布局：%1。%2").arg(layers, ignored_text));
    return true;
}

std::unique_ptr<KeyTester> MainWindow::MakeKeyTester() {
    const auto [std_layer, fn_layer] = ReadLastWritten();
    const QString source = ToQString(LastWrittenSummary(std_layer, fn_layer, CoreTranslator("DeviceMessages")));
    return std::make_unique<KeyTester>(m_Shown, KeyTester::TablesOf(std_layer, fn_layer), source, this);
}

void MainWindow::TestKeys() { OpenDialog(MakeKeyTester().release()); }

void MainWindow::ShowHistory() {
    HistoryDialog::Actions actions;
    // An entry is read under the keyboard its list was read for (ReadEntry
    // takes the layer from the entry): worked out again, the key of an
    // unplugged keyboard may name another keyboard's records.
    auto keyboard = std::make_shared<LastWrittenKey>();
    actions.List = [this, keyboard] {
        *keyboard = RecordKey(false);
        WriteHistory history = m_Records->History(*keyboard);
        for (const std::string& reason : history.Ignored)
            Page(m_Shown).Writes().AppendStatus(RecordIgnoredStatus, {reason});
        return history;
    };
    actions.Read = [this, keyboard](const HistoryEntry& entry, std::string& reason) {
        return m_Records->ReadEntry(*keyboard, entry, reason);
    };
    actions.OpenInPage = [this](const HistoryRecord& record, int number) {
        LayoutPage& page = Page(m_Shown);
        const LastWrittenRecord layer{record.Entry.Size, record.Entry.WrittenAt, false, record.Entry.MapPath,
                                      record.MapText, record.Map};
        const bool fn = record.Entry.FnLayer;
        const QString step = tr("Open Entry %1 of the History").arg(number);
        if (std::optional<KeyMapError> error = page.OpenLastWritten(fn ? nullptr : &layer, fn ? &layer : nullptr, step)) {
            ShowWarning(tr("这次写入的布局无法打开，页面没有改变。\n\n%1").arg(QString::fromStdString(error->Message())));
            return;
        }
        page.Model().MarkSafe(fn ? Layer::Fn : Layer::Std);
        // The layer's current record is what the keyboard was last given.
        const LastWrittenLookup current = m_Records->Read(RecordKey(fn));
        if (current.State == LastWrittenLookup::Kind::Found && !current.Record.Uncertain &&
            current.Record.MapPath == record.Entry.MapPath) {
            page.MarkWritten(fn ? Layer::Fn : Layer::Std);
        }
        page.ShowNotice(tr("已打开历史中第 %1 条记录的布局：%2。").arg(number).arg(LayersText(!fn, fn)));
    };
    actions.WriteAgain = [this](const HistoryRecord& record, int number, std::function<void()> written) {
        const QString question = tr("把历史中第 %1 条记录（%2，%3）的布局再次写入键盘？")
                                     .arg(number)
                                     .arg(record.Entry.FnLayer ? tr("Fn 层") : tr("标准层"),
                                          QString::fromStdString(FormatLocalMinute(record.Entry.WrittenAt)));
        m_Prompt.Confirm(question.toStdString(), tr("再次写入").toStdString(),
                         [window = QPointer<MainWindow>(this), record, written = std::move(written)](bool proceed) {
                             if (!proceed || window.isNull()) return;
                             window->Page(window->m_Shown).Writes().WriteAgain(record, [written](bool) { written(); });
                         });
    };
    OpenDialog(new HistoryDialog(std::move(actions), m_Shown, this));
}

void MainWindow::MarkMapFile(const std::string& path) {
    m_MapFiles[static_cast<std::size_t>(m_Shown)] =
        MapFileMark{std::filesystem::path(path).filename().string(), SaveKeyMap(Page(m_Shown).Model().Editor())};
}

SheetContent MainWindow::ShownSheet() const {
    const RemapEditor& editor = m_Pages[static_cast<std::size_t>(m_Shown)]->Model().Editor();
    // The file's name only while the page still holds what it holds.
    const std::optional<MapFileMark>& file = m_MapFiles[static_cast<std::size_t>(m_Shown)];
    const bool file_holds_page = file && file->Text == SaveKeyMap(editor);
    const QString label =
        QString::fromStdString(SheetMapLabel(editor, file_holds_page ? std::optional(file->Name) : std::nullopt));
    return MakeSheetContent(m_Shown, editor, label, QDate::currentDate());
}

void MainWindow::ExportPicture() {
    m_Chooser.ChooseExportPath(this, [this](const QString& path) {
        if (ExportPictureTo(QFile::encodeName(path).toStdString())) m_Chooser.Succeeded(path);
    });
}

bool MainWindow::ExportPictureTo(const std::string& path) {
    const std::optional<std::string> error = ExportSheet(path, ShownSheet());
    if (!error) {
        Page(m_Shown).ShowNotice(tr("已导出图片 %1：%2。").arg(FileNameOf(path), LayersText(true, true)));
        return true;
    }
    ShowWarning(tr("The picture was not exported; nothing was written.\n\n%1\n\n"
                   "Choose another folder or a name ending in .png, .svg or .pdf and try again.")
                    .arg(QString::fromStdString(*error)));
    return false;
}

void MainWindow::PrintPicture(std::function<void(bool)> done) {
    if (!done) done = [](bool) {};
    std::string problem;
    SheetTools* tools = SheetModule::Tools(problem);
    if (tools == nullptr) {
        ShowWarning(tr("The key map was not printed.\n\n%1").arg(QString::fromStdString(problem)));
        done(false);
        return;
    }
    // The sheet of the page shown when Print was chosen; the print dialog
    // belongs to the window, so the result arrives while the window is there.
    tools->Print(ShownSheet(), this, m_PrintSetup, [this, done = std::move(done)](PrintResult result) {
        switch (result) {
        case PrintResult::Printed:
            Page(m_Shown).ShowNotice(tr("已打印：%1。").arg(LayersText(true, true)));
            done(true);
            return;
        case PrintResult::Cancelled: done(false); return;
        case PrintResult::Failed: break;
        }
        ShowWarning(
            tr("The key map was not printed: the printer could not be started.\n\n"
               "Check the printer, or print to a PDF file, and try again."));
        done(false);
    });
}
