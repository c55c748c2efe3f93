/*
 * Translates a text or copies it as it is, and expands numbered placeholders by copying a template
 * byte by byte into a new string.
 */
#include "support/text_template.h"

#include <vector>

std::string TranslatedText(const TextTranslator& translate, std::string_view source) {
    return translate ? translate(source) : std::string(source);
}

std::string FillTemplate(std::string_view text_template, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> values(args);
    std::string text;
    text.reserve(text_template.size());
    for (std::size_t i = 0; i < text_template.size(); ++i) {
        const char c = text_template[i];
        // Only one digit is read: "%12" becomes args[0] followed by a 2. A % at the very end has
        // no digit and is copied.
        if (c == '%' && i + 1 < text_template.size() && text_template[i + 1] >= '1' && text_template[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text_template[i + 1] - '1');
            if (n < values.size()) {
                text.append(values[n]);
                ++i;
                continue;
            }
        }
        text.push_back(c);
    }
    return text;
}
