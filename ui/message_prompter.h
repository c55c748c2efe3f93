#pragma once

#include "session/prompter.h"

class QMessageBox;
class QString;
class QWidget;

// Message boxes owned by a window, titled "Quillo": a message with an OK
// button, a question with its own button and Cancel.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* owner) : m_Owner(owner) {}
    void ShowMessage(std::string_view text, PromptIcon icon) override;
    void Confirm(std::string_view question, std::string_view proceed, std::function<void(bool)> answered) override;
    bool Asking() const override { return m_OpenQuestions > 0; }

private:
    QWidget* m_Owner;
    int m_OpenQuestions = 0;
};

inline constexpr const char* ProgramTitle = "Quillo";

// How wide a window must be for a window manager to show its whole title:
// the title in a bold title-bar font, with room for the window's icon and
// its three title-bar buttons.
int TitleFitWidth(const QString& title);
// A message box sizes itself to its text and buttons; a short text would
// leave it narrower than its title, which the window manager then cuts.
// This keeps box at least TitleFitWidth of its title wide.
void FitBoxToTitle(QMessageBox& box);
