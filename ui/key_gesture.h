#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>
#include <optional>
#include <vector>

#include "layouts/page_key_table.h"
#include "ui/page_builder.h"

// How the user moves keys on one page, with the mouse or the keyboard: a
// drag from an upper key to the lower keys under the release, a pick by
// activating an upper key and a drop by activating a lower one. It edits
// nothing itself: every drop goes to the page's one way of dropping.
class KeyGesture : public QObject {
public:
    // source onto the lower keys targets (the first is the one aimed at);
    // swap: Shift was held.
    using DropFunction = std::function<void(int source, std::vector<int> targets, bool swap)>;
    // Why an upper key cannot be picked now (the drop's own refusal), or
    // nothing when it can.
    using PickRefusal = std::function<std::optional<QString>(int source)>;

    // idle_text: what the hint line says while nothing is picked; read
    // whenever a pick ends, so it may change meanwhile.
    KeyGesture(const PageWidgets& widgets, const QString& idle_text, DropFunction drop, PickRefusal refusal);
    ~KeyGesture() override;

    // An upper key activated is picked (drawn pressed, told on the hint
    // line); a lower key activated then takes it. Activating the picked key
    // again cancels. A key that no drop could take from (the Fn layer's
    // keys without a function) is not picked: the hint line says why, and
    // an earlier pick ends.
    void Activate(KeyGroup group, int index, bool swap);
    int PickedKey() const { return m_Picked; }  // -1 for none
    // Answers whether a pick was cancelled.
    bool CancelPick();

    // A drag is pending from the press on an upper key to the release.
    bool IsDragActive() const { return m_DragSource.has_value(); }
    void CancelDrag();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartDrag(int index);
    void EndDrag();
    // upper_point: in the upper keyboard's own coordinates.
    void Release(QPoint upper_point, Qt::KeyboardModifiers modifiers);
    std::vector<int> AfterKeysAt(QPoint upper_point) const;
    void SetPicked(int index);
    void EndDragCursor();

    const PageWidgets& m_Widgets;
    const QString& m_IdleText;
    DropFunction m_Drop;
    PickRefusal m_Refusal;
    std::optional<int> m_DragSource;  // the upper key pressed, while the drag lasts
    int m_Picked = -1;
    bool m_DragCursorShown = false;
};
