#pragma once

#include <QCoroTask>
#include <QString>

#include "crypto/SecureBytes.h"
#include "state/imports/ForeignImportPlan.h"

namespace qm {

class StorageService;

struct ForeignImportOutcome {
    int passwords = 0;
    int totpEntries = 0;
    int duplicates = 0;
    int sameName = 0;
    int unsupported = 0;
    int failed = 0;

    QString summary() const;
};

// Stores a worked-out plan: every secret sealed with the vault key exactly as
// a typed one, new groups first, everything in one merge (one batched write
// per kind). Reasons of failures go to the log, never a secret.
QCoro::Task<ForeignImportOutcome> applyForeignImport(ForeignImportPlan plan, StorageService& storage,
                                                     SecureBytes vaultKey);

}  // namespace qm
