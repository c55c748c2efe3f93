/*
 * Lists the writes made into a keyboard and shows, for the selected one, a picture of its layer
 * and two lists of changed keys. The window supplies the history through the Actions callbacks;
 * Reload copies it into m_History and fills the tree in the same order, so a tree row is also the
 * index into m_Records and m_Reasons. A selection change runs ShowSelected, which gets the whole
 * record through RecordAt, read on first need and kept until the next Reload. The two command
 * buttons hand the selected record back to the window with row + 1 as its number.
 */
#include "ui/history_dialog.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "layouts/remap_keys.h"
#include "model/remap_editor.h"
#include "ui/qt_values.h"
#include "ui/sheet/sheet_content.h"
#include "ui/sheet/sheet_module.h"
#include "ui/sheet/sheet_tools.h"

// A small picture of one layer of an entry, drawn by the sheet module.
class HistoryPicture : public QWidget {
public:
    explicit HistoryPicture(QWidget* parent) : QWidget(parent) {
        setMinimumSize(360, 140);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // With a sheet given, the text is not drawn, so callers pass an empty one.
    void Show(std::optional<SheetContent> sheet, const QString& text) {
        m_Sheet = std::move(sheet);
        m_Text = text;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QString text = m_Text;
        if (m_Sheet) {
            std::string problem;
            // When Tools gives null, the sheet cannot be drawn and the text it left in problem is
            // painted in its place.
            if (SheetTools* tools = SheetModule::Tools(problem)) {
                painter.setRenderHint(QPainter::Antialiasing);
                tools->Paint(*m_Sheet, painter, QRectF(rect()).adjusted(4, 4, -4, -4));
                return;
            }
            text = QString::fromStdString(problem);
        }
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text);
    }

private:
    std::optional<SheetContent> m_Sheet;
    QString m_Text;
};

namespace {

QString LayerText(bool fn_layer) {
    return fn_layer ? HistoryDialog::tr("Fn 层") : HistoryDialog::tr("标准层");
}

// The switch has no default, so a compiler can point out an outcome added later without a text; a
// value outside the cases gives an empty string.
QString OutcomeText(WriteOutcome outcome) {
    switch (outcome) {
    case WriteOutcome::Certain: return HistoryDialog::tr("完成");
    case WriteOutcome::Uncertain: return HistoryDialog::tr("中途失败");
    case WriteOutcome::Interrupted: return HistoryDialog::tr("被中断");
    }
    return {};
}

// An entry that names a file shows it after the place the write came from; one without a file
// shows the place alone.
QString SourceText(const HistoryEntry& entry) {
    const QString from = entry.Source == WriteSource::Window ? HistoryDialog::tr("窗口") : HistoryDialog::tr("命令行");
    if (entry.File.empty()) return from;
    return HistoryDialog::tr("%1，%2").arg(from, QString::fromStdString(entry.File));
}

// An empty list box would look as if nothing had been loaded, so no changes still gives one row,
// the text in none.
void FillChanges(QListWidget& list, const std::vector<std::string>& lines, const QString& none) {
    list.clear();
    if (lines.empty()) {
        list.addItem(none);
        return;
    }
    for (const std::string& line : lines) list.addItem(QString::fromStdString(line));
}

}  // namespace

