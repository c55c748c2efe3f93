#include "ui/page_model.h"

#include <QUndoCommand>

#include <functional>
#include <utility>

#include "layouts/remap_keys.h"
#include "model/key_map_file.h"

namespace {

// Every edit of a page as an undo step: a drop, Open Map, Revert Page and the
// page side of Restore Standard Map. The edit is computed once, on a copy of
// the editor; redo puts the edits after it in place, undo those from before,
// whatever layer is shown by then.
class EditsUndoStep : public QUndoCommand {
public:
    EditsUndoStep(std::function<void(const RemapEdits&)> put, RemapEdits before, RemapEdits after, const QString& text)
        : QUndoCommand(text), m_Put(std::move(put)), m_Before(std::move(before)), m_After(std::move(after)) {}

    void redo() override { m_Put(m_After); }
    void undo() override { m_Put(m_Before); }

private:
    std::function<void(const RemapEdits&)> m_Put;
    RemapEdits m_Before;
    RemapEdits m_After;
};

}  // namespace

PageModel::PageModel(std::span<const RemapKeyDef, RemapKeyCount> keys) : m_Editor(keys) {}

void PageModel::PushEdits(const RemapEdits& after, const QString& text) {
    RemapEdits before = m_Editor.Edits();
    if (before == after) return;
    m_UndoStack.push(
        new EditsUndoStep([this](const RemapEdits& edits) { PutEdits(edits); }, std::move(before), after, text));
}

void PageModel::PutEdits(const RemapEdits& edits) {
    const RemapEdits before = m_Editor.Edits();
    m_Editor.RestoreEdits(edits);
    if (m_Observer == nullptr) return;
    for (int i = 0; i < RemapKeyCount; ++i) {
        const auto key = static_cast<std::size_t>(i);
        if (before.LowerKeys[key] != edits.LowerKeys[key]) m_Observer->AfterKeyChanged(i);
    }
}

std::string PageModel::LayerState(Layer layer) const {
    return SaveKeyMap(m_Editor, layer == Layer::Std ? KeyMapLayers::StdOnly : KeyMapLayers::FnOnly);
}

namespace {

std::size_t LayerIndex(Layer layer) { return layer == Layer::Std ? 0 : 1; }

// A page starts with the factory tables, which nothing can lose; a layer's
// state as a key-map text is the same for every page until edited.
const std::string& FactoryState(Layer layer) {
    static const std::array<std::string, 2> factory = [] {
        const RemapEditor editor(PageRemapKeys());
        return std::array<std::string, 2>{SaveKeyMap(editor, KeyMapLayers::StdOnly),
                                          SaveKeyMap(editor, KeyMapLayers::FnOnly)};
    }();
    return factory[LayerIndex(layer)];
}

}  // namespace

bool PageModel::HasUnsafeEdits() const {
    for (const Layer layer : {Layer::Std, Layer::Fn}) {
        if (LayerState(layer) != m_SafeLayers[LayerIndex(layer)].value_or(FactoryState(layer))) return true;
    }
    return false;
}

void PageModel::MarkSafe(Layer layer) { m_SafeLayers[LayerIndex(layer)] = LayerState(layer); }

bool PageModel::HasUnwrittenEdits(Layer layer) const {
    return LayerState(layer) != m_WrittenLayers[LayerIndex(layer)].value_or(FactoryState(layer));
}

void PageModel::MarkWritten(Layer layer) { m_WrittenLayers[LayerIndex(layer)] = LayerState(layer); }
