#include "ui/drop_command.h"

#include <utility>

DropCommand::DropCommand(RemapEditor& editor, int source_index, std::vector<int> target_indices, bool swap,
                         const QString& text)
    : QUndoCommand(text),
      m_Editor(editor),
      m_Source(source_index),
      m_Targets(std::move(target_indices)),
      m_Swap(swap),
      m_StdLayer(editor.IsStdLayerSelected()),
      m_Before(editor.Edits()) {}

void DropCommand::redo() {
    m_Before = m_Editor.Edits();
    // A redo may come while the other layer is shown: the drop goes into its
    // own layer, and the selection the user made stays.
    const bool std_shown = m_Editor.IsStdLayerSelected();
    if (m_StdLayer) m_Editor.SelectStdLayer();
    else m_Editor.SelectFnLayer();
    m_Editor.DropOnto(m_Source, m_Targets, m_Swap);
    if (std_shown) m_Editor.SelectStdLayer();
    else m_Editor.SelectFnLayer();
}

void DropCommand::undo() { m_Editor.RestoreEdits(m_Before); }
