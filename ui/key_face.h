#pragma once

#include <QBitmap>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class QPalette;
class QPaintDevice;

// How a key of the on-screen keyboards is drawn: a raised key with an
// optional legend picture under its caption, the ground the button face in
// every state but the lit one, only the caption's colour the caller's (an
// edited key's red text). The keyboard views draw every key with it.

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

    friend bool operator==(const KeyColours&, const KeyColours&) = default;
};

// A legend picture made ready once: its pixels with the transparent colour
// masked out, and (when first needed) its dark pixels for the disabled look.
// A legend of a picture resource also has finer drawings at two and three
// times its size, read when a painter first needs one; every drawing covers
// the same Size() on the key.
class KeyLegend {
public:
    // Colour of a picture's pixels that let the key show through.
    static constexpr QRgb TransparentColour = 0xFFFF00FF;
    enum class Result { Set, SizeUnreadable, MaskFailed };
    static constexpr int LargestScale = 3;

    KeyLegend() = default;
    // A null image gives no picture. A picture set this way has one drawing.
    explicit KeyLegend(const QImage& picture, QColor transparent = QColor::fromRgb(TransparentColour));
    // The picture resource of that number, its finer drawings read on demand.
    static KeyLegend OfResource(int resource_id);

    Result State() const { return m_Result; }
    bool IsNull() const { return m_Drawings[0].Picture.isNull(); }
    QSize Size() const { return m_Drawings[0].Picture.size(); }
    // The drawing at its own size, one pixel per pixel of the key.
    const QPixmap& Pixmap() const { return m_Drawings[0].Picture; }
    const QBitmap& Silhouette() const { return SilhouetteFor(1); }

    // The scale of the drawing for a painter that puts ratio device pixels on
    // one pixel of the key: the nearest at or above ratio that the legend
    // has, else its largest.
    int ScaleFor(qreal ratio) const;
    // That drawing, its device pixel ratio set to its scale so that it is
    // drawn at Size().
    const QPixmap& PixmapFor(qreal ratio) const;
    const QBitmap& SilhouetteFor(qreal ratio) const;

private:
    struct Drawing {
        QPixmap Picture;     // transparent pixels blackened, mask attached
        QImage Source;       // as set (RGB32), transparent pixels kept
        QBitmap Silhouette;  // made on first use
    };
    // Reads the drawing at that scale once; false when there is none.
    bool Has(int scale) const;

    Result m_Result = Result::Set;
    QColor m_Transparent = QColor::fromRgb(TransparentColour);
    int m_ResourceId = -1;  // where finer drawings come from; -1: none
    mutable Drawing m_Drawings[LargestScale];
    mutable bool m_Looked[LargestScale] = {true, false, false};  // scale 1 + index was read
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
    // Lit (Test Keys): the key inverted, its ground in the caption's colour
    // and its caption and picture in the face colour, inside a dark border
    // two pixels wide and a ring of the face colour; seen at a glance in any
    // palette and without telling colours apart.
    bool Lit = false;
    // A zoomed keyboard (ui/zoom.h): the key's rectangle and the font are
    // already zoomed; the picture and its place under the caption scale by
    // this, while the border stays as thick as a push button's.
    double Zoom = 1.0;

    friend bool operator==(const KeyFace&, const KeyFace&) = default;
};

// Pixels of the raised border on each side; the caption stays inside it.
inline constexpr int KeyBorderWidth = 2;
// The pages are laid out for an 8-point dialog font.
inline constexpr int KeyFontPointSize = 8;

// The font a caption is drawn in on a key of that width: font, or a smaller
// size of it (not below 6 points) that keeps the caption on one line inside
// the border. device: where the key is drawn, for its font resolution.
QFont KeyCaptionFont(const QPaintDevice& device, const QString& caption, const QFont& font, int key_width);

// Device pixels on one pixel of the key where the painter draws: the
// device's ratio (the screen's scale) times the painter's own scale.
qreal EffectiveRatio(const QPainter& painter);

// Draws the key whose rectangle on the painter's device is key.
void DrawKeyFace(QPainter& painter, const QPaintDevice& device, const QRect& key, const KeyFace& face,
                 const QFont& font, const KeyColours& colours);