HistoryDialog::HistoryDialog(Actions actions, LayoutSize size, QWidget* parent)
    : QDialog(parent), m_Actions(std::move(actions)), m_Size(size) {
    setWindowTitle(tr("写入历史"));
    auto* layout = new QVBoxLayout(this);
    m_Summary = new QLabel(this);
    m_Summary->setTextFormat(Qt::PlainText);
    m_Summary->setWordWrap(true);
    layout->addWidget(m_Summary);

    m_List = new QTreeWidget(this);
    m_List->setRootIsDecorated(false);
    m_List->setUniformRowHeights(true);
    m_List->setAllColumnsShowFocus(true);
    m_List->setHeaderLabels({tr("编号"), tr("时间"), tr("层"), tr("结果"), tr("来源"), tr("改动的键")});
    m_List->setAccessibleName(tr("写入历史"));
    m_List->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_List->setMinimumHeight(160);
    layout->addWidget(m_List, 2);

    auto* details = new QHBoxLayout;
    m_Picture = new HistoryPicture(this);
    m_Picture->setAccessibleName(tr("所选写入的布局图"));
    details->addWidget(m_Picture, 3);
    auto* changes = new QVBoxLayout;
    // The caption keeps its & so that the mnemonic moves the focus to the list, the label's buddy.
    // The accessible name drops the & and a trailing colon, ASCII or full-width: a caption ending
    // in "(&F)：" gives a name ending in "(F)".
    auto add_list = [&](const QString& caption) {
        auto* label = new QLabel(caption, this);
        auto* list = new QListWidget(this);
        QString name = QString(caption).remove(QLatin1Char('&'));
        while (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A))) name.chop(1);
        list->setAccessibleName(name);
        label->setBuddy(list);
        changes->addWidget(label);
        changes->addWidget(list);
        return list;
    };
    m_SinceBefore = add_list(tr("与这一层前一次写入相比(&B)："));
    m_SinceFactory = add_list(tr("与出厂布局相比(&F)："));
    details->addLayout(changes, 2);
    layout->addLayout(details, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_Open = buttons->addButton(tr("在页面中打开(&O)"), QDialogButtonBox::ActionRole);
    m_Write = buttons->addButton(tr("再次写入(&W)..."), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A screen reader may select a row without making it current: the
    // selection is what the commands act on.
    connect(m_List, &QTreeWidget::itemSelectionChanged, this, [this] { ShowSelected(); });
    connect(m_Open, &QPushButton::clicked, this, [this] {
        const int row = SelectedRow();
        if (const HistoryRecord* record = RecordAt(row)) m_Actions.OpenInPage(*record, row + 1);
    });
    connect(m_Write, &QPushButton::clicked, this, [this] {
        const int row = SelectedRow();
        const HistoryRecord* record = RecordAt(row);
        if (record == nullptr) return;
        // The callback may run after the dialog is gone; the QPointer is null by then and nothing
        // is reloaded. Reload replaces m_Records, so the record passed here must not be used once
        // written has run.
        m_Actions.WriteAgain(*record, row + 1, [dialog = QPointer<HistoryDialog>(this)] {
            if (!dialog.isNull()) dialog->Reload();
        });
    });
    resize(900, 560);
    Reload();
}

HistoryDialog::~HistoryDialog() = default;

void HistoryDialog::Reload() {
    m_History = m_Actions.List();
    // The outer optional empty means not read yet; the inner one empty means read without success.
    // Both vectors are sized before the tree is touched, because a selection change leads to
    // RecordAt and ShowSelected, which index them by row.
    m_Records.assign(m_History.Entries.size(), std::nullopt);
    m_Reasons.assign(m_History.Entries.size(), {});
    m_List->clear();
    // Numbered as quillo history numbers them: 1 the newest.
    int number = 0;
    for (const HistoryEntry& entry : m_History.Entries) {
        ++number;
        // Giving the tree as parent appends the item, which keeps the rows in step with
        // m_History.Entries; sorting the tree would break that.
        auto* item = new QTreeWidgetItem(
            m_List, {QString::number(number), QString::fromStdString(FormatLocalMinute(entry.WrittenAt)),
                     LayerText(entry.FnLayer), OutcomeText(entry.Outcome), SourceText(entry),
                     QString::number(entry.ChangedKeys)});
        // The first arg fills %1, the four strings fill %2 to %5 in one call and the last arg
        // fills %6.
        item->setData(0, Qt::AccessibleTextRole,
                      tr("第 %1 条记录，%2，%3，%4，%5，改动了 %6 个键")
                          .arg(number)
                          .arg(item->text(1), item->text(2), item->text(3), item->text(4))
                          .arg(entry.ChangedKeys));
    }
    QString summary = m_History.Entries.empty() ? tr("本机没有写入这个键盘的记录。")
                                                : tr("本机写入这个键盘 %1 次，最新的在最前（编号与 quillo history 的相同）。")
                                                      .arg(m_History.Entries.size());
    if (!m_History.Ignored.empty()) {
        QStringList reasons;
        for (const std::string& reason : m_History.Ignored) reasons << QString::fromStdString(reason);
        summary += QLatin1Char('\n') + tr("%1 条记录已忽略: %2").arg(reasons.size()).arg(reasons.join(QStringLiteral("; ")));
    }
    m_Summary->setText(summary);
    {
        // Shown once, below: the selection's own signal would show it too.
        const QSignalBlocker quiet(m_List);
        // Making an item current also selects it, so the dialog starts on entry 1. With no entries
        // SelectedRow gives -1 and ShowSelected empties the details.
        if (m_List->topLevelItemCount() > 0) m_List->setCurrentItem(m_List->topLevelItem(0));
    }
    ShowSelected();
}

int HistoryDialog::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_List->selectedItems();
    return selected.isEmpty() ? -1 : m_List->indexOfTopLevelItem(selected.front());
}

