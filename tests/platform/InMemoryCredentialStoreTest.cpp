/*
 * Exercises the in-memory credential store, first with plain reads, writes and removals, then with
 * failures armed per key. The second test puts values straight into the map, arms one failure and
 * runs the same operation twice: the first run must throw, the second must pass.
 */
#include "doubles/InMemoryCredentialStore.h"

#include <gtest/gtest.h>

#include "common/QmError.h"
#include "support/AwaitTask.h"

namespace qm {
namespace {

using qm::testing::awaitTask;

TEST(InMemoryCredentialStoreTest, BehavesLikeAStore) {
    InMemoryCredentialStore store;
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("k"))), std::nullopt);
    awaitTask(store.write(QStringLiteral("k"), QStringLiteral("v1")));
    awaitTask(store.write(QStringLiteral("k"), QStringLiteral("v2")));
    awaitTask(store.write(QStringLiteral("empty"), QString()));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("k"))), QStringLiteral("v2"));
    // An empty text is a stored value, not an absent one.
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("empty"))), QString());
    awaitTask(store.remove(QStringLiteral("k")));
    // The second removal finds no entry and must pass silently.
    awaitTask(store.remove(QStringLiteral("k")));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("k"))), std::nullopt);
    EXPECT_EQ(store.values().size(), 1);
}

TEST(InMemoryCredentialStoreTest, InjectedFailuresHitOnlyTheNextOperationOnThatKey) {
    struct Case {
        const char* name;
        // Arming is kept apart from the operation, so that the operation can run again without a
        // new failure being armed.
        std::function<void(InMemoryCredentialStore&)> arm;
        std::function<void(InMemoryCredentialStore&)> operation;
    };
    const QString key = QStringLiteral("salt");
    const std::vector<Case> cases = {
        {"read", [&](auto& s) { s.failReadOf(key, QStringLiteral("denied")); },
         [&](auto& s) { awaitTask(s.read(key)); }},
        {"write", [&](auto& s) { s.failWriteOf(key, QStringLiteral("denied")); },
         [&](auto& s) { awaitTask(s.write(key, QStringLiteral("new"))); }},
        {"remove", [&](auto& s) { s.failRemoveOf(key, QStringLiteral("denied")); },
         [&](auto& s) { awaitTask(s.remove(key)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryCredentialStore store;
        store.values().insert(key, QStringLiteral("old"));
        store.values().insert(QStringLiteral("other"), QStringLiteral("o"));
        // Arming comes before the read of the other key, so the read case also shows that reading
        // another key does not use up the failure.
        c.arm(store);
        // Other keys are unaffected.
        EXPECT_EQ(awaitTask(store.read(QStringLiteral("other"))), QStringLiteral("o"));
        try {
            c.operation(store);
            ADD_FAILURE() << "no failure";
        } catch (const QmError& error) {
            EXPECT_EQ(error.displayText(), QStringLiteral("Exception: denied"));
        }
        // The failed operation changed nothing; the next one succeeds.
        EXPECT_EQ(store.values().value(key), QStringLiteral("old"));
        // In the write and remove cases this run does change the entry, so the old value has to be
        // checked before it.
        EXPECT_NO_THROW(c.operation(store));
    }
}

}  // namespace
}  // namespace qm
