#include "ui/key_tester.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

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
    if (lookup.State != LastWrittenLookup::Kind::Found) return std::nullopt;
    RemapEditor editor(PageRemapKeys());
    if (ApplyKeyMap(lookup.Record.Map, lookup.Record.MapPath, editor)) return std::nullopt;
    return editor.Table(layer);
}

MatrixSlot SlotOfIndex(int key_index) {
    const RemapKeyDef& key = PageRemapKeys()[static_cast<std::size_t>(key_index)];
    return SlotOfKey(key.Caption, key.Keypad);
}

// The usage a table entry sends, if it sends one.
std::optional<std::uint8_t> UsageAt(const KeyCodeTable& table, MatrixSlot slot) {
    if (slot == NoSlot) return std::nullopt;
    const DeviceCodeMeaning meaning = MeaningOfDeviceCode(table[static_cast<std::size_t>(slot)]);
    if (meaning.What != DeviceCodeMeaning::Kind::Usage) return std::nullopt;
    return meaning.Usage;
}

// "0xE0": the usage tables write usages in hex.
QString Hex(std::uint8_t usage) {
    return QStringLiteral("0x") + QString::number(usage, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

}  // namespace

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

KeyTester::KeyTester(LayoutSize size, const WrittenTables& tables, const QString& source, QWidget* parent)
    : QDialog(parent),
      m_Size(size),
      m_Tables(tables),
      m_Keys(new KeyboardView(this)),
      m_Arrived(new QLabel(this)),
      m_Seen(new QLabel(this)),
      m_Changed(new QListWidget(this)) {
    setWindowTitle(tr("Test Keys"));
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(this);
    intro->setWordWrap(true);
    intro->setText(
        tr("Press the keyboard's keys. Each press lights the keys that should send its code under the map "
           "last written to the keyboard, and the line below names what arrived. Nothing is written to "
           "the keyboard. Press Esc twice to close."));
    layout->addWidget(intro);
    auto* source_line = new QLabel(source, this);
    source_line->setWordWrap(true);
    layout->addWidget(source_line);
    if (!m_Tables.StdRecorded || !m_Tables.FnRecorded) {
        auto* factory = new QLabel(this);
        factory->setWordWrap(true);
        factory->setText(tr("A layer without a record of a write is checked against the factory map."));
        layout->addWidget(factory);
    }

    // The lower keyboard of the size, the keys at their places on the page.
    const SizeLayout& page = LayoutOf(size);
    std::vector<KeyboardView::KeyPlace> keys(PageKeyTable().size());
    QRect covered;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int index = static_cast<int>(i);
        keys[i].Rect = DialogUnitsToPixels(page.KeyRect(KeyGroup::After, index));
        keys[i].Caption = ToQString(page.KeyCaption(index));
        keys[i].Shown = page.IsKeyShown(index);
        if (keys[i].Shown) covered = covered.united(keys[i].Rect);
    }
    for (KeyboardView::KeyPlace& key : keys) key.Rect.translate(-covered.topLeft());
    m_Keys->SetKeys(keys);
    m_TextColour = m_Keys->TextColour(0);
    m_Keys->setFixedSize(covered.size());
    m_Keys->setAccessibleName(tr("Keys that send the last code"));
    // Every key press belongs to the test, none to the keys' own focus.
    m_Keys->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_Keys, 0, Qt::AlignHCenter);

    m_Arrived->setText(tr("No key pressed yet."));
    m_Arrived->setWordWrap(true);
    // Screen readers read the line itself as the label's name.
    m_Arrived->setAccessibleDescription(tr("What arrived"));
    m_Arrived->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->addWidget(m_Arrived);

    // The keys the written map changed, by the usage each now sends.
    for (int index = 0; index < m_Keys->KeyCount(); ++index) {
        if (!page.IsKeyShown(index)) continue;
        const MatrixSlot slot = SlotOfIndex(index);
        if (slot == NoSlot) continue;
        const auto s = static_cast<std::size_t>(slot);
        const std::pair<const KeyCodeTable*, const KeyCodeTable*> layers[] = {{&m_Tables.Std, &FactoryStdTable},
                                                                              {&m_Tables.Fn, &FactoryFnTable}};
        for (const auto& [written, factory] : layers) {
            if ((*written)[s] == (*factory)[s]) continue;
            if (std::optional<std::uint8_t> usage = UsageAt(*written, slot))
                m_ChangedKeys.push_back({PositionName(index, written == &m_Tables.Fn), *usage});
        }
    }
    m_Changed->setAccessibleName(tr("Changed keys"));
    m_Changed->setFocusPolicy(Qt::NoFocus);
    for (const ChangedKey& key : m_ChangedKeys) {
        auto* item = new QListWidgetItem(tr("%1 sends %2").arg(key.Position, UsageText(key.Usage)), m_Changed);
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    m_Changed->setVisible(!m_ChangedKeys.empty());
    // Five lines at most; the rest scroll.
    if (!m_ChangedKeys.empty()) {
        const int rows = std::min<int>(static_cast<int>(m_ChangedKeys.size()), 5);
        m_Changed->setFixedHeight(m_Changed->sizeHintForRow(0) * rows + 2 * m_Changed->frameWidth());
    }
    layout->addWidget(m_Seen);
    layout->addWidget(m_Changed);
    ShowSeen();

    auto* limits = new QLabel(this);
    limits->setWordWrap(true);
    QString held;
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        held = tr("While this window is open it holds the keyboard, so that the desktop's shortcuts reach it.");
    else if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        held =
            tr("Under Wayland this window cannot hold the keyboard: keys the desktop takes for its shortcuts do "
               "not reach it.");
    limits->setText(tr("The Fn key itself sends nothing. The desktop and the input method may take some keys "
                       "first, only the focused window sees keys, and presses on any other keyboard count too. %1")
                        .arg(held)
                        .trimmed());
    layout->addWidget(limits);

    auto* close = new QPushButton(tr("Close"), this);
    close->setFocusPolicy(Qt::NoFocus);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    setFocusPolicy(Qt::StrongFocus);
}

