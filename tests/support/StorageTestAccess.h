#pragma once

#include "core/storage/StorageService.h"

namespace qm {

// What storage keeps to itself, for tests that check the stored form.
struct StorageServiceTestAccess {
    static Box& box(const StorageService& storage, const char* name) { return storage._box(name); }
    static std::optional<SecureBytes> masterKey(const StorageService& storage) {
        return storage._masterKey();
    }
};

}  // namespace qm
