/*
 * Runs a dialog that checks key presses against the code tables last written to the keyboard.
 * TablesOf makes the tables from the two layers' records, and the constructor compares them with
 * the factory tables to build the checklist. From then on a press goes from event through
 * HandleKey to TestPress, which finds the table entries that send the arrived code, lights their
 * keys, words the result and ticks the checklist. m_ChangedKeys and the rows of m_Changed share
 * their order, and m_Lit holds the keys the next press must put out first.
 */
#include "ui/key_tester.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "layouts/page_key_table.h"
#include "layouts/remap_keys.h"
#include "layouts/size_layout.h"
#include "model/key_map_file.h"
#include "model/key_name_index.h"
#include "model/key_usage.h"
#include "model/remap_editor.h"
#include "records/last_written.h"
#include "ui/keyboard_view.h"
#include "ui/qt_values.h"

namespace {

// The table of a layer as its record says it was written, if there is one.
std::optional<KeyCodeTable> RecordedTable(const LastWrittenLookup& lookup, Layer layer) {
    // The record's map is replayed on a fresh editor. A lookup without a record and a map that
    // ApplyKeyMap reports a problem with both end as no table, so the caller falls back to the
    // factory one.
    if (lookup.State != LastWrittenLookup::Kind::Found) return std::nullopt;
    RemapEditor editor(PageRemapKeys());
    if (ApplyKeyMap(lookup.Record.Map, lookup.Record.MapPath, editor)) return std::nullopt;
    return editor.Table(layer);
}

// Finds the slot by caption and keypad flag. The answer can be NoSlot, which callers must rule out
// before they index a table with it.
MatrixSlot SlotOfIndex(int key_index) {
    const RemapKeyDef& key = PageRemapKeys()[static_cast<std::size_t>(key_index)];
    return SlotOfKey(key.Caption, key.Keypad);
}

// The usage a table entry sends, if it sends one.
std::optional<std::uint8_t> UsageAt(const KeyCodeTable& table, MatrixSlot slot) {
    // NoSlot is no table position and has to be stopped before the cast to an index below.
    if (slot == NoSlot) return std::nullopt;
    const DeviceCodeMeaning meaning = MeaningOfDeviceCode(table[static_cast<std::size_t>(slot)]);
    // Entries with another meaning, such as media functions, yield nothing and so never get a line
    // in the checklist.
    if (meaning.What != DeviceCodeMeaning::Kind::Usage) return std::nullopt;
    return meaning.Usage;
}

// Whether a media function the keyboard's legends name arrives as this code.
bool MediaFunctionArrivesAs(int input_code) {
    // The counter is an int because a std::uint8_t would wrap from 0xFF to 0 and the loop would
    // not end.
    for (int code = 0; code <= 0xFF; ++code) {
        const OtherInputCode* function = MediaUsageOfDeviceCode(static_cast<std::uint8_t>(code));
        if (function != nullptr && function->InputCode == input_code) return true;
    }
    return false;
}

// The media keys' functions as a user knows them, by the usage tables' names
// (model/key_usage.h), in the window's language.
constexpr std::pair<std::string_view, const char*> MediaNames[] = {
    {"Power", QT_TRANSLATE_NOOP("KeyTester", "电源")},
    {"Sleep", QT_TRANSLATE_NOOP("KeyTester", "睡眠")},
    {"Wake Up", QT_TRANSLATE_NOOP("KeyTester", "唤醒")},
    {"Brightness Up", QT_TRANSLATE_NOOP("KeyTester", "亮度加")},
    {"Brightness Down", QT_TRANSLATE_NOOP("KeyTester", "亮度减")},
    {"Play", QT_TRANSLATE_NOOP("KeyTester", "播放")},
    {"Pause", QT_TRANSLATE_NOOP("KeyTester", "暂停")},
    {"Record", QT_TRANSLATE_NOOP("KeyTester", "录制")},
    {"Fast Forward", QT_TRANSLATE_NOOP("KeyTester", "快进")},
    {"Rewind", QT_TRANSLATE_NOOP("KeyTester", "快退")},
    {"Next Track", QT_TRANSLATE_NOOP("KeyTester", "下一曲")},
    {"Previous Track", QT_TRANSLATE_NOOP("KeyTester", "上一曲")},
    {"Stop", QT_TRANSLATE_NOOP("KeyTester", "停止")},
    {"Eject", QT_TRANSLATE_NOOP("KeyTester", "弹出")},
    {"Play/Pause", QT_TRANSLATE_NOOP("KeyTester", "播放/暂停")},
    {"Mute", QT_TRANSLATE_NOOP("KeyTester", "静音")},
    {"Volume Up", QT_TRANSLATE_NOOP("KeyTester", "音量加")},
    {"Volume Down", QT_TRANSLATE_NOOP("KeyTester", "音量减")},
    {"Media Player", QT_TRANSLATE_NOOP("KeyTester", "媒体播放器")},
    {"Mail", QT_TRANSLATE_NOOP("KeyTester", "邮件")},
    {"Calculator", QT_TRANSLATE_NOOP("KeyTester", "计算器")},
    {"My Computer", QT_TRANSLATE_NOOP("KeyTester", "我的电脑")},
    {"Browser", QT_TRANSLATE_NOOP("KeyTester", "浏览器")},
    {"Lock Screen", QT_TRANSLATE_NOOP("KeyTester", "锁定屏幕")},
    {"Search", QT_TRANSLATE_NOOP("KeyTester", "搜索")},
    {"Home Page", QT_TRANSLATE_NOOP("KeyTester", "主页")},
    {"Back", QT_TRANSLATE_NOOP("KeyTester", "后退")},
    {"Forward", QT_TRANSLATE_NOOP("KeyTester", "前进")},
    {"Browser Stop", QT_TRANSLATE_NOOP("KeyTester", "停止加载")},
    {"Refresh", QT_TRANSLATE_NOOP("KeyTester", "刷新")},
    {"Bookmarks", QT_TRANSLATE_NOOP("KeyTester", "书签")},
};

// "0xE0": the usage tables write usages in hex.
QString Hex(std::uint8_t usage) {
    // Only the digits are put in upper case, so the prefix keeps its small x; usage 5 becomes
    // "0x05".
    return QStringLiteral("0x") + QString::number(usage, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

}  // namespace

// The layers are settled separately: one can come from its record while the other stays at the
// factory table with its flag false. The flags later choose the wording of the dialog's lines.
KeyTester::WrittenTables KeyTester::TablesOf(const LastWrittenLookup& std_layer, const LastWrittenLookup& fn_layer) {
    WrittenTables tables;
    if (std::optional<KeyCodeTable> table = RecordedTable(std_layer, Layer::Std)) {
        tables.Std = *table;
        tables.StdRecorded = true;
    }
    if (std::optional<KeyCodeTable> table = RecordedTable(fn_layer, Layer::Fn)) {
        tables.Fn = *table;
        tables.FnRecorded = true;
    }
    return tables;
}

// The child widgets are made first with the dialog as parent, which owns them. The checklist has
// to be collected before its rows are added and before ShowSeen counts it.
KeyTester::KeyTester(LayoutSize size, const WrittenTables& tables, const QString& source, QWidget* parent)
    : QDialog(parent),
      m_Size(size),
      m_Tables(tables),
      m_Keys(new KeyboardView(this)),
      m_Arrived(new QLabel(this)),
      m_Seen(new QLabel(this)),
      m_Changed(new QListWidget(this)) {
    setWindowTitle(tr("测试按键"));
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(this);
    intro->setWordWrap(true);
    intro->setText(
        tr("请按键盘上的键。每按一次，下面的键盘就点亮按上次写入键盘的布局应当发出这个键码的键，"
           "键盘下面的一行说明收到了什么。不会向键盘写入任何内容。连按两次 Esc 关闭。"));
    layout->addWidget(intro);
    auto* source_line = new QLabel(source, this);
    source_line->setWordWrap(true);
    layout->addWidget(source_line);
    if (!m_Tables.StdRecorded || !m_Tables.FnRecorded) {
        auto* factory = new QLabel(this);
        factory->setWordWrap(true);
        factory->setText(tr("没有写入记录的层按出厂布局检查。"));
        layout->addWidget(factory);
    }

    // The lower keyboard of the size, the keys at their places on the page.
    const SizeLayout& page = LayoutOf(size);
    // Hidden keys get an entry too, so that a position in this vector is the key's index
    // everywhere else.
    std::vector<KeyboardView::KeyPlace> keys(PageKeyTable().size());
    // Starts as a null rectangle, which united ignores, so the result is the bounds of the shown
    // keys alone.
    QRect covered;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int index = static_cast<int>(i);
        keys[i].Rect = DialogUnitsToPixels(page.KeyRect(KeyGroup::After, index));
        keys[i].Caption = ToQString(page.KeyCaption(index));
        keys[i].Shown = page.IsKeyShown(index);
        if (keys[i].Shown) covered = covered.united(keys[i].Rect);
    }
    // Moves the shown keys' common corner to the view's origin. If they start at (20, 150), a key
    // at (50, 150) lands at (30, 0), and the view needs just the size of the covered area.
    for (KeyboardView::KeyPlace& key : keys) key.Rect.translate(-covered.topLeft());
    m_Keys->SetKeys(keys);
    m_Keys->setFixedSize(covered.size());
    m_Keys->setAccessibleName(tr("发出上一个键码的键"));
    // Every key press belongs to the test, none to the keys' own focus.
    m_Keys->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_Keys, 0, Qt::AlignHCenter);

