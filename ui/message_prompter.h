#pragma once

#include "commands/prompter.h"

class QWidget;

// Message boxes owned by a window, titled "Quillo", with an OK button.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* owner) : m_Owner(owner) {}
    void ShowMessage(std::string_view text, PromptIcon icon) override;

private:
    QWidget* m_Owner;
};

inline constexpr const char* ProgramTitle = "Quillo";
