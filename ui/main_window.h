#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "layouts/layout_size.h"
#include "ui/layout_page.h"

class QKeyEvent;
class QMenu;
class QMenuBar;
class QRadioButton;
class QUndoGroup;
class QWidget;
class HidPlatform;
class KeyTester;
class Prompter;
class MapFileChooser;
class KeyboardStatusLine;
class PrintSetup;
class LastWrittenStore;
class RecentMaps;
struct LastWrittenLookup;
struct SheetContent;

// The main window: the five layout pages, one shown at a time, and the row of
// size radios under them.
class MainWindow : public QDialog {
    Q_OBJECT
public:
    // prompter: where message boxes go; nullptr shows real message boxes.
    // chooser: asks for key-map files; nullptr shows file dialogs.
    // print_setup: chooses the printer; nullptr shows the print dialog.
    explicit MainWindow(HidPlatform& platform, Prompter* prompter = nullptr, QWidget* parent = nullptr,
                        MapFileChooser* chooser = nullptr, PrintSetup* print_setup = nullptr);
    ~MainWindow() override;

    LayoutPage& Page(LayoutSize size);
    QRadioButton* SizeRadio(LayoutSize size) const;
    LayoutSize ShownSize() const { return m_Shown; }
    KeyboardStatusLine* StatusLine() const { return m_StatusLine; }
    void ShowSize(LayoutSize size);
    void ShowAbout();

    // File menu: the edits of both layers of the page shown, to and from a
    // key-map file. Failures are told in a message box; a file that cannot
    // be loaded leaves the page as it was. SaveMap and OpenMap open the file
    // dialog and return; the file is read or written once one is chosen.
    void SaveMap();
    void OpenMap();
    bool SaveMapTo(const std::string& path);
    bool OpenMapFrom(const std::string& path);
    // File > Open Recent: the last RecentMaps::Limit key-map files opened
    // or saved (in the settings, so kept across starts), newest first, and
    // "Clear the List". An item opens its file as OpenMapFrom does; a file
    // that is gone is said so and leaves the list.
    bool OpenRecentMap(const std::string& path);
    QMenu* RecentMenu() const { return m_RecentMenu; }
    RecentMaps& Recent() { return *m_Recent; }
    // File menu: both layers as they were last written into the keyboard
    // from this computer (records/last_written.h), into the page shown, as
    // one undo step. A layer without a usable record keeps the page's edits;
    // with none at all a message box says so and nothing changes.
    bool OpenLastWrittenMap();
    // Reads the records again and shows what was last written on every
    // page's hint line; a record that is ignored is told in the status log
    // of the page shown. Runs once after the window was first drawn and
    // after every write.
    void ShowLastWritten();
    // Which of several keyboards the window writes (a KeyboardName), as if
    // chosen in the status line.
    void ChooseKeyboard(const std::string& name);
    // Whether the records were read since the window was made.
    bool LastWrittenShown() const { return m_LastWrittenShown; }

    // File menu: a picture of both layers of the page shown, as a file
    // (PNG, SVG or PDF by the name's ending, written whole or not at all) or
    // on paper. Failures are told in a message box. ExportPicture and
    // PrintPicture open their dialog and return; done gets whether the
    // sheet was printed, once the print dialog was answered.
    void ExportPicture();
    bool ExportPictureTo(const std::string& path);
    void PrintPicture(std::function<void(bool)> done = {});
    // The picture of the page shown, dated today.
    SheetContent ShownSheet() const;

    // Keyboard menu: Test Keys, checked against the map last written
    // (factory tables where there is no record), on the size shown.
    void TestKeys();
    // Keyboard > History...: the writes of the keyboard chosen.
    void ShowHistory();
    std::unique_ptr<KeyTester> MakeKeyTester();

    // Edit menu: Undo and Redo act on the history of the page shown.
    QUndoGroup& UndoGroup() { return *m_UndoGroup; }

    // View menu: the pages drawn at a zoom (ui/zoom.h). Zoom In, Zoom Out and
    // Actual Size keep what they chose in the settings (SaveZoom).
    double Zoom() const { return m_Zoom; }
    void SetZoom(double zoom);
    void ChooseZoom(double zoom);  // SetZoom, and kept for the next start
    // Before the window is first shown: the zoom last chosen, or less where
    // the window would not fit in available (a screen's available area).
    void ZoomToFitScreen(const QRect& available);
    // The largest zoom, not above wanted, at which the window fits available.
    double ZoomFitting(const QRect& available, double wanted) const;

    // The sizes ("87Key") whose pages hold edits that were neither written
    // into the keyboard nor saved (LayoutPage::HasUnsafeEdits), in the
    // order of the size radios.
    QStringList UnsafeEditSizes();

public slots:
    // Every way of quitting ends here (File > Quit, Ctrl+Q, Escape, closing
    // the window). While a page holds edits that were neither written into
    // the keyboard nor saved (LayoutPage::HasUnsafeEdits), a question box
    // asks first; Cancel keeps the window and every edit. The window closes
    // once the question is answered; while any question is open, nothing
    // more is asked.
    void reject() override;

protected:
    // Escape ends a drag, else cancels a pick; with neither it quits, as in
    // any dialog.
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The file whose edits the page holds: its name and the map saved or
    // opened, to tell whether the page still shows it.
    struct MapFileMark {
        std::string Name;
        std::string Text;
    };
    void MarkMapFile(const std::string& path);
    // The records of both layers (standard, Fn); an ignored one is said in
    // the shown page's status log.
    std::array<LastWrittenLookup, 2> ReadLastWritten();
    // The record key of the keyboard the window speaks of, for a layer.
    LastWrittenKey RecordKey(bool fn_layer) const;
    // The status line's keyboards changed: the pages and the record follow.
    void FollowKeyboards();
    // Shows a dialog of the window's own, deleted when closed.
    void OpenDialog(QDialog* dialog);
    // A warning box (title "Quillo") with the text, in the window's language.
    void ShowWarning(const QString& text);
    // Asks whether to quit when that would lose edits; answered(true): go
    // ahead (at once when nothing would be lost).
    void AskToQuit(std::function<void(bool)> answered);
    // The menus and the window-wide shortcuts of their actions.
    QMenuBar* MakeMenuBar();
    // The items of File > Open Recent, from the list as the settings hold it.
    void FillRecentMenu();
    // path to the front of the recent maps; what the hint line adds when the
    // list could not be kept.
    QString KeepRecent(const std::string& path);
    static QString RecentNotKeptText();

    QWidget* m_Client;
    // Indexed by LayoutSize; made in the order 108, 120, 98, 87, 61 and
    // owned by m_Client.
    std::array<LayoutPage*, LayoutSizeCount> m_Pages{};
    std::array<QRadioButton*, LayoutSizeCount> m_SizeRadios{};
    QUndoGroup* m_UndoGroup;
    std::unique_ptr<Prompter> m_OwnPrompter;
    Prompter& m_Prompt;
    std::unique_ptr<MapFileChooser> m_OwnChooser;
    MapFileChooser& m_Chooser;
    PrintSetup* m_PrintSetup;
    std::array<std::optional<MapFileMark>, LayoutSizeCount> m_MapFiles{};
    LayoutSize m_Shown = LayoutSize::Key120;
    KeyboardStatusLine* m_StatusLine = nullptr;
    std::unique_ptr<LastWrittenStore> m_Records;
    std::unique_ptr<RecentMaps> m_Recent;
    QMenu* m_RecentMenu = nullptr;
    bool m_LastWrittenShown = false;
    double m_Zoom = 1.0;
};
