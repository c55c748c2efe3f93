#pragma once

#include <QUndoCommand>

#include "model/remap_editor.h"

// Every edit of a page as an undo step: a drop, Open Map, Revert Page and the
// page side of Restore Standard Map. The edit is computed once, on a copy of
// the editor; redo puts the edits after it in place, undo those from before,
// whatever layer is shown by then. Neither writes to the keyboard.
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
