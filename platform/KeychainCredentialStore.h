#pragma once

#include "platform/CredentialStore.h"

namespace qm {

// The platform credential store through QtKeychain (Secret Service on Linux,
// Credential Manager on Windows, Keychain on macOS). Never falls back to
// storing secrets in a plain settings file.
class KeychainCredentialStore : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Quillmere"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    const QString& service() const { return _service; }

    // What a failed job with this QtKeychain error code and text tells the user.
    static QString failureText(int code, const QString& detail);

private:
    QString _service;
};

}  // namespace qm
