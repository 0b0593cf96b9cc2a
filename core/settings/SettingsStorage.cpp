/*
 * Turns settings into stored texts and back. Loading awaits the credential store one key at a time
 * and passes each text through a parser that falls back instead of raising, so one damaged value
 * does not cost the user the others. The text functions and parsers are static and form pairs, so
 * a change to one format must be made on both sides.
 */
#include "core/settings/SettingsStorage.h"

#include <QDir>

#include <nlohmann/json.hpp>
#include "core/security/CredentialKeys.h"
#include "core/storage/DataDirectory.h"

namespace qm {

namespace {

// Decimal integer with an optional sign; surrounding blanks are tolerated.
std::optional<qint64> parseDecimal(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    // A number outside the signed 64-bit range clears ok just as stray letters do, so callers use
    // their default instead of a clipped value.
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

SettingsStorage::SettingsStorage(CredentialStore& store, QString documentsDirectory)
    : _store(store), _documentsDirectory(std::move(documentsDirectory)) {}

QCoro::Task<AppSettings> SettingsStorage::load() {
    AppSettings settings;
    settings.biometricEnabled = parseBool(co_await _store.read(CredentialKeys::biometricEnabled));
    settings.biometricFullUnlock = parseBool(co_await _store.read(CredentialKeys::biometricFullUnlock));
    // The fallbacks of 60 here and 30 below repeat the defaults in AppSettings and must stay in
    // step with them.
    settings.autoLockTimeout = parseSeconds(co_await _store.read(CredentialKeys::autoLockTimeout), 60);
    settings.passwordVerificationTimeout =
        parseSeconds(co_await _store.read(CredentialKeys::passwordVerificationTimeout), 30);
    settings.syncEnabled = parseBool(co_await _store.read(CredentialKeys::syncEnabled));
    settings.syncConfig = parseSyncConfig(co_await _store.read(CredentialKeys::syncConfig));
    const QString directory = (co_await _store.read(CredentialKeys::dataDirectory)).value_or(QString());
    // An empty stored text counts as no choice, the same as a missing key.
    settings.dataDirectory = directory.isEmpty() ? defaultDataDirectory(_documentsDirectory) : directory;
    settings.themeColor = parseThemeColor(co_await _store.read(CredentialKeys::themeColor));
    settings.autoUpdateEnabled = parseBool(co_await _store.read(CredentialKeys::autoUpdateEnabled));
    co_return settings;
}

QString SettingsStorage::boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString SettingsStorage::durationText(std::chrono::microseconds duration) {
    // The cast truncates towards zero: 1500000 microseconds gives "1" and 999999 gives "0".
    return QString::number(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

QString SettingsStorage::themeColorText(quint32 argb) {
    return QString::number(argb);
}

QString SettingsStorage::syncConfigText(const SyncConfig& config) {
    return QString::fromStdString(config.toJson().dump());
}

bool SettingsStorage::parseBool(const std::optional<QString>& text) {
    // The match is exact, so "True", "1" and a missing text all read as false.
    return text && *text == QLatin1String("true");
}

std::chrono::microseconds SettingsStorage::parseSeconds(const std::optional<QString>& text,
                                                        int fallbackSeconds) {
    // A missing text takes the fallback through the same parser; text that is present but not a
    // number takes it on the next line. Negative numbers pass through unchanged.
    const auto seconds = parseDecimal(text.value_or(QString::number(fallbackSeconds)));
    return std::chrono::seconds(seconds.value_or(fallbackSeconds));
}

quint32 SettingsStorage::parseThemeColor(const std::optional<QString>& text) {
    if (!text) {
        return AppSettings::defaultThemeColor;
    }
    // Parsed as 64 bits because opaque colours exceed a signed 32-bit integer. 4280391411 gives
    // 0xFF2196F3, and so does its signed form -14575885 once masked.
    const auto value = parseDecimal(*text);
    // The colour is the low 32 bits of the number.
    return value ? static_cast<quint32>(*value & 0xFFFFFFFF) : AppSettings::defaultThemeColor;
}

std::optional<SyncConfig> SettingsStorage::parseSyncConfig(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    // The final false makes malformed text yield a discarded value instead of an exception.
    const auto json = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    // Valid JSON may still be refused by fromJson, which then counts as no configuration.
    try {
        return SyncConfig::fromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace qm