KeyTester::~KeyTester() = default;

QString KeyTester::PositionName(int key_index, bool fn) const {
    const RemapKeyDef& key = PageRemapKeys()[static_cast<std::size_t>(key_index)];
    QString name = ToQString(LayoutOf(m_Size).KeyCaption(key_index));
    if (key.Keypad) name = tr("Keypad %1").arg(name);
    return fn ? tr("Fn+%1").arg(name) : name;
}

QString KeyTester::UsageText(std::uint8_t usage) const {
    const KeyUsage* entry = FindUsage(usage);
    return QStringLiteral("%1 (%2)").arg(entry ? ToQString(entry->Name) : QString(), Hex(usage));
}

QString KeyTester::OtherUsagesText(int input_code) const {
    QStringList usages;
    for (const OtherInputCode* entry : OtherUsagesOfInputCode(input_code)) {
        // Consumer usages run to three hex digits, the system controls to two.
        const bool consumer = entry->Page == ConsumerUsagePage;
        const QString usage =
            QStringLiteral("0x") +
            QString::number(entry->Usage, 16).toUpper().rightJustified(consumer ? 3 : 2, QLatin1Char('0'));
        usages << (consumer ? tr("consumer %1") : tr("generic desktop %1")).arg(usage);
    }
    return usages.join(tr(" or "));
}

QString KeyTester::ArrivedLine() const { return m_Arrived->text(); }

QString KeyTester::SeenLine() const { return m_Seen->text(); }

void KeyTester::ShowSeen() {
    if (!m_Tables.StdRecorded && !m_Tables.FnRecorded) {
        m_Seen->setText(tr("No map is recorded as written, so no changed key is to be seen."));
        return;
    }
    if (m_ChangedKeys.empty()) {
        m_Seen->setText(tr("The written map changes no key that sends a key code."));
        return;
    }
    const auto seen =
        std::count_if(m_ChangedKeys.begin(), m_ChangedKeys.end(), [](const ChangedKey& key) { return key.Seen; });
    m_Seen->setText(tr("%1 of %2 changed keys seen").arg(seen).arg(m_ChangedKeys.size()));
}

void KeyTester::Light(int index, bool lit) {
    m_Keys->SetHeldDown(index, lit);
    m_Keys->SetTextColour(index, lit ? palette().color(QPalette::Highlight) : m_TextColour);
}

