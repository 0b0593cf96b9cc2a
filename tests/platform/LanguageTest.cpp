/*
 * Checks how the language is chosen and how its texts are loaded. Environment variables become an
 * ordered list of locale names; an override, a setting and such a list then decide between Chinese
 * and English. One test makes that decision with the environment of this process and a preferences
 * file, and the last installs both languages in turn. These last two change state that the whole
 * process shares, so they have to undo it before they end.
 */
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMap>
#include <QTemporaryDir>
#include <QTranslator>

#include "platform/SettingsPreferences.h"

namespace qm {
namespace {

constexpr Language zh = Language::Chinese;
constexpr Language en = Language::English;

// What a shell's environment asks for, in the order gettext reads it.
TEST(LanguageTest, TheEnvironmentNamesTheLocalesGettextWould) {
    struct Case {
        const char* name;
        QMap<QString, QString> variables;
        QStringList locales;
    };
    // The value "zh_CN:en::fr" is split at the colons, its empty part is dropped, and the locale
    // from LANG is added at the end. When the locale is C or POSIX, or none is set, LANGUAGE has
    // no effect and the list is just C.
    const QList<Case> cases = {
        {"LANG alone", {{"LANG", "zh_CN.UTF-8"}}, {"zh_CN.UTF-8"}},
        {"LC_MESSAGES beats LANG",
         {{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}},
         {"en_GB.UTF-8"}},
        {"LC_ALL beats LC_MESSAGES",
         {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}, {"LC_ALL", "zh_TW.UTF-8"}},
         {"zh_TW.UTF-8"}},
        {"an empty LC_ALL counts as unset", {{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", ""}}, {"zh_CN.UTF-8"}},
        {"LANGUAGE comes first",
         {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "zh_CN:en::fr"}},
         {"zh_CN", "en", "fr", "de_DE.UTF-8"}},
        {"a C locale ignores LANGUAGE", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "zh_CN"}}, {"C"}},
        {"POSIX too", {{"LC_ALL", "POSIX"}, {"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "zh_CN"}}, {"C"}},
        {"no locale is C", {{"LANGUAGE", "zh_CN"}}, {"C"}},
    };
    for (const Case& c : cases) {
        // The lookup function stands in for the real environment. A variable missing from the map
        // comes back as an empty string, so unset and empty look the same to fromEnvironment().
        const QStringList locales = language::fromEnvironment(
            [&c](const char* name) { return c.variables.value(QString::fromLatin1(name)); });
        EXPECT_EQ(locales, c.locales) << c.name;
    }
}

TEST(LanguageTest, TheOverrideThenTheSettingThenTheSystemDecide) {
    struct Case {
        const char* name;
        QString override;
        QString setting;
        QStringList system;
        Language expected;
    };
    const QList<Case> cases = {
        {"nothing at all", {}, {}, {}, en},
        {"Chinese system", {}, {}, {"zh_CN.UTF-8"}, zh},
        {"Taiwanese system", {}, {}, {"zh_TW.UTF-8"}, zh},
        {"Qt's form", {}, {}, {"zh-Hans-CN"}, zh},
        {"bare zh", {}, {}, {"zh"}, zh},
        {"any other language is English", {}, {}, {"de_DE.UTF-8"}, en},
        {"C locale", {}, {}, {"C"}, en},
        {"C.UTF-8 locale", {}, {}, {"C.UTF-8"}, en},
        {"modifier", {}, {}, {"zh_CN.GB18030@stroke"}, zh},
        {"first usable system name", {}, {}, {"", "??", "zh_CN"}, zh},
        {"setting over system", {}, "zh_CN", {"en_US.UTF-8"}, zh},
        {"English setting over Chinese system", {}, "en", {"zh_CN.UTF-8"}, en},
        {"setting that follows the system", {}, "system", {"zh_CN.UTF-8"}, zh},
        {"unknown setting follows the system", {}, "klingon!", {"zh_CN.UTF-8"}, zh},
        {"override over setting", "en", "zh_CN", {"zh_CN.UTF-8"}, en},
        {"override over system", "zh_CN", {}, {"C"}, zh},
        {"override in locale form", "zh_CN.UTF-8", {}, {"C"}, zh},
        {"malformed override is ignored", "中文", {}, {"zh_CN.UTF-8"}, zh},
        {"empty override is ignored", "", "en", {"zh_CN.UTF-8"}, en},
        {"override that looks like a path is ignored", "../zh", {}, {"en_US"}, en},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(language::choose(c.override, c.setting, c.system), c.expected) << c.name;
    }
}

// The stored choice and QUILLMERE_LANG of this process reach the decision.
TEST(LanguageTest, ThisProcessReadsTheStoredChoiceAndTheOverride) {
    // The preferences go to a temporary folder, which is deleted with dir, so the user's own
    // settings stay untouched.
    QTemporaryDir dir;
    SettingsPreferences prefs(dir.filePath(QStringLiteral("prefs.ini")));
    const QByteArray before = qgetenv(language::overrideVariable);
    // An override set outside the tests would win over both checks that follow, so it is taken
    // away first.
    qunsetenv(language::overrideVariable);
    EXPECT_EQ(language::forThisProcess(prefs, {"zh_CN"}), zh);
    prefs.setString(language::preferenceKey, language::englishValue);
    EXPECT_EQ(language::forThisProcess(prefs, {"zh_CN"}), en);
    qputenv(language::overrideVariable, "zh_CN");
    EXPECT_EQ(language::forThisProcess(prefs, {"en"}), zh);
    // If the variable was unset at the start, it is now set but empty, which counts as no
    // override.
    qputenv(language::overrideVariable, before);
}

// Each translation is in the resources and reaches translate(); the test
// program's own (Chinese) translation is set aside meanwhile.
TEST(LanguageTest, InstallingALanguageTranslatesTheTexts) {
    const QList<QTranslator*> before = QCoreApplication::instance()->findChildren<QTranslator*>();
    // Removing a translator does not delete it, so the pointers in the list stay valid for
    // installing them again at the end.
    for (QTranslator* translator : before) {
        QCoreApplication::removeTranslator(translator);
    }
    // Finds what install() added by comparing with the earlier list. It searches only the children
    // of the application object, so a translator owned by something else would be missed.
    const auto uninstallNew = [&before] {
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            if (!before.contains(translator)) {
                QCoreApplication::removeTranslator(translator);
                delete translator;
            }
        }
    };
    language::install(en);
    // The screen's source texts are Chinese and the command line's are English, so for each
    // language one of the two texts changes and the other stays as it is.
    EXPECT_EQ(QCoreApplication::translate("qm::HomeScreen", "设置"), QStringLiteral("Settings"));
    EXPECT_EQ(QCoreApplication::translate("Cli", "missing command"), QStringLiteral("missing command"));
    // Qt searches all installed translators, so English must be gone before the Chinese texts are
    // checked.
    uninstallNew();
    language::install(zh);
    EXPECT_EQ(QCoreApplication::translate("qm::HomeScreen", "设置"), QStringLiteral("设置"));
    EXPECT_EQ(QCoreApplication::translate("Cli", "missing command"), QStringLiteral("缺少命令"));
    uninstallNew();
    for (QTranslator* translator : before) {
        QCoreApplication::installTranslator(translator);
    }
}

}  // namespace
}  // namespace qm
