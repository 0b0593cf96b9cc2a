/*
 * Holds a data directory's salt and verifier on disk as one JSON object with two string members.
 * The path is worked out once at construction, and both reading and writing go through it. Nothing
 * is cached, so each read reports what the disk holds at that moment.
 */
#include "core/security/VaultCredentialsFile.h"

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

#include "common/OwnerOnlyFile.h"
#include "common/QmError.h"
#include "core/security/CredentialKeys.h"
#include "core/storage/DataDirectory.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

// A small file; anything larger is not ours.
constexpr qint64 maximumSize = 64 * 1024;

}  // namespace

VaultCredentialsFile::VaultCredentialsFile(QString directory) : _path(pathIn(directory)) {}

QString VaultCredentialsFile::pathIn(const QString& directory) {
    return QDir(directory).filePath(QLatin1String(vaultCredentialsFileName));
}

bool VaultCredentialsFile::exists() const {
    return QFile::exists(_path);
}

std::optional<VaultCredentials> VaultCredentialsFile::read() const {
    QFile file(_path);
    // Checked before opening so that an absent file gives an empty result, while one that exists
    // but cannot be opened raises.
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw QmError(QStringLiteral("Cannot read %1: %2").arg(_path, file.errorString()),
                      QmError::Kind::general, QM_TRACE_HERE);
    }
    // Tested before readAll so that an oversized file is not loaded into memory; exactly 65536
    // bytes still passes.
    if (file.size() > maximumSize) {
        throw QmError::format(QStringLiteral("%1 is not a vault credentials file").arg(_path));
    }
    const QByteArray bytes = file.readAll();
    // Malformed JSON, a missing member (at throws) and a member that is not a string all arrive
    // here as exceptions and leave as the same format error.
    try {
        const Json json = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
        // The same names as the credential-store keys they mirror.
        const auto text = [&json](const QString& key) {
            return QString::fromStdString(json.at(key.toStdString()).get<std::string>());
        };
        return VaultCredentials{text(CredentialKeys::masterSalt), text(CredentialKeys::passwordVerifier)};
    } catch (const std::exception&) {
        throw QmError::format(QStringLiteral("%1 is not a vault credentials file").arg(_path));
    }
}

void VaultCredentialsFile::write(const VaultCredentials& credentials) const {
    Json json = Json::object();
    json[CredentialKeys::masterSalt.toStdString()] = credentials.saltHex.toStdString();
    // The verifier is itself JSON text but is stored as a string, so {"a":1} is written with its
    // quotes escaped and read returns the identical text.
    json[CredentialKeys::passwordVerifier.toStdString()] = credentials.verifierJson.toStdString();
    // A reader finds one pair or the other, never half of one.
    if (const std::optional<QString> failure =
            writeOwnerOnlyFile(_path, QByteArray::fromStdString(json.dump()))) {
        throw QmError(QStringLiteral("Cannot write %1: %2").arg(_path, *failure), QmError::Kind::general,
                      QM_TRACE_HERE);
    }
}

}  // namespace qm
