#pragma once

#include <QRect>
#include <QString>
#include <QStyleOptionButton>
#include <QWidget>

#include <vector>

#include "ui/zoom.h"

// The buttons of a page that look like keys but stand for none ("PF1",
// "Mute"), all in one widget: each is drawn as the style draws a push button
// (none is a default button), pressed and hovered as one, at its own place;
// the widget takes the mouse only on them. A page has up to 32; as widgets of
// their own they were a good part of the window's start.
//
// They take no focus. A click on one, or a screen reader's "Press", emits
// Pressed. Screen readers see each as a button with its caption and its
// description, the children of this widget.
class InertButtons : public QWidget, public ZoomsItsInside {
    Q_OBJECT

public:
    struct Button {
        QRect Rect;  // in the parent
        QString Caption;
        QString Description;
    };

    explicit InertButtons(QWidget* parent = nullptr);
    ~InertButtons() override;

    // Places the widget over the buttons, replacing any earlier ones, and
    // steps its font down (not below 6 points) until every caption fits.
    // The rectangles are at actual size; the zoom stays.
    void SetButtons(std::vector<Button> buttons);
    // Each button at zoom (ZoomRect of its rectangle in the parent, as a
    // button of its own would be), in the parent's font fitted again.
    void SetZoom(double zoom) override;
    int Count() const { return static_cast<int>(m_Buttons.size()); }
    // Every index argument must be below Count(), else std::out_of_range.
    QString Caption(int index) const;
    QString Description(int index) const;
    QRect ButtonRect(int index) const;  // in this widget
    // The first button with that caption, -1 for none.
    int IndexOf(const QString& caption) const;
    // What the style draws the button from, as a push button's own.
    QStyleOptionButton Option(int index) const;
    // The room the style gives the caption on the button.
    int CaptionRoom(int index) const;
    bool IsDown(int index) const;
    void Press(int index);

signals:
    void Pressed(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    const Button& At(int index) const;  // std::out_of_range past Count()
    void Place();  // the buttons at m_Zoom, the widget over them, the font fitted
    int ButtonAt(QPoint point) const;
    void EndMousePress();  // the held button is let go, pressing nothing
    void SetHovered(int index);
    void Update(int index);

    std::vector<QRect> m_ActualRects;  // in the parent, at actual size
    double m_Zoom = 1.0;
    std::vector<Button> m_Buttons;  // rectangles in this widget
    int m_Mouse = -1;               // pressed by the mouse, until the release
    bool m_MouseInside = false;
    int m_Hovered = -1;
};
