#pragma once

#include <QString>
#include <QTranslator>

#include <string_view>

#include "support/text_template.h"

// The two languages the window speaks.
inline const QString EnglishLanguage = QStringLiteral("en");
inline const QString ChineseLanguage = QStringLiteral("zh_CN");

// The variables that choose a program's language on Linux, as they are set
// (empty when not set).
struct LanguageEnvironment {
    QString Language;    // LANGUAGE: a list of languages by preference, "zh_CN:en"
    QString LcAll;       // LC_ALL
    QString LcMessages;  // LC_MESSAGES
    QString Lang;        // LANG
};

LanguageEnvironment ProcessLanguageEnvironment();

// The window's language, as gettext programs choose theirs: the locale of
// messages is LC_ALL, else LC_MESSAGES, else LANG, else system_locale
// (QLocale::system().name()); under the C locale the program speaks English;
// otherwise the first language of LANGUAGE the program has wins, then the
// locale. Any zh gives ChineseLanguage, everything else EnglishLanguage.
QString ChooseLanguage(const LanguageEnvironment& environment, const QString& system_locale);

// The window's language for this process.
QString ProcessLanguage();

// The program's translation (carried inside it) and Qt's own (qtbase, for
// the standard buttons and dialogs, where installed), installed into the
// application for as long as the object lives. The command line's commands
// never make one: their output stays as written.
class WindowTranslations {
public:
    explicit WindowTranslations(const QString& language);
    ~WindowTranslations();
    WindowTranslations(const WindowTranslations&) = delete;
    WindowTranslations& operator=(const WindowTranslations&) = delete;

    bool ProgramLoaded() const { return m_ProgramLoaded; }
    bool QtLoaded() const { return m_QtLoaded; }

private:
    QTranslator m_Program;
    QTranslator m_Qt;
    bool m_ProgramLoaded = false;
    bool m_QtLoaded = false;
};

// A text the core keeps, marked QT_TRANSLATE_NOOP(context, ...), in the
// window's language.
QString CoreText(const char* context, std::string_view source);

// The same as a translator for the core's own functions (UTF-8).
TextTranslator CoreTranslator(const char* context);
