#pragma once

#include <QUndoCommand>

#include "model/remap_editor.h"

// A step that replaces a page's edits whole: Open Map, Revert Page and the
// page side of Restore Standard Map. Redo puts the edits after it in place,
// undo those from before; neither writes to the keyboard.
class EditsCommand : public QUndoCommand {
public:
    EditsCommand(RemapEditor& editor, RemapEdits before, RemapEdits after, const QString& text);

    void redo() override;
    void undo() override;

private:
    RemapEditor& m_Editor;
    RemapEdits m_Before;
    RemapEdits m_After;
};