// A failed read is kept like a good one: it is not tried again until Reload, and its reason stays
// in m_Reasons. The pointer leads into m_Records, which is not resized between reloads, so
// ShowSelected can hold two of them at once. Row -1 gives null.
const HistoryRecord* HistoryDialog::RecordAt(int row) {
    if (row < 0 || row >= static_cast<int>(m_History.Entries.size())) return nullptr;
    const auto at = static_cast<std::size_t>(row);
    if (!m_Records[at]) m_Records[at] = m_Actions.Read(m_History.Entries[at], m_Reasons[at]);
    return *m_Records[at] ? &**m_Records[at] : nullptr;
}

// Older writes lie further down, so the search goes towards higher rows. With rows Fn, standard,
// Fn, row 0 gives 2 and row 1 gives -1. The row must be a valid one; it is not checked here.
int HistoryDialog::RowBefore(int row) const {
    const bool fn_layer = m_History.Entries[static_cast<std::size_t>(row)].FnLayer;
    for (int later = row + 1; later < static_cast<int>(m_History.Entries.size()); ++later) {
        if (m_History.Entries[static_cast<std::size_t>(later)].FnLayer == fn_layer) return later;
    }
    return -1;
}

void HistoryDialog::ShowSelected() {
    const int row = SelectedRow();
    const HistoryRecord* record = RecordAt(row);
    m_Open->setEnabled(record != nullptr);
    m_Write->setEnabled(record != nullptr);
    if (record == nullptr) {
        // RecordAt above has already filled in the reason for this row; with no row selected the
        // picture stays blank.
        const QString why = row < 0 ? QString() : QString::fromStdString(m_Reasons[static_cast<std::size_t>(row)]);
        m_Picture->Show(std::nullopt, why);
        m_SinceBefore->clear();
        m_SinceFactory->clear();
        return;
    }
    const bool fn_layer = record->Entry.FnLayer;
    const KeyCodeTable& factory = fn_layer ? FactoryFnTable : FactoryStdTable;
    const int before_row = RowBefore(row);
    // Two cases end in null and are told apart below by before_row: the layer has no earlier write
    // (-1), or it has one that cannot be read.
    const HistoryRecord* before = before_row < 0 ? nullptr : RecordAt(before_row);
    if (before != nullptr) {
        FillChanges(*m_SinceBefore, ChangedKeyLines(before->Table, record->Table, fn_layer), tr("没有改动"));
    } else {
        m_SinceBefore->clear();
        m_SinceBefore->addItem(before_row < 0 ? tr("这一层之前没有写入记录") : tr("前一次写入的记录无法读取"));
    }
    FillChanges(*m_SinceFactory, ChangedKeyLines(factory, record->Table, fn_layer), tr("与出厂布局相同"));

    RemapEditor editor(PageRemapKeys());
    // A result that tests true means the map could not be put into the editor. The lists of
    // changes come from the table, not the map, so they stay filled and only the picture gives way
    // to a text.
    if (ApplyKeyMap(record->Map, "", editor)) {
        m_Picture->Show(std::nullopt, tr("这次写入的布局无法显示。"));
        return;
    }
    // An entry whose size name is not known is drawn on the size the dialog was opened with.
    const LayoutSize size = SizeNamed(record->Entry.Size).value_or(m_Size);
    const QString label = record->Entry.File.empty() ? tr("第 %1 条记录").arg(row + 1)
                                                      : QString::fromStdString(record->Entry.File);
    // WrittenAt counts seconds since the epoch; the date is taken in local time.
    const QDate date = QDateTime::fromSecsSinceEpoch(record->Entry.WrittenAt).date();
    m_Picture->Show(SheetOfLayer(MakeSheetContent(size, editor, label, date), fn_layer), {});
}
