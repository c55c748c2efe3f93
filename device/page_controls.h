#pragma once

#include <string>
#include <string_view>

// The few page controls the device link touches, seen without Qt. The page
// implements them over its widgets; tests implement them to see what the
// user would have seen.

// One of the two hidden hexadecimal id edits. Texts are UTF-8.
class IdField {
public:
    virtual ~IdField() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(std::string_view text) = 0;
    // Keyboard focus, whole text selected, caret scrolled into view.
    virtual void FocusAndSelectAll() = 0;
};

// An id field that is only its text, for callers that have no page: the
// command line, benchmarks, test clients.
class TextIdField : public IdField {
public:
    explicit TextIdField(std::string_view text) : m_Text(text) {}
    std::string Text() const override { return m_Text; }
    void SetText(std::string_view text) override { m_Text = std::string(text); }
    void FocusAndSelectAll() override {}

private:
    std::string m_Text;
};

enum class PromptIcon { None, Warning };

// Message boxes owned by the page: OK button only. The title is always
// "Quillo"; the page adds it.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void ShowMessage(std::string_view text, PromptIcon icon) = 0;
};
