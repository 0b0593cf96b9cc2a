/*
 * Turns a clear string into one self-describing text and back, so sealed and clear values can
 * share a field. The marker and the dot count tell them apart. reseal() and resealAll() combine
 * open() and seal() to move values to another key.
 */
#include "core/encryption/SealedField.h"

#include <QStringList>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"

namespace qm::sealedfield {

bool isSealed(const QString& value) {
    // The marker holds no dot, so two dots mean exactly three parts, which open() relies on when
    // it indexes parts[0] to parts[2].
    return value.startsWith(marker) && value.count(QLatin1Char('.')) == 2;
}

QString seal(const QString& clear, const SecureBytes& key) {
    const EncryptedData data = EncryptionService::encrypt(clear, key);
    return QString(marker) + data.nonce + QLatin1Char('.') + data.ciphertext + QLatin1Char('.') + data.tag;
}

QString open(const QString& sealed, const SecureBytes& key) {
    if (!isSealed(sealed)) {
        throw QmError(QStringLiteral("Not a sealed field value"));
    }
    const QStringList parts = sealed.mid(marker.size()).split(QLatin1Char('.'));
    return EncryptionService::decrypt(EncryptedData{parts[0], parts[1], parts[2]}, key);
}

QString reseal(const QString& value, const SecureBytes& from, const SecureBytes& to) {
    if (!isSealed(value)) {
        return value;
    }
    QString clear;
    try {
        clear = open(value, from);
    } catch (const std::exception&) {
        return value;  // already under `to`, or under neither key
    }
    // Outside the try block, so a failure to seal under `to` reaches the caller instead of passing
    // for an unreadable value.
    QString sealed = seal(clear, to);
    clear.fill(QChar(0));
    return sealed;
}

bool resealAll(PasswordEntry::CustomFields& fields, const SecureBytes& from, const SecureBytes& to) {
    bool changed = false;
    for (auto& field : fields) {
        QString next = reseal(field.second, from, to);
        if (next != field.second) {
            field.second = std::move(next);
            changed = true;
        }
    }
    return changed;
}

}  // namespace qm::sealedfield
