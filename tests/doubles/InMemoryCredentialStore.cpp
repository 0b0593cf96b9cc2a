/*
 * Keeps keys and values in a map and lets a test arm one failure per key and operation. An
 * operation looks in its own failure map first, so an armed call throws before the values are read
 * or changed.
 */
#include "doubles/InMemoryCredentialStore.h"

#include "common/QmError.h"

namespace qm {

QCoro::Task<std::optional<QString>> InMemoryCredentialStore::read(QString key) {
    if (_failRead.contains(key)) {
        // take() removes the entry as it hands over the message, so the failure happens once.
        throw QmError(_failRead.take(key));
    }
    if (!_values.contains(key)) {
        co_return std::nullopt;
    }
    co_return _values.value(key);
}

QCoro::Task<> InMemoryCredentialStore::write(QString key, QString value) {
    if (_failWrite.contains(key)) {
        throw QmError(_failWrite.take(key));
    }
    _values.insert(key, value);
    co_return;
}

QCoro::Task<> InMemoryCredentialStore::remove(QString key) {
    if (_failRemove.contains(key)) {
        throw QmError(_failRemove.take(key));
    }
    _values.remove(key);
    co_return;
}

void InMemoryCredentialStore::failWriteOf(const QString& key, const QString& message) {
    _failWrite.insert(key, message);
}
void InMemoryCredentialStore::failReadOf(const QString& key, const QString& message) {
    _failRead.insert(key, message);
}
void InMemoryCredentialStore::failRemoveOf(const QString& key, const QString& message) {
    _failRemove.insert(key, message);
}

}  // namespace qm