void KeyTester::TestPress(std::uint32_t native_scan_code) {
    for (int index : m_Lit) Light(index, false);
    m_Lit.clear();
    const std::optional<int> input_code = InputCodeOfNativeScanCode(native_scan_code);
    if (!input_code) {
        m_Arrived->setText(tr("A key arrived without a key code; it cannot be checked."));
        return;
    }
    const std::vector<const KeyUsage*> usages = UsagesOfInputCode(*input_code);
    if (usages.empty()) {
        if (const OtherInputCode* other = FindOtherInputCode(*input_code)) {
            m_Arrived->setText(tr("%1 (%2, input code %3): a function the keyboard sends on another usage page, as "
                                  "its Fn layer does; Quillo copies these functions and does not interpret them.")
                                   .arg(ToQString(other->Name), OtherUsagesText(*input_code))
                                   .arg(*input_code));
        } else {
            m_Arrived->setText(tr("Input code %1: not a key of the keyboard usage page; another keyboard may have "
                                  "sent it.")
                                   .arg(*input_code));
        }
        return;
    }

    QStringList names;
    for (const KeyUsage* usage : usages) names << UsageText(usage->Usage);
    const QString arrived = names.join(tr(" or "));
    // The shown keys whose entry sends one of the usages: in the standard
    // layer, and with Fn held where the Fn layer sends another code.
    QStringList positions;
    const SizeLayout& page = LayoutOf(m_Size);
    const auto sends = [&usages](const KeyCodeTable& table, MatrixSlot slot) {
        const std::optional<std::uint8_t> usage = UsageAt(table, slot);
        return usage && std::any_of(usages.begin(), usages.end(),
                                    [&usage](const KeyUsage* entry) { return entry->Usage == *usage; });
    };
    for (bool fn : {false, true}) {
        for (int index = 0; index < m_Keys->KeyCount(); ++index) {
            if (!page.IsKeyShown(index)) continue;
            const MatrixSlot slot = SlotOfIndex(index);
            if (slot == NoSlot) continue;
            const bool lit = fn ? sends(m_Tables.Fn, slot) && !sends(m_Tables.Std, slot) : sends(m_Tables.Std, slot);
            if (!lit) continue;
            positions << PositionName(index, fn);
            if (std::find(m_Lit.begin(), m_Lit.end(), index) == m_Lit.end()) m_Lit.push_back(index);
        }
    }
    for (int index : m_Lit) Light(index, true);

    const bool recorded = m_Tables.StdRecorded || m_Tables.FnRecorded;
    QString line;
    if (positions.empty()) {
        line = recorded
                   ? tr("%1: no key sends this in the written map; the keyboard may hold another map").arg(arrived)
                   : tr("%1: no key sends this in the factory map; the keyboard may hold another map").arg(arrived);
    } else {
        line = recorded ? tr("%1: sent by %2 in the written map").arg(arrived, positions.join(QStringLiteral(", ")))
                        : tr("%1: sent by %2 in the factory map").arg(arrived, positions.join(QStringLiteral(", ")));
    }
    // The consumer page's Pause arrives as the keyboard page's Pause: the line says it may be either.
    if (const OtherInputCode* other = FindOtherInputCode(*input_code)) {
        line += tr("; a media key's %1 (%2) arrives as the same code")
                    .arg(ToQString(other->Name), OtherUsagesText(*input_code));
    }
    m_Arrived->setText(line);

    for (std::size_t i = 0; i < m_ChangedKeys.size(); ++i) {
        ChangedKey& key = m_ChangedKeys[i];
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
    if (event->isAutoRepeat()) return;
    // Escape is tested like any key; a second one in a row closes.
    const bool escape = event->key() == Qt::Key_Escape;
    TestPress(event->nativeScanCode());
    if (escape && m_EscapeBefore) {
        reject();
        return;
    }
    m_EscapeBefore = escape;
}

bool KeyTester::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // No shortcut takes a key away from the test.
        event->accept();
        return true;
    case QEvent::KeyPress: HandleKey(static_cast<QKeyEvent*>(event)); return true;
    case QEvent::KeyRelease: event->accept(); return true;
    default: return QDialog::event(event);
    }
}

void KeyTester::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    if (QGuiApplication::platformName() == QStringLiteral("xcb") && !m_Grabbed) {
        grabKeyboard();
        m_Grabbed = true;
    }
}

void KeyTester::hideEvent(QHideEvent* event) {
    if (m_Grabbed) {
        releaseKeyboard();
        m_Grabbed = false;
    }
    QDialog::hideEvent(event);
}
