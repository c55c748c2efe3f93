#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

#include "layouts/layout_size.h"
#include "model/key_matrix.h"

class QKeyEvent;
class QLabel;
class QListWidget;
class KeyboardView;
struct LastWrittenLookup;
struct OtherInputCode;

// Keyboard > Test Keys: the lower keyboard of a size and, for every key
// press that reaches the window, the keys that should send its code under
// the map last written to the keyboard (for a media key's function, the keys
// that hold it, as model/key_usage.h knows the functions by their legends),
// a line that names what arrived, and
// a checklist of the keys the written map changed, each ticked when its new
// code has arrived. It never writes to the keyboard.
//
// A press is read by its native scan code (the Linux input code plus 8 under
// X11 and Wayland) through the table of model/key_usage.h, not by the
// character it types, so the desktop's keyboard layout does not matter.
// While it is shown under X11 the dialog holds the keyboard, so that the
// desktop's shortcuts reach it too. Escape is tested like any other key; a
// second Escape in a row closes the dialog.
class KeyTester : public QDialog {
    Q_OBJECT
public:
    // The tables the keyboard should hold, and whether each came from a
    // record of a write (else it is the factory table).
    struct WrittenTables {
        KeyCodeTable Std = FactoryStdTable;
        KeyCodeTable Fn = FactoryFnTable;
        bool StdRecorded = false;
        bool FnRecorded = false;
    };
    // The tables of the records of both layers; a layer without a usable
    // record keeps its factory table.
    static WrittenTables TablesOf(const LastWrittenLookup& std_layer, const LastWrittenLookup& fn_layer);

    // source: what the tables are, as a line for the top of the dialog.
    KeyTester(LayoutSize size, const WrittenTables& tables, const QString& source, QWidget* parent = nullptr);
    ~KeyTester() override;

    // A press by its native scan code, as the window gets it (0: none).
    void TestPress(std::uint32_t native_scan_code);

    KeyboardView& Keys() const { return *m_Keys; }
    // Key indices lit by the last press.
    const std::vector<int>& LitKeys() const { return m_Lit; }
    QString ArrivedLine() const;
    QString SeenLine() const;
    QListWidget& ChangedList() const { return *m_Changed; }

    // A media key's function as the window names it ("Volume Up"; Chinese:
    // "音量加"); the usage tables' name where there is no other.
    static QString MediaName(const OtherInputCode& function);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A key the written map changed and the usage it now sends.
    struct ChangedKey {
        QString Position;
        std::uint8_t Usage;
        bool Seen = false;
    };
    void HandleKey(QKeyEvent* event);
    QString PositionName(int key_index, bool fn) const;
    QString UsageText(std::uint8_t usage) const;
    // The media-key usages of other pages that arrive as this code: "consumer 0x0E9".
    QString OtherUsagesText(int input_code) const;
    void ShowSeen();
    // A lit key is drawn inverted inside a thick border (ui/key_face.h).
    void Light(int index, bool lit);

    LayoutSize m_Size;
    WrittenTables m_Tables;
    KeyboardView* m_Keys;
    QLabel* m_Arrived;
    QLabel* m_Seen;
    QListWidget* m_Changed;
    std::vector<ChangedKey> m_ChangedKeys;
    std::vector<int> m_Lit;
    bool m_EscapeBefore = false;
    bool m_Grabbed = false;
};
