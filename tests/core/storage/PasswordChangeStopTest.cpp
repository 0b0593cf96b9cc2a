// A master password change stopped at every step, as a crash would stop it:
// from the chosen write on, nothing reaches the disk or the credential store
// any more (the stopped write itself lands half). The next start, on a copy of
// what was left, must open every item with the old and with the new password.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "boxstore/BoxFileSystem.h"
#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "core/storage/StorageVaultReencryptor.h"
#include "doubles/InMemoryCredentialStore.h"
#include "platform/UnavailableBiometricAuthenticator.h"
#include "support/AwaitTask.h"

namespace qm {
namespace {

using testing::awaitTask;

// Counts every change made to files and to the credential store; the change
// numbered `stopAt` and all after it fail, as if the process had died there.
struct StopPlan {
    int changes = 0;
    int stopAt = -1;  // -1: never

    // True when this change must not happen.
    bool stopped() {
        ++changes;
        return stopAt >= 0 && changes >= stopAt;
    }
};

class StoppingFileSystem : public BoxFileSystem {
public:
    explicit StoppingFileSystem(std::shared_ptr<StopPlan> plan) : _plan(std::move(plan)) {}

    std::unique_ptr<BoxFile> open(const QString& path, bool truncate) override {
        if (truncate && _plan->stopped()) {
            throw QmError(QStringLiteral("stopped"));
        }
        return std::make_unique<File>(BoxFileSystem::open(path, truncate), _plan);
    }
    void rename(const QString& from, const QString& to) override {
        stopOr([&] { BoxFileSystem::rename(from, to); });
    }
    void remove(const QString& path) override {
        stopOr([&] { BoxFileSystem::remove(path); });
    }
    void syncDirectory(const QString& path) override {
        stopOr([&] { BoxFileSystem::syncDirectory(path); });
    }

private:
    template <typename F>
    void stopOr(F change) {
        if (_plan->stopped()) {
            throw QmError(QStringLiteral("stopped"));
        }
        change();
    }

    class File : public BoxFile {
    public:
        File(std::unique_ptr<BoxFile> real, std::shared_ptr<StopPlan> plan)
            : _real(std::move(real)), _plan(std::move(plan)) {}
        qint64 size() const override { return _real->size(); }
        QByteArray read(qint64 offset, qint64 length) const override { return _real->read(offset, length); }
        void write(qint64 offset, const char* data, qint64 length) override {
            const bool first = _plan->stopAt >= 0 && _plan->changes + 1 == _plan->stopAt;
            if (_plan->stopped()) {
                if (first) {
                    _real->write(offset, data, length / 2);  // torn write
                }
                throw QmError(QStringLiteral("stopped"));
            }
            _real->write(offset, data, length);
        }
        void truncate(qint64 length) override {
            if (_plan->stopped()) {
                throw QmError(QStringLiteral("stopped"));
            }
            _real->truncate(length);
        }
        void sync() override {
            if (_plan->stopped()) {
                throw QmError(QStringLiteral("stopped"));
            }
            _real->sync();
        }

    private:
        std::unique_ptr<BoxFile> _real;
        std::shared_ptr<StopPlan> _plan;
    };

    std::shared_ptr<StopPlan> _plan;
};

class StoppingCredentialStore : public InMemoryCredentialStore {
public:
    explicit StoppingCredentialStore(std::shared_ptr<StopPlan> plan) : _plan(std::move(plan)) {}
    QCoro::Task<> write(QString key, QString value) override {
        if (_plan->stopped()) {
            throw QmError(QStringLiteral("stopped"));
        }
        co_await InMemoryCredentialStore::write(key, value);
    }
    QCoro::Task<> remove(QString key) override {
        if (_plan->stopped()) {
            throw QmError(QStringLiteral("stopped"));
        }
        co_await InMemoryCredentialStore::remove(key);
    }

private:
    std::shared_ptr<StopPlan> _plan;
};

const QString oldPassword = QStringLiteral("old password");
const QString newPassword = QStringLiteral("new password");
constexpr int entryCount = 6;

TotpEntry makeTotp(int i) {
    TotpEntry entry;
    entry.id = QStringLiteral("t%1").arg(i);
    entry.name = entry.id;
    entry.account = QStringLiteral("me");
    entry.secret = QStringLiteral("JBSWY3DPEHPK3PX%1").arg(QChar(u'A' + i));
    entry.createdAt = Timestamp::now();
    entry.updatedAt = entry.createdAt;
    return entry;
}

// The vault as a process sees it: storage, reencryptor and AuthService over
// one data directory and one credential store.
struct Vault {
    StorageService storage;
    StorageVaultReencryptor reencryptor{storage};
    AuthService auth;

    Vault(std::shared_ptr<BoxFileSystem> files, std::shared_ptr<CredentialStore> credentials)
        : storage({}, std::move(files), QString()),
          auth(std::move(credentials), std::make_shared<UnavailableBiometricAuthenticator>()) {
        storage.setMasterKeySource([this] { return auth.masterKeyCopy(); });
        auth.setVaultReencryptor(&reencryptor);
    }
};

void copyDirectory(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        if (!name.endsWith(QLatin1String(".lock"))) {
            ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)));
        }
    }
}

