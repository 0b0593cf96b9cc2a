#pragma once

#include "platform/CredentialStore.h"
#include "state/registry/Registry.h"

namespace qm {

// The platform credential store shared by every part of the program. The
// front-end installs the real store before first use; tests install the
// in-memory double.
inline const Provider<CredentialStore> credentialStoreProvider(
    QStringLiteral("credentialStoreProvider"), [](Registry&) -> std::shared_ptr<CredentialStore> {
        throw QmError::state(QStringLiteral("credentialStoreProvider has no store installed"));
    });

}  // namespace qm
