#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qm {

class Preferences;

// The language of the program's texts: the window's and the command line's.
// Chinese texts are the source; English comes from a translation, as do the
// Chinese forms of the command line's English usage texts.
enum class Language { Chinese, English };

namespace language {

// The preference that holds the user's choice, and its values; no value (or
// an unknown one) follows the system.
inline const QString preferenceKey = QStringLiteral("language");
inline const QString followSystem = QStringLiteral("system");
inline const QString chineseValue = QStringLiteral("zh_CN");
inline const QString englishValue = QStringLiteral("en");
// Overrides the setting and the system for one run (tests, scripts).
inline constexpr const char* overrideVariable = "QUILLMERE_LANG";

// The language a locale or language name ("zh_TW.UTF-8", "en-US", "zh")
// names; none for an empty or malformed name. C and POSIX are English.
std::optional<Language> fromName(const QString& name);

// The locale names a program started from a shell is asked for, most wanted
// first, as gettext reads them: LANGUAGE (a colon-separated list), then the
// first set of LC_ALL, LC_MESSAGES, LANG. A C or POSIX locale ignores LANGUAGE.
QStringList fromEnvironment(const std::function<QString(const char*)>& variable);

// The language to use: the override when it names one, else the stored
// setting when it names one, else the first system locale that does; Chinese
// for every zh name, English otherwise.
Language choose(const QString& override, const QString& setting, const QStringList& systemLocales);

// The choice for this process: QUILLMERE_LANG, then the setting in these
// preferences, then the given system locales.
Language forThisProcess(const Preferences& preferences, const QStringList& systemLocales);

// Installs the translations for this language into the running application:
// the program's own and Qt's (standard buttons and dialogs). Kept until exit.
void install(Language chosen);

}  // namespace language

}  // namespace qm
