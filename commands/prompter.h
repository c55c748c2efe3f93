#pragma once

#include <string_view>

enum class PromptIcon { None, Warning };

// Message boxes owned by the page: OK button only. The title is always
// "Quillo"; the page adds it. The window shows real boxes; the command line
// and tests see the texts.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void ShowMessage(std::string_view text, PromptIcon icon) = 0;
};
