#include "ui/sheet/sheet_content.h"

#include <algorithm>
#include <limits>

#include "layouts/key_pictures.h"
#include "layouts/size_layout.h"
#include "model/remap_editor.h"
#include "ui/key_names.h"
#include "ui/picture_registry.h"
#include "ui/qt_values.h"

namespace {

// What a picture's function is called on the sheet: its text, or what it shows.
QString FunctionName(int picture_id) {
    for (const KeyPicture& picture : BeforeKeyPictures()) {
        if (picture.ResourceId != picture_id) continue;
        std::string_view shows = picture.Shows;
        for (std::string_view lead : {"the text ", "an ", "a "}) {
            if (shows.starts_with(lead)) {
                shows.remove_prefix(lead.size());
                break;
            }
        }
        return ToQString(shows);
    }
    return {};
}

// The shown lower keys of a size in window pixels, and the rectangle around them.
QRectF ShownKeysBounds(const SizeLayout& layout) {
    double left = std::numeric_limits<double>::max();
    double top = left;
    double right = std::numeric_limits<double>::lowest();
    double bottom = right;
    for (int i = 0; i < RemapKeyCount; ++i) {
        if (!layout.IsKeyShown(i)) continue;
        const QRectF rect = DialogUnitsToPixels(layout.KeyRect(KeyGroup::After, i));
        left = std::min(left, rect.left());
        top = std::min(top, rect.top());
        right = std::max(right, rect.left() + rect.width());
        bottom = std::max(bottom, rect.top() + rect.height());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// A file name as the sheet shows it and as its title goes into the SVG and PDF
// metadata: control characters (and the two non-characters XML forbids) have
// no picture and would make the SVG's XML ill-formed, so they are dropped.
QString ShownName(const QString& name) {
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) continue;
        shown.append(c);
    }
    return shown;
}

}  // namespace

SheetContent MakeSheetContent(LayoutSize size, const RemapEditor& editor, const QString& map_label, const QDate& date) {
    const SizeLayout& layout = LayoutOf(size);
    const QRectF bounds = ShownKeysBounds(layout);
    const QString size_caption = ToQString(SizeCaption(size));

    SheetContent sheet;
    const double width = bounds.width() + 2 * SheetMargin;
    sheet.Title = QStringLiteral("Quillo key map \u2013 %1 \u2013 %2 \u2013 %3")
                      .arg(size_caption, ShownName(map_label), date.toString(Qt::ISODate));
    sheet.TitleArea = QRectF(SheetMargin, SheetMargin, bounds.width(), SheetTitleHeight);
    double y = sheet.TitleArea.bottom();
    const auto keys = editor.KeyDefs();
    for (std::size_t layer_index = 0; layer_index < sheet.Layers.size(); ++layer_index) {
        const bool fn = layer_index == 1;
        SheetLayer& layer = sheet.Layers[layer_index];
        layer.Heading = fn ? QStringLiteral("Fn layer (hold Fn): red keys take a new function")
                           : QStringLiteral("Standard layer: red keys send what they now show in red");
        layer.HeadingArea = QRectF(SheetMargin, y, bounds.width(), SheetHeadingHeight);
        const QPointF origin(SheetMargin - bounds.left(), layer.HeadingArea.bottom() - bounds.top());
        for (int i = 0; i < RemapKeyCount; ++i) {
            if (!layout.IsKeyShown(i)) continue;
            const RemapKeyDef& key = keys[static_cast<std::size_t>(i)];
            SheetKey sheet_key;
            sheet_key.Rect = QRectF(DialogUnitsToPixels(layout.KeyRect(KeyGroup::After, i))).translated(origin);
            sheet_key.Label = ToQString(key.Caption);
            if (fn) {
                // An Fn edit shows the dropped function; a key without one keeps its own.
                const int shown = ShownPicture(editor, i);
                sheet_key.Changed = shown != NoPicture || editor.HoldsOtherCode(Layer::Fn, i);
                const int picture = sheet_key.Changed ? shown : key.PictureId;
                if (picture != NoPicture) {
                    sheet_key.Picture = LoadPictureResource(picture);
                    sheet_key.Sends = FunctionName(picture);
                }
            } else if (HoldsOtherKey(editor, i) || editor.HoldsOtherCode(Layer::Std, i)) {
                // A keypad key reads apart from its namesake ("Pad 7"), and a
                // position with another code is changed whatever it reads.
                sheet_key.Changed = true;
                sheet_key.Sends = ShownCaption(editor, i);
            }
            layer.Keys.push_back(std::move(sheet_key));
        }
        y = layer.HeadingArea.bottom() + bounds.height() + (fn ? 0 : SheetLayerGap);
    }
    sheet.Size = QSizeF(width, y + SheetMargin);
    return sheet;
}

SheetContent SheetOfLayer(SheetContent sheet, bool fn_layer) {
    SheetLayer& kept = sheet.Layers[fn_layer ? 1 : 0];
    SheetLayer& dropped = sheet.Layers[fn_layer ? 0 : 1];
    const double lift = kept.HeadingArea.top() - sheet.Layers[0].HeadingArea.top();
    kept.HeadingArea.translate(0, -lift);
    for (SheetKey& key : kept.Keys) key.Rect.translate(0, -lift);
    double bottom = kept.HeadingArea.bottom();
    for (const SheetKey& key : kept.Keys) bottom = std::max(bottom, key.Rect.bottom());
    dropped = SheetLayer{};
    sheet.Size.setHeight(bottom + SheetMargin);
    return sheet;
}
