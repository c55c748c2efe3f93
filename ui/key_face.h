#pragma once

#include <QBitmap>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class QPalette;
class QPaintDevice;

// How a key of the on-screen keyboards is drawn: a raised key with an
// optional legend picture under its caption, the ground the button face in
// every state, only the caption's colour the caller's (an edited key's red
// text). The keyboard views draw every key with it.

// The colours of the classic 3D button look, from the palette's Active group:
//   button face        -> QPalette::Button      (ground)
//   button text        -> QPalette::ButtonText  (caption)
//   button highlight   -> QPalette::Light       (outer top-left edge)
//   3D light           -> QPalette::Midlight    (inner top-left edge)
//   3D dark shadow     -> QPalette::Shadow      (outer bottom-right edge)
//   button shadow      -> QPalette::Dark        (inner bottom-right edge, pressed frame)
struct KeyColours {
    QColor Face;
    QColor Text;
    QColor Highlight;
    QColor Light;
    QColor DarkShadow;
    QColor Shadow;

    static KeyColours FromPalette(const QPalette& palette);
};

// A legend picture made ready once: its pixels with the transparent colour
// masked out, and (when first needed) its dark pixels for the disabled look.
class KeyLegend {
public:
    // Colour of a picture's pixels that let the key show through.
    static constexpr QRgb TransparentColour = 0xFFFF00FF;
    enum class Result { Set, SizeUnreadable, MaskFailed };

    KeyLegend() = default;
    // A null image gives no picture.
    explicit KeyLegend(const QImage& picture, QColor transparent = QColor::fromRgb(TransparentColour));

    Result State() const { return m_Result; }
    bool IsNull() const { return m_Picture.isNull(); }
    QSize Size() const { return m_Picture.size(); }
    const QPixmap& Pixmap() const { return m_Picture; }
    const QBitmap& Silhouette() const;

private:
    Result m_Result = Result::Set;
    QPixmap m_Picture;  // transparent pixels blackened, mask attached
    QImage m_Source;    // as set (RGB32), transparent pixels kept
    QColor m_Transparent = QColor::fromRgb(TransparentColour);
    mutable QBitmap m_Silhouette;  // made on first use
};

// The picture resource of that number, made ready once per process; a null
// picture for -1 or a number without a picture.
const KeyLegend& KeyLegendOfResource(int resource_id);

// What one key shows and how it is held.
struct KeyFace {
    QString Caption;
    const KeyLegend* Picture = nullptr;  // none: no picture
    QColor TextColour;
    bool Pressed = false;  // pushed, or picked for a drop
    bool Focused = false;  // has the keyboard focus
    bool Disabled = false;
};

// Pixels of the raised border on each side; the caption stays inside it.
inline constexpr int KeyBorderWidth = 2;
// The pages are laid out for an 8-point dialog font.
inline constexpr int KeyFontPointSize = 8;

// The font a caption is drawn in on a key of that width: font, or a smaller
// size of it (not below 6 points) that keeps the caption on one line inside
// the border. device: where the key is drawn, for its font resolution.
QFont KeyCaptionFont(const QPaintDevice& device, const QString& caption, const QFont& font, int key_width);

// Draws the key whose rectangle on the painter's device is key.
void DrawKeyFace(QPainter& painter, const QPaintDevice& device, const QRect& key, const KeyFace& face,
                 const QFont& font, const KeyColours& colours);
