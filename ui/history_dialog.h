#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "layouts/layout_size.h"
#include "records/last_written.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class HistoryPicture;

// Keyboard > History...: the writes this computer made into the keyboard,
// newest first, each with its time, layer, outcome, source and the number of
// keys it changed from the factory table; for the entry selected a small
// picture of its layer and the keys it changed since the layer's write
// before it and since the factory table. "Open in Page" puts the entry's
// layer on the page; "Write Again..." writes its table, after asking.
class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    // What the dialog asks of the window: the history (read when the dialog
    // opens and again after a write), one entry whole (nothing with the
    // reason when it cannot be read), and the two commands.
    struct Actions {
        std::function<WriteHistory()> List;
        std::function<std::optional<HistoryRecord>(const HistoryEntry&, std::string& reason)> Read;
        // number: the entry's number in the list, 1 the newest, as quillo
        // history numbers it.
        std::function<void(const HistoryRecord&, int number)> OpenInPage;
        // Asks first, then writes; written runs once a write was made (the
        // list is read again then).
        std::function<void(const HistoryRecord&, int number, std::function<void()> written)> WriteAgain;
    };

    // size: the page the pictures are drawn on when an entry names none.
    HistoryDialog(Actions actions, LayoutSize size, QWidget* parent = nullptr);
    ~HistoryDialog() override;

    // For tests: the list, the two lists of changed keys and the commands.
    QTreeWidget* Entries() const { return m_List; }
    QListWidget* SinceBefore() const { return m_SinceBefore; }
    QListWidget* SinceFactory() const { return m_SinceFactory; }
    QPushButton* OpenButton() const { return m_Open; }
    QPushButton* WriteButton() const { return m_Write; }

private:
    void Reload();
    void ShowSelected();
    // The row selected, or -1.
    int SelectedRow() const;
    // The entry of a row whole, read once; nothing when it cannot be read.
    const HistoryRecord* RecordAt(int row);
    // The row of the same layer's write before the one at row, or -1.
    int RowBefore(int row) const;

    Actions m_Actions;
    LayoutSize m_Size;
    WriteHistory m_History;
    std::vector<std::optional<std::optional<HistoryRecord>>> m_Records;
    std::vector<std::string> m_Reasons;
    QLabel* m_Summary = nullptr;
    QTreeWidget* m_List = nullptr;
    HistoryPicture* m_Picture = nullptr;
    QListWidget* m_SinceBefore = nullptr;
    QListWidget* m_SinceFactory = nullptr;
    QPushButton* m_Open = nullptr;
    QPushButton* m_Write = nullptr;
};
