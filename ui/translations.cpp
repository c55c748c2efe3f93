#include "ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>

#include <string>

namespace {

// The program's .qm files, as the build embeds them.
const QString ProgramTranslationFolder = QStringLiteral(":/i18n");

bool IsChinese(const QString& language) { return language.startsWith(QStringLiteral("zh")); }
// The underscore keeps out longer codes that merely begin with "en", such as "enm".
bool IsEnglish(const QString& language) {
    return language == QStringLiteral("en") || language.startsWith(QStringLiteral("en_"));
}

// "C", "POSIX", "C.UTF-8": the locale that asks for untranslated messages.
bool IsCLocale(const QString& locale) {
    return locale == QStringLiteral("C") || locale == QStringLiteral("POSIX") ||
           locale.startsWith(QStringLiteral("C."));
}

}  // namespace

LanguageEnvironment ProcessLanguageEnvironment() {
    return {qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
            qEnvironmentVariable("LANG")};
}

QString ChooseLanguage(const LanguageEnvironment& environment, const QString& system_locale) {
    QString locale = system_locale;
    bool asked_for_messages = false;  // by LC_ALL or LC_MESSAGES, not by LANG or the system
    for (const QString* variable : {&environment.LcAll, &environment.LcMessages, &environment.Lang}) {
        if (!variable->isEmpty()) {
            locale = *variable;
            asked_for_messages = variable != &environment.Lang;
            break;
        }
    }
    // gettext reads LANGUAGE only under a locale other than C, but C.UTF-8
    // is where a fresh Debian (and many a container) starts, and there
    // LANGUAGE is the one way the user asked for a language. Only a C locale
    // asked for the messages themselves (LC_ALL=C, as scripts set it) keeps
    // them untranslated whatever LANGUAGE says.
    if (IsCLocale(locale) && asked_for_messages) return EnglishLanguage;
    for (const QString& language : environment.Language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (IsChinese(language)) return ChineseLanguage;
        if (IsEnglish(language)) return EnglishLanguage;
    }
    return IsChinese(locale) ? ChineseLanguage : EnglishLanguage;
}

QString ProcessLanguage() { return ChooseLanguage(ProcessLanguageEnvironment(), QLocale::system().name()); }

WindowTranslations::WindowTranslations(const QString& language) {
    m_ProgramLoaded = m_Program.load(QStringLiteral("quillo_") + language, ProgramTranslationFolder);
    if (m_ProgramLoaded) QCoreApplication::installTranslator(&m_Program);
    // The two loads are independent: without Qt's file the program's texts are still translated,
    // and only Qt's own stay as they are.
    m_QtLoaded = m_Qt.load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (m_QtLoaded) QCoreApplication::installTranslator(&m_Qt);
}

WindowTranslations::~WindowTranslations() {
    if (m_QtLoaded) QCoreApplication::removeTranslator(&m_Qt);
    if (m_ProgramLoaded) QCoreApplication::removeTranslator(&m_Program);
}

QString CoreText(const char* context, std::string_view source) {
    // The core's texts are literals, but a view need not end where its text does.
    const std::string text(source);
    return QCoreApplication::translate(context, text.c_str());
}

TextTranslator CoreTranslator(const char* context) {
    // The translator keeps the context pointer, not a copy, so the string must outlive it, as a
    // literal does. The lookup happens at each call, in the language installed then.
    return [context](std::string_view source) { return CoreText(context, source).toStdString(); };
}
