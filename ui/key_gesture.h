#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <Qt>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "layouts/page_key_table.h"
#include "ui/page_builder.h"

class KeyButton;
class QWidget;

// How the user moves keys on one page, with the mouse or the keyboard: a
// drag from an upper key to the lower keys under the release, a pick by
// activating an upper key and a drop by activating a lower one, the arrow
// keys inside a group and Tab from group to group. It edits nothing itself:
// every drop goes to the page's one way of dropping.
class KeyGesture : public QObject {
public:
    // source onto the lower keys targets (the first is the one aimed at);
    // swap: Shift was held.
    using DropFunction = std::function<void(int source, std::vector<int> targets, bool swap)>;

    // idle_text: what the hint line says while nothing is picked; read
    // whenever a pick ends, so it may change meanwhile.
    KeyGesture(QWidget& page, const PageWidgets& widgets, const QString& idle_text, DropFunction drop);
    ~KeyGesture() override;

    // An upper key activated is picked (drawn pressed, told on the hint
    // line); a lower key activated then takes it. Activating the picked key
    // again cancels.
    void Activate(KeyGroup group, int index, bool swap);
    int PickedKey() const { return m_Picked; }  // -1 for none
    // Answers whether a pick was cancelled.
    bool CancelPick();

    // A drag is pending from the press on an upper key to the release.
    bool IsDragActive() const { return m_DragSource.has_value(); }
    void CancelDrag();

    // Tab and Shift+Tab from inside the page: answers whether the focus went
    // to another group or control; if not, the page's own order applies.
    bool FocusNextGroup(bool next);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Press(const QObject* watched);
    void Release(QPoint global_point, Qt::KeyboardModifiers modifiers);
    bool Move(const QObject* watched);
    std::vector<int> AfterKeysAt(QPoint global_point) const;
    static QPoint CentreOfKey(const QWidget* key);
    int BeforeIndexOf(const QObject* object) const;
    std::optional<KeyGroup> GroupOf(const QObject* object) const;
    void SetPicked(int index);
    void MoveFocus(KeyButton* from, Qt::Key key);
    void EndDragCursor();

    QWidget& m_Page;
    const PageWidgets& m_Widgets;
    const QString& m_IdleText;
    DropFunction m_Drop;
    std::optional<int> m_DragSource;  // the upper key pressed, while the drag lasts
    int m_Picked = -1;
    bool m_DragCursorShown = false;
    std::array<KeyButton*, 2> m_GroupFocus{};  // by KeyGroup: where Tab enters the group
};
