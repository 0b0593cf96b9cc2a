#pragma once

#include <QString>
#include <vector>

#include "common/QmError.h"
#include "core/models/TotpEntry.h"

namespace qm {

// The TOTP accounts of one authenticator-app export link.
struct OtpMigrationBatch {
    std::vector<TotpEntry> entries;  // each with a new random UUID id
    // Accounts left out: HOTP or unspecified type, MD5 or unknown algorithm,
    // unknown digit count, a secret that gives no key.
    int skipped = 0;
    // The "Issuer:name" of each account left out, in order.
    QStringList skippedAccounts;
};

// Raised for a link whose payload cannot be read; nothing of it is used.
class DamagedMigrationPayload : public QmError {
public:
    DamagedMigrationPayload();
};

// otpauth-migration://offline?data=<Base64 of a protocol-buffers payload>,
// as exported by phone authenticator apps (one link per QR code).
class OtpMigrationLink {
public:
    static const QString prefix;  // "otpauth-migration://"

    // Exact, case-sensitive, like the otpauth:// check of the add dialog.
    static bool isMigrationLink(const QString& text);
    // Raises DamagedMigrationPayload when the link has no readable payload.
    static OtpMigrationBatch decode(const QString& link);
};

// What an import of such a link did: entries added, accounts skipped
// (unsupported kinds and accounts already present).
struct MigrationImportResult {
    int imported = 0;
    int skipped = 0;

    // "已导入 N 个验证器", or "已导入 N 个验证器，跳过 M 个" when something was skipped.
    QString summaryText() const;
};

}  // namespace qm