    m_Arrived->setText(tr("尚未按任何键。"));
    m_Arrived->setWordWrap(true);
    // Screen readers read the line itself as the label's name.
    m_Arrived->setAccessibleDescription(tr("收到的按键"));
    // Also leaves the label without a focus policy, so a click on it does not take the keys away
    // from the dialog.
    m_Arrived->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->addWidget(m_Arrived);

    // The keys the written map changed, by the usage each now sends.
    for (int index = 0; index < m_Keys->KeyCount(); ++index) {
        if (!page.IsKeyShown(index)) continue;
        const MatrixSlot slot = SlotOfIndex(index);
        if (slot == NoSlot) continue;
        const auto s = static_cast<std::size_t>(slot);
        // Each written table is paired with its factory table; the address of the written one
        // tells the layers apart when the position is named below.
        const std::pair<const KeyCodeTable*, const KeyCodeTable*> layers[] = {{&m_Tables.Std, &FactoryStdTable},
                                                                              {&m_Tables.Fn, &FactoryFnTable}};
        for (const auto& [written, factory] : layers) {
            // Device codes are compared, not usages. A layer without a record equals its factory
            // table and adds nothing, while a key changed in both layers can add two entries, the
            // second with the Fn prefix.
            if ((*written)[s] == (*factory)[s]) continue;
            if (std::optional<std::uint8_t> usage = UsageAt(*written, slot))
                m_ChangedKeys.push_back({PositionName(index, written == &m_Tables.Fn), *usage});
        }
    }
    m_Changed->setAccessibleName(tr("已更改的键"));
    m_Changed->setFocusPolicy(Qt::NoFocus);
    for (const ChangedKey& key : m_ChangedKeys) {
        // Given the list as parent, the item is appended to it and owned by it, so row i stands
        // for m_ChangedKeys[i]. TestPress relies on this.
        auto* item = new QListWidgetItem(tr("%1 发出 %2").arg(key.Position, UsageText(key.Usage)), m_Changed);
        // Without the user-checkable flag the box can be ticked by the program but not by a click.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    m_Changed->setVisible(!m_ChangedKeys.empty());
    // Five lines at most; the rest scroll.
    if (!m_ChangedKeys.empty()) {
        // The height is taken from the first row, so there must be one. Eight keys with rows of 18
        // pixels and a frame of 1 give 5 * 18 + 2 = 92 pixels.
        const int rows = std::min<int>(static_cast<int>(m_ChangedKeys.size()), 5);
        m_Changed->setFixedHeight(m_Changed->sizeHintForRow(0) * rows + 2 * m_Changed->frameWidth());
    }
    layout->addWidget(m_Seen);
    layout->addWidget(m_Changed);
    ShowSeen();

    auto* limits = new QLabel(this);
    limits->setWordWrap(true);
    QString held;
    // Wayland plugin names can carry a suffix, hence the prefix test. On other platforms the text
    // stays empty, and trimmed removes a space left in front of it.
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        held = tr("此窗口打开期间独占键盘，桌面的快捷键也会送到这里。");
    else if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        held = tr("在 Wayland 下此窗口无法独占键盘：桌面用作快捷键的键不会送到这里。");
    limits->setText(tr("Fn 键本身不发出任何键码。桌面和输入法可能先取走某些键，只有获得焦点的窗口才收到按键，"
                       "其他键盘上的按键也算在内。%1")
                        .arg(held)
                        .trimmed());
    layout->addWidget(limits);

    auto* close = new QPushButton(tr("关闭"), this);
    // Without focus the button cannot be pressed by Space, and without autoDefault it does not
    // become the button that Enter presses; both keys are there to be tested.
    close->setFocusPolicy(Qt::NoFocus);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The dialog itself has to accept focus, since the key events are handled in its own event
    // method; showEvent then gives it the focus.
    setFocusPolicy(Qt::StrongFocus);
}

KeyTester::~KeyTester() = default;

// The caption is the one this size prints on the key, the keypad flag comes from the remap table.
// The prefixes nest: keypad 7 in the Fn layer reads "Fn+小键盘 7".
QString KeyTester::PositionName(int key_index, bool fn) const {
    const RemapKeyDef& key = PageRemapKeys()[static_cast<std::size_t>(key_index)];
    QString name = ToQString(LayoutOf(m_Size).KeyCaption(key_index));
    if (key.Keypad) name = tr("小键盘 %1").arg(name);
    return fn ? tr("Fn+%1").arg(name) : name;
}

QString KeyTester::UsageText(std::uint8_t usage) const {
    // A usage without an entry gets an empty name and is told by its number alone.
    const KeyUsage* entry = FindUsage(usage);
    return QStringLiteral("%1 (%2)").arg(entry ? ToQString(entry->Name) : QString(), Hex(usage));
}

QString KeyTester::OtherUsagesText(int input_code) const {
    QStringList usages;
    for (const OtherInputCode* entry : OtherUsagesOfInputCode(input_code)) {
        // Consumer usages run to three hex digits, the system controls to two.
        const bool consumer = entry->Page == ConsumerUsagePage;
        // Consumer usage 0xE9 is written "0x0E9", while 0x82 on the other page stays "0x82".
        const QString usage =
            QStringLiteral("0x") +
            QString::number(entry->Usage, 16).toUpper().rightJustified(consumer ? 3 : 2, QLatin1Char('0'));
        usages << (consumer ? tr("消费者页 %1") : tr("通用桌面页 %1")).arg(usage);
    }
    return usages.join(tr(" 或 "));
}

// The labels hold the only copy of these lines; the getters read back what is on the screen.
QString KeyTester::ArrivedLine() const { return m_Arrived->text(); }

QString KeyTester::SeenLine() const { return m_Seen->text(); }

void KeyTester::ShowSeen() {
    // Asked first because without any record the list of changed keys is empty as well, and the
    // reason given would be the wrong one.
    if (!m_Tables.StdRecorded && !m_Tables.FnRecorded) {
        m_Seen->setText(tr("没有布局写入键盘的记录，因此没有要检查的已更改键。"));
        return;
    }
    if (m_ChangedKeys.empty()) {
        m_Seen->setText(tr("写入的布局没有更改任何发出键码的键。"));
        return;
    }
    const auto seen =
        std::count_if(m_ChangedKeys.begin(), m_ChangedKeys.end(), [](const ChangedKey& key) { return key.Seen; });
    // Chained arg calls fill the lowest marker left, not the first in the text: the seen count
    // goes to %1 and the total to %2, although %2 stands first. Two of five reads "已收到 5 个已更改键中的 2
    // 个".
    m_Seen->setText(tr("已收到 %2 个已更改键中的 %1 个").arg(seen).arg(m_ChangedKeys.size()));
}

void KeyTester::Light(int index, bool lit) { m_Keys->SetLit(index, lit); }

QString KeyTester::MediaName(const OtherInputCode& function) {
    // The table is searched by the untranslated name, and the text is translated on each call. The
    // context has to stay "KeyTester", the one the table's entries are marked with.
    for (const auto& [name, text] : MediaNames) {
        if (name == function.Name) return QCoreApplication::translate("KeyTester", text);
    }
    return ToQString(function.Name);
}

void KeyTester::TestPress(std::uint32_t native_scan_code) {
    // Done before any of the early returns, so a press that cannot be matched does not leave the
    // previous press's keys lit.
    for (int index : m_Lit) Light(index, false);
    m_Lit.clear();
    // Under X11 and Wayland a scan code of 38 is input code 30, the A key. Without an input code
    // there is nothing to look up.
    const std::optional<int> input_code = InputCodeOfNativeScanCode(native_scan_code);
    if (!input_code) {
        m_Arrived->setText(tr("收到的按键没有键码，无法检查。"));
        return;
    }
    const std::vector<const KeyUsage*> usages = UsagesOfInputCode(*input_code);
    const OtherInputCode* other = FindOtherInputCode(*input_code);
    // What arrived, and which of the keyboard's own codes send it: a key of
    // the keyboard page, or one of the media functions the keyboard's
    // legends name.
    QString arrived;
    // Answers whether a device code would arrive as this press. It is set in the two branches that
    // go on to the search; the other two return.
    std::function<bool(std::uint8_t)> sends;
    // Keyboard usages take precedence: a code known both as a keyboard key and as a media function
    // is matched as the keyboard key, and the media name is added to the line at the end.
    if (!usages.empty()) {
        QStringList names;
        for (const KeyUsage* usage : usages) names << UsageText(usage->Usage);
        arrived = names.join(tr(" 或 "));
        // Holds usages by reference, so it must not outlive this call. Any one of the usages that
        // share the input code is a match.
        sends = [&usages](std::uint8_t code) {
            const DeviceCodeMeaning meaning = MeaningOfDeviceCode(code);
            return meaning.What == DeviceCodeMeaning::Kind::Usage &&
                   std::any_of(usages.begin(), usages.end(),
                               [&meaning](const KeyUsage* entry) { return entry->Usage == meaning.Usage; });
        };
    } else if (other != nullptr && MediaFunctionArrivesAs(*input_code)) {
        arrived = QStringLiteral("%1 (%2)").arg(MediaName(*other), OtherUsagesText(*input_code));
        // Functions are compared by input code, not by name, so different device codes that arrive
        // alike all match.
        sends = [code_arrived = *input_code](std::uint8_t code) {
            const OtherInputCode* function = MediaUsageOfDeviceCode(code);
            return function != nullptr && function->InputCode == code_arrived;
        };
    } else if (other != nullptr) {
        // A known function that no device code is known to send: it can be named, but no key can
        // be lit for it.
        m_Arrived->setText(tr("%1 (%2，输入码 %3)：键盘在另一个用途页上发出的功能，Fn 层的功能就是这样；"
                              "Quillo 照原样复制这些功能，不解释它们。")
                               .arg(MediaName(*other), OtherUsagesText(*input_code))
                               .arg(*input_code));
        return;
    } else {
        m_Arrived->setText(tr("输入码 %1：不是键盘用途页上的键，可能是另一个键盘发出的。").arg(*input_code));
        return;
    }

    // The shown keys whose entry sends it: in the standard layer, and with
    // Fn held where the Fn layer sends another code.
    QStringList positions;
    const SizeLayout& page = LayoutOf(m_Size);
    // The standard layer is gone through first, so its positions come before the Fn ones in the
    // line.
    for (bool fn : {false, true}) {
        for (int index = 0; index < m_Keys->KeyCount(); ++index) {
            if (!page.IsKeyShown(index)) continue;
            const MatrixSlot slot = SlotOfIndex(index);
            if (slot == NoSlot) continue;
            const auto s = static_cast<std::size_t>(slot);
            // The Fn layer counts only where the standard entry does not send the code already.
            // For an arriving A, a key with A in both layers is listed once, without Fn; a Q key
            // with A in its Fn entry alone is listed as "Fn+Q".
            const bool lit = fn ? sends(m_Tables.Fn[s]) && !sends(m_Tables.Std[s]) : sends(m_Tables.Std[s]);
            if (!lit) continue;
            positions << PositionName(index, fn);
            if (std::find(m_Lit.begin(), m_Lit.end(), index) == m_Lit.end()) m_Lit.push_back(index);
        }
    }
    for (int index : m_Lit) Light(index, true);

    // One recorded layer is enough for the line to speak of the written layout.
    const bool recorded = m_Tables.StdRecorded || m_Tables.FnRecorded;
    QString line;
    if (positions.empty()) {
        line = recorded ? tr("%1：写入的布局中没有键发出它，键盘里可能是另一个布局").arg(arrived)
                        : tr("%1：出厂布局中没有键发出它，键盘里可能是另一个布局").arg(arrived);
    } else {
        const QString keys = positions.join(QStringLiteral(", "));
        line = recorded ? tr("%1：写入的布局中由 %2 发出").arg(arrived, keys)
                        : tr("%1：出厂布局中由 %2 发出").arg(arrived, keys);
    }
    // The consumer page's Pause arrives as the keyboard page's Pause: the line says it may be either.
    if (!usages.empty() && other != nullptr) {
        line += tr("；媒体键的 %1 (%2) 也以同一个键码到达").arg(MediaName(*other), OtherUsagesText(*input_code));
    }
    m_Arrived->setText(line);

    for (std::size_t i = 0; i < m_ChangedKeys.size(); ++i) {
        ChangedKey& key = m_ChangedKeys[i];
        // Ticks go by usage, not by position, because a press does not tell which key sent it: if
        // two keys were changed to Ctrl, one press ticks both. For a media function usages is
        // empty, so nothing is ticked. A tick is never taken back.
        if (key.Seen || std::none_of(usages.begin(), usages.end(),
                                     [&key](const KeyUsage* entry) { return entry->Usage == key.Usage; }))
            continue;
        key.Seen = true;
        m_Changed->item(static_cast<int>(i))->setCheckState(Qt::Checked);
    }
    ShowSeen();
}

void KeyTester::HandleKey(QKeyEvent* event) {
    event->accept();
    // Repeats are dropped before m_EscapeBefore is looked at, so holding Escape down does not
    // count as a second press.
    if (event->isAutoRepeat()) return;
    // Escape is tested like any key; a second one in a row closes.
    const bool escape = event->key() == Qt::Key_Escape;
    // Tested before the check for closing, so the closing Escape is matched and ticked as well.
    TestPress(event->nativeScanCode());
    if (escape && m_EscapeBefore) {
        reject();
        return;
    }
    // Any other key clears this: Escape, A, Escape leaves the dialog open.
    m_EscapeBefore = escape;
}

// Key presses end here and do not reach QDialog, which would close on the first Escape, or
// QWidget, which would move the focus on Tab.
bool KeyTester::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // No shortcut takes a key away from the test.
        event->accept();
        // An accepted override makes Qt deliver the key as an ordinary KeyPress, which is then
        // tested.
        return true;
    case QEvent::KeyPress: HandleKey(static_cast<QKeyEvent*>(event)); return true;
    case QEvent::KeyRelease: event->accept(); return true;
    default: return QDialog::event(event);
    }
}

void KeyTester::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    // m_Grabbed pairs one grab with one release, even if a further show event comes without a hide
    // in between.
    if (QGuiApplication::platformName() == QStringLiteral("xcb") && !m_Grabbed) {
        grabKeyboard();
        m_Grabbed = true;
    }
}

void KeyTester::hideEvent(QHideEvent* event) {
    // Closing by accept or reject hides the dialog and so passes here. Without the release the
    // hidden dialog would go on holding the keyboard.
    if (m_Grabbed) {
        releaseKeyboard();
        m_Grabbed = false;
    }
    QDialog::hideEvent(event);
}
