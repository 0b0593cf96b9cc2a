#pragma once

#include <QMap>
#include <optional>

#include "platform/CredentialStore.h"

namespace qm {

// Credential store kept in memory, for tests. failNextWith() makes the next
// operation on a key raise, to test error paths.
class InMemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // The next write (or read/remove) of this key raises with the message.
    void failWriteOf(const QString& key, const QString& message);
    void failReadOf(const QString& key, const QString& message);
    void failRemoveOf(const QString& key, const QString& message);

    const QMap<QString, QString>& values() const { return _values; }
    QMap<QString, QString>& values() { return _values; }

private:
    QMap<QString, QString> _values;
    QMap<QString, QString> _failWrite;
    QMap<QString, QString> _failRead;
    QMap<QString, QString> _failRemove;
};

}  // namespace qm
