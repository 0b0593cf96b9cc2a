#pragma once

#include <QString>
#include <optional>

namespace qm {

// The master salt and verifier as the credential store holds them: the salt
// as lowercase hexadecimal, the verifier as compact JSON text.
struct VaultCredentials {
    QString saltHex;
    QString verifierJson;

    bool operator==(const VaultCredentials&) const = default;
};

// The data directory's own copy of its salt and verifier
// ("vault_credentials.json"): compact JSON, owner-only, replaced as a whole.
// A vault folder therefore opens with its password on any machine, whatever
// the credential store holds.
class VaultCredentialsFile {
public:
    explicit VaultCredentialsFile(QString directory);

    // The file inside a data directory.
    static QString pathIn(const QString& directory);
    const QString& path() const { return _path; }

    bool exists() const;
    // Nothing when there is no file; a format error when it cannot be read
    // as a salt and a verifier.
    std::optional<VaultCredentials> read() const;
    // Whole file or nothing (a new file flushed, then renamed over the old
    // one); raises when it cannot be written.
    void write(const VaultCredentials& credentials) const;

private:
    QString _path;
};

}  // namespace qm
