#include "state/registry/ServiceProviders.h"

#include <gtest/gtest.h>

#include "common/QmError.h"
#include "doubles/InMemoryCredentialStore.h"
#include "doubles/ScriptedBiometricAuthenticator.h"
#include "support/AwaitTask.h"
#include "support/StorageTestAccess.h"

namespace qm {
namespace {

// There is no process-wide AuthService to fall back on: a registry without
// the one start-up installed refuses, and storage follows the installed one.
TEST(ServiceProvidersTest, TheMasterPasswordServiceIsTheOneStartUpInstalled) {
    Registry bare;
    EXPECT_THROW(bare.read(authServiceProvider), QmError);

    auto auth = std::make_shared<AuthService>(std::make_shared<InMemoryCredentialStore>(),
                                              std::make_shared<ScriptedBiometricAuthenticator>());
    Registry registry;
    registry.overrideWithValue(authServiceProvider, auth);
    EXPECT_EQ(registry.read(authServiceProvider), auth);

    auto storage = registry.read(storageServiceProvider);
    EXPECT_FALSE(StorageServiceTestAccess::masterKey(*storage));
    testing::awaitTask(auth->setupMasterPassword(QStringLiteral("right password")));
    EXPECT_TRUE(StorageServiceTestAccess::masterKey(*storage));
    auth->lock();
    EXPECT_FALSE(StorageServiceTestAccess::masterKey(*storage));
}

}  // namespace
}  // namespace qm
