#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>

#include "ui/key_face.h"

// One key of the on-screen keyboards: a push button drawn as ui/key_face.h
// says. Its colours come from the system palette once, at construction
// (later palette changes are not followed); only the caption's colour is the
// caller's (an edited key's red text).
//
// The caption uses the application font at 8 points, the size the keyboard
// pages are laid out for, stepped down (not below 6 points) where the caption
// would otherwise not fit on one line inside the border.
class KeyButton : public QAbstractButton {
    Q_OBJECT

public:
    // Result of SetPicture.
    enum PictureResult { PictureSet = 0, PictureSizeUnreadable = 1, PictureMaskFailed = 2 };

    // Colour of a picture's pixels that let the key show through.
    static constexpr QRgb TransparentColour = KeyLegend::TransparentColour;

    // Pixels of the raised border on each side; the caption stays inside it.
    static constexpr int BorderWidth = KeyBorderWidth;

    explicit KeyButton(QWidget* parent = nullptr);
    ~KeyButton() override;

    // Number of the picture resource shown, -1 for none. It keeps the number
    // even when no picture of that number exists.
    int PictureId() const { return m_PictureId; }
    void SetPictureById(int resource_id);

    // Shows the picture (a null image removes it). Pixels of the transparent
    // colour are left out. Returns a PictureResult; callers may ignore it.
    int SetPicture(const QImage& picture, QColor transparent = QColor::fromRgb(TransparentColour));
    bool HasPicture() const { return !m_Picture.IsNull(); }
    QSize PictureSize() const { return m_Picture.Size(); }

    // The caption's colour, pressed or not; the system button text at first.
    void SetTextColour(QColor colour);
    QColor TextColour() const { return m_TextColour; }

    // The font the caption is drawn in: the key's font, or a smaller size of
    // it that keeps the caption on one line inside the border.
    QFont CaptionFont() const;

    // A key picked for a drop by activation is drawn pressed until the drop
    // or the cancel, whatever happens to the focus and the mouse meanwhile.
    void SetPicked(bool picked);
    bool IsPicked() const { return m_Picked; }

    QSize sizeHint() const override;

signals:
    // An arrow key, Home or End while the key has the focus: the page knows
    // the neighbours.
    void FocusMoveAsked(Qt::Key key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_PictureId = -1;
    KeyLegend m_Picture;
    bool m_Picked = false;
    QColor m_TextColour;
    KeyColours m_Colours;  // of the system palette, read once
};
