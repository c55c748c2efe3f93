/*
 * Swaps whole edit states in the editor, so neither direction depends on how the edit was made.
 */
#include "ui/edits_command.h"

#include <utility>

EditsCommand::EditsCommand(RemapEditor& editor, RemapEdits before, RemapEdits after, const QString& text)
    : QUndoCommand(text), m_Editor(editor), m_Before(std::move(before)), m_After(std::move(after)) {}

void EditsCommand::redo() { m_Editor.RestoreEdits(m_After); }

void EditsCommand::undo() { m_Editor.RestoreEdits(m_Before); }
