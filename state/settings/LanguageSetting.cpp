/*
 * Keeps the language choice in the preferences and narrows what is read back to the known values.
 */
#include "state/settings/LanguageSetting.h"

#include "platform/Language.h"
#include "state/update/AutoUpdateManagerProvider.h"

namespace qm::languageSetting {

QString stored(Registry& registry) {
    const QString value = registry.read(preferencesProvider)
                              ->getString(language::preferenceKey)
                              .value_or(language::followSystem);
    if (value == language::chineseValue || value == language::englishValue) {
        return value;
    }
    return language::followSystem;
}

QCoro::Task<> store(Registry& registry, QString value) {
    registry.read(preferencesProvider)->setString(language::preferenceKey, value);
    // Makes this a coroutine, so an exception from setString() reaches the caller when the task is
    // awaited.
    co_return;
}

}  // namespace qm::languageSetting
