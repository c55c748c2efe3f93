#pragma once

#include <QAbstractButton>
#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QPixmap>

// One key of the on-screen keyboards: a push button that draws itself as a
// raised key with an optional legend picture under its caption. The ground
// is the button face in every state; only the caption's colour is the
// caller's (an edited key's red text).
//
// Colours come from the system palette once, at construction (later palette
// changes are not followed). The button colours map onto palette roles as the
// classic 3D button look needs them:
//   button face        -> QPalette::Button      (backgrounds)
//   button text        -> QPalette::ButtonText  (caption)
//   button highlight   -> QPalette::Light       (outer top-left edge)
//   3D light           -> QPalette::Midlight    (inner top-left edge)
//   3D dark shadow     -> QPalette::Shadow      (outer bottom-right edge)
//   button shadow      -> QPalette::Dark        (inner bottom-right edge, pressed frame)
// all from the Active colour group.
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
    static constexpr QRgb TransparentColour = 0xFFFF00FF;

    // Pixels of the raised border on each side; the caption stays inside it.
    static constexpr int BorderWidth = 2;

    explicit KeyButton(QWidget* parent = nullptr);
    ~KeyButton() override;

    // Number of the picture resource shown, -1 for none. It keeps the number
    // even when no picture of that number exists.
    int PictureId() const { return m_PictureId; }
    void SetPictureById(int resource_id);

    // Shows the picture (a null image removes it). Pixels of the transparent
    // colour are left out. Returns a PictureResult; callers may ignore it.
    int SetPicture(const QImage& picture, QColor transparent = QColor::fromRgb(TransparentColour));
    bool HasPicture() const { return !m_Picture.isNull(); }
    QSize PictureSize() const { return m_Picture.size(); }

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
    void DrawBorder(QPainter& painter, const QRect& r, bool pressed) const;
    void DrawPicture(QPainter& painter, QPoint at, bool disabled) const;
    // The font a caption is drawn in and the size it takes inside area.
    struct CaptionLayout {
        QFont Font;
        QSize Size;
    };
    static const CaptionLayout& CaptionLayoutFor(const QWidget& key, const QString& text, const QFont& font,
                                                 int key_width, const QRect& area);
    void DrawCaption(QPainter& painter, QRect c, QSize measured, bool pressed, bool disabled) const;
    void DrawFocusRectangle(QPainter& painter, const QRect& r, QColor ground) const;
    void ClearPicture();
    const QBitmap& Silhouette() const;

    int m_PictureId = -1;
    QPixmap m_Picture;            // transparent pixels blackened, m_Mask attached
    QBitmap m_Mask;               // 1 where the picture is drawn
    QImage m_SourcePicture;               // the picture as set (RGB32), transparent pixels kept
    mutable QBitmap m_DisabledSilhouette; // its dark pixels, for the embossed look; made on first use
    QColor m_Transparent = QColor::fromRgb(TransparentColour);
    bool m_Picked = false;
    QColor m_TextColour;

    // System colours of the ground and the border, read once like the
    // caption's above.
    QColor m_FaceColour;
    QColor m_HighlightColour;
    QColor m_LightColour;
    QColor m_DarkShadowColour;
    QColor m_ShadowColour;
};