// What the next start finds on a copy of the directory and credentials:
// false when the password does not unlock; otherwise every item, with its
// secret, must be there.
bool nextStartOpensAll(const QString& directory, const QMap<QString, QString>& credentials,
                       const QString& password, const QString& copyTo) {
    SCOPED_TRACE(password.toStdString());
    copyDirectory(directory, copyTo);
    auto store = std::make_shared<InMemoryCredentialStore>();
    store->values() = credentials;
    Vault next(BoxFileSystem::standard(), store);
    awaitTask(next.storage.init(copyTo));
    if (!awaitTask(next.auth.verifyMasterPassword(password))) {
        return false;
    }
    EXPECT_FALSE(QFile::exists(next.reencryptor.journalPath()));

    const auto entries = awaitTask(next.storage.getPasswordEntries());
    EXPECT_EQ(int(entries.size()), entryCount);
    for (int i = 0; i < std::min(entryCount, int(entries.size())); ++i) {
        EXPECT_EQ(
            EncryptionService::decrypt(entries[std::size_t(i)].encryptedPassword, *next.auth.masterKey()),
            QStringLiteral("secret %1").arg(i));
    }
    const auto totp = awaitTask(next.storage.getTotpEntries());
    EXPECT_EQ(int(totp.size()), entryCount);
    for (int i = 0; i < std::min(entryCount, int(totp.size())); ++i) {
        EXPECT_EQ(totp[std::size_t(i)].secret, makeTotp(i).secret);
    }
    // And it stays so: a second start with the same password needs no journal.
    AuthService again(store, std::make_shared<UnavailableBiometricAuthenticator>());
    EXPECT_TRUE(awaitTask(again.verifyMasterPassword(password)));
    return true;
}

// Runs one change with the plan; returns how many changes it made.
int runChange(const QString& directory, int stopAt, QMap<QString, QString>* credentialsLeft) {
    auto plan = std::make_shared<StopPlan>();
    auto setupStore = std::make_shared<StoppingCredentialStore>(plan);
    {
        Vault vault(std::make_shared<StoppingFileSystem>(plan), setupStore);
        awaitTask(vault.storage.init(directory));
        awaitTask(vault.auth.setupMasterPassword(oldPassword));
        for (int i = 0; i < entryCount; ++i) {
            PasswordEntry entry;
            entry.id = QStringLiteral("p%1").arg(i);
            entry.title = entry.id;
            entry.encryptedPassword =
                EncryptionService::encrypt(QStringLiteral("secret %1").arg(i), *vault.auth.masterKey());
            entry.groupId = QStringLiteral("default");
            entry.createdAt = Timestamp::now();
            entry.updatedAt = entry.createdAt;
            awaitTask(vault.storage.savePasswordEntry(entry));
            awaitTask(vault.storage.saveTotpEntry(makeTotp(i)));
        }
        plan->changes = 0;
        plan->stopAt = stopAt;
        bool changed = false;
        try {
            changed = awaitTask(vault.auth.changeMasterPassword(oldPassword, newPassword));
        } catch (const QmError&) {
            EXPECT_GE(stopAt, 0) << "only a stop makes the change fail";
        }
        EXPECT_EQ(changed, stopAt < 0);
        const int made = plan->changes;
        plan->stopAt = -1;
        *credentialsLeft = setupStore->values();
        // The stopped process lets go of its files without writing anything.
        plan->stopAt = 0;
        return made;
    }
}

TEST(PasswordChangeStopTest, StopAtEveryStepLeavesAVaultBothPasswordsOpen) {
    QTemporaryDir root;
    QMap<QString, QString> credentials;
    const int steps = runChange(root.filePath(QStringLiteral("full")), -1, &credentials);
    ASSERT_GE(steps, 5) << "journal, two boxes, salt, verifier, journal removal";
    EXPECT_TRUE(nextStartOpensAll(root.filePath(QStringLiteral("full")), credentials, newPassword,
                                  root.filePath(QStringLiteral("full-next"))));

    int stopsWithJournal = 0;
    for (int stopAt = 1; stopAt <= steps; ++stopAt) {
        SCOPED_TRACE(stopAt);
        const QString directory = root.filePath(QStringLiteral("stop%1").arg(stopAt));
        runChange(directory, stopAt, &credentials);
        const bool journalLeft =
            QFile::exists(QDir(directory).filePath(QString::fromLatin1(VaultReencryptor::journalFileName)));
        const bool oldOpens =
            nextStartOpensAll(directory, credentials, oldPassword, directory + QStringLiteral("-old"));
        const bool newOpens =
            nextStartOpensAll(directory, credentials, newPassword, directory + QStringLiteral("-new"));
        if (journalLeft) {
            ++stopsWithJournal;
            EXPECT_TRUE(oldOpens && newOpens);
        } else {
            // Stopped before the journal existed, or after it was gone: one password, all items.
            EXPECT_NE(oldOpens, newOpens);
        }
    }
    EXPECT_GE(stopsWithJournal, 4) << "each box write and each credential write stops with a journal";
}

}  // namespace
}  // namespace qm
