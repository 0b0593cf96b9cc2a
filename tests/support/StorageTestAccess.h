#pragma once

#include "core/storage/BoxVaultStore.h"
#include "core/storage/StorageService.h"

namespace qm {

// What storage keeps to itself, for tests that check the stored form.
struct StorageServiceTestAccess {
    static Box& box(const StorageService& storage, const char* name) {
        return dynamic_cast<BoxVaultStore&>(storage._vault()).box(name);
    }
    static std::optional<SecureBytes> masterKey(const StorageService& storage) {
        return storage._masterKey();
    }
};

}  // namespace qm
