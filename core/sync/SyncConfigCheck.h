#pragma once

#include <QString>
#include <optional>

#include "core/sync/SyncConfig.h"

namespace qm {

// What the sync settings (dialog and `sync configure`) accept before saving.
struct SyncConfigCheck {
    // Set when the configuration must not be saved.
    std::optional<QString> error{};
    // Set when it may be saved but the user should know something.
    std::optional<QString> warning{};
};

// The address must be http or https with a host; header names and values,
// token, user name and password must not hold control characters (a CR/LF
// would let a value add headers of its own). Credentials over plain http to a
// host other than the loopback give the warning.
SyncConfigCheck checkSyncConfig(const SyncConfig& config);

// The warning alone, for a dialog that shows it while the address is typed.
std::optional<QString> plainHttpWarning(const QString& endpointUrl, bool sendsCredentials);

}  // namespace qm
