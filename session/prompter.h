#pragma once

#include <functional>
#include <string_view>

enum class PromptIcon { None, Warning };

// Message boxes owned by the page or the window. The title is always
// "Quillo"; the box adds it. The window shows real boxes; the command line
// and tests see the texts.
class Prompter {
public:
    virtual ~Prompter() = default;
    // A message with an OK button.
    virtual void ShowMessage(std::string_view text, PromptIcon icon) = 0;
    // A question with two buttons: proceed (its caption given) and Cancel,
    // Cancel being the default and what Escape does. answered gets whether
    // the user chose to proceed: at once, or later from the event loop (the
    // window's box is opened, not run in a loop of its own, so that whatever
    // asked returns at once), or never when the box went with its window.
    // Only the window asks; where nobody can answer (the command line),
    // nothing goes ahead.
    virtual void Confirm(std::string_view /*question*/, std::string_view /*proceed*/,
                         std::function<void(bool)> answered) {
        answered(false);
    }
    // Whether a question is open, its answer still to come.
    virtual bool Asking() const { return false; }
};
