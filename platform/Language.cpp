/*
 * Picks Chinese or English and loads the matching translators. The override variable, the stored
 * setting and the system locales are all plain names that fromName turns into a language or
 * nothing; choose takes the first that yields one. install then acts on the result and needs the
 * application object to exist already.
 */
#include "platform/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include "platform/Preferences.h"

namespace qm::language {

namespace {

// "zh_TW.UTF-8@modifier" without its encoding and modifier.
QString withoutEncoding(const QString& name) {
    return name.trimmed().section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
}

bool isPlainC(const QString& name) {
    const QString base = withoutEncoding(name);
    return base == QLatin1String("C") || base == QLatin1String("POSIX");
}

}  // namespace

std::optional<Language> fromName(const QString& name) {
    if (isPlainC(name)) {
        return Language::English;
    }
    // C and POSIX are handled above because this shape wants two or three leading letters.
    // "zh_TW.UTF-8" is cut to "zh_TW" and captures "zh"; "system" has too many letters and gives
    // nothing.
    static const QRegularExpression shape(QStringLiteral("^([A-Za-z]{2,3})([_-][A-Za-z0-9]+)*$"));
    const QRegularExpressionMatch match = shape.match(withoutEncoding(name));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // A well-formed code other than zh counts as English, so in a locale list of fr, zh the first
    // entry already decides.
    return match.captured(1).toLower() == QLatin1String("zh") ? Language::Chinese : Language::English;
}

QStringList fromEnvironment(const std::function<QString(const char*)>& variable) {
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = variable(name);
        // A variable set to an empty text counts as unset.
        if (!locale.isEmpty()) {
            break;
        }
    }
    // No locale at all is the C locale, whose messages are never translated.
    if (locale.isEmpty() || isPlainC(locale)) {
        return {QStringLiteral("C")};
    }
    // With LANGUAGE=zh_TW:en and LANG=de_DE.UTF-8 the result is zh_TW, en, de_DE.UTF-8.
    QStringList names = variable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    names << locale;
    return names;
}

Language choose(const QString& override, const QString& setting, const QStringList& systemLocales) {
    if (const std::optional<Language> chosen = fromName(override)) {
        return *chosen;
    }
    if (setting != followSystem) {
        if (const std::optional<Language> chosen = fromName(setting)) {
            return *chosen;
        }
    }
    for (const QString& locale : systemLocales) {
        if (const std::optional<Language> chosen = fromName(locale)) {
            return *chosen;
        }
    }
    return Language::English;
}

Language forThisProcess(const Preferences& preferences, const QStringList& systemLocales) {
    // An unset variable or a missing preference becomes an empty string, which names no language,
    // so choose moves on.
    return choose(qEnvironmentVariable(overrideVariable),
                  preferences.getString(preferenceKey).value_or(QString()), systemLocales);
}

void install(Language chosen) {
    QCoreApplication* app = QCoreApplication::instance();
    // The application is the parent and frees the translator; if the load fails, the source texts
    // stay.
    auto* own = new QTranslator(app);
    const QString ownFile = chosen == Language::English ? QStringLiteral(":/i18n/quillmere_en.qm")
                                                        : QStringLiteral(":/i18n/quillmere_zh_CN.qm");
    if (own->load(ownFile)) {
        QCoreApplication::installTranslator(own);
    }
    // Qt's own texts are English already.
    if (chosen == Language::Chinese) {
        auto* qt = new QTranslator(app);
        if (qt->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt);
        }
    }
}

}  // namespace qm::language
