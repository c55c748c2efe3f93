#pragma once

#include <QUndoCommand>

#include <vector>

#include "model/remap_editor.h"

// One drop as an undo step: the upper key onto the lower keys hit, in the
// layer that was shown when it was made, with or without the swap. Redo runs
// the drop through the remap editor again (the stack guarantees the same
// edits to start from); undo puts back the edits from before it.
class DropCommand : public QUndoCommand {
public:
    DropCommand(RemapEditor& editor, int source_index, std::vector<int> target_indices, bool swap,
                const QString& text);

    void redo() override;
    void undo() override;

private:
    RemapEditor& m_Editor;
    int m_Source;
    std::vector<int> m_Targets;
    bool m_Swap;
    bool m_StdLayer;
    RemapEdits m_Before;
};
