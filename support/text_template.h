#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// Texts the window shows in the user's language are marked where they are
// kept, so that lupdate finds them: QT_TRANSLATE_NOOP("Context", "text").
// Qt's macro where Qt is included; the same definition where it is not, so
// the Qt-free core can mark its texts too.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

// Turns a marked text, given by its source text, into the user's language.
// An empty translator leaves the text as it is (the command line, tests).
using TextTranslator = std::function<std::string(std::string_view source)>;

// The text in the translator's language, or the text itself without one.
std::string TranslatedText(const TextTranslator& translate, std::string_view source);

// A template with %1 to %9 filled in, in one pass, as QString::arg with
// several arguments fills it: %N takes args[N-1]; a %N without an argument
// and any other % stay as written, and an argument's own % signs are never
// read as placeholders.
std::string FillTemplate(std::string_view text_template, std::initializer_list<std::string_view> args);
