#pragma once

#include <QString>
#include <QUndoStack>

#include <array>
#include <optional>
#include <string>

#include "model/remap_editor.h"

// Told which lower keys an edit, its undo or its redo changed, so that the
// window can show them anew.
class RemapObserver {
public:
    virtual ~RemapObserver() = default;
    virtual void AfterKeyChanged(int index) = 0;
};

// What one page holds, apart from its widgets: the editor, the undo history
// of its edits and which layers are safe (written into the keyboard, saved
// or opened as they are). Undo never writes to the keyboard. Needs no
// widget; the page's view shows it and asks it for every change.
class PageModel {
public:
    explicit PageModel(std::span<const RemapKeyDef, RemapKeyCount> keys);

    RemapEditor& Editor() { return m_Editor; }
    const RemapEditor& Editor() const { return m_Editor; }
    QUndoStack& UndoStack() { return m_UndoStack; }
    // Hears of every lower key whose edit a step puts in place or takes back changes.
    void SetObserver(RemapObserver* observer) { m_Observer = observer; }

    // The edits after an edit, as one undo step named text; nothing when they
    // are the edits the page has already (nothing to take back).
    void PushEdits(const RemapEdits& after, const QString& text);

    // Whether the page holds edits that quitting would lose: a layer that
    // differs from the state last made safe, by writing it into the
    // keyboard, saving or opening a key-map file, or opening the record of
    // what was last written. Undo back to that state makes it safe again.
    bool HasUnsafeEdits() const;
    // The layer as it is now counts as safe.
    void MarkSafe(Layer layer);

    // Whether the layer differs from what the page last wrote into the
    // keyboard (or was last recorded as written there), or, before any
    // write, from the factory layer. Saving a file does not write.
    bool HasUnwrittenEdits(Layer layer) const;
    // The layer as it is now is in the keyboard.
    void MarkWritten(Layer layer);

private:
    // Puts edits in place, telling the observer of each lower key that differs.
    void PutEdits(const RemapEdits& edits);
    // The layer's edits as a key-map file gives them.
    std::string LayerState(Layer layer) const;

    RemapEditor m_Editor;
    QUndoStack m_UndoStack;
    RemapObserver* m_Observer = nullptr;
    // Standard, Fn: LayerState when last made safe; nothing for the factory
    // layer a page starts with.
    std::array<std::optional<std::string>, 2> m_SafeLayers;
    // Standard, Fn: LayerState when last written; nothing before a write.
    std::array<std::optional<std::string>, 2> m_WrittenLayers;
};
