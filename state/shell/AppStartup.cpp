/*
 * Settles the data directory, opens the storage there and connects it with the password service,
 * in an order where each step uses what the one before produced. The directory comes from the
 * options, the credential store or the default. The password service is created only after storage
 * has opened, because it is told the folder storage reports. Callbacks then let storage ask for
 * the master key and check before writing, and let an unlock start the recycle bin's clean-up.
 * They hold weak pointers, so neither service keeps the other alive.
 */
#include "state/shell/AppStartup.h"

#include <QCoreApplication>
#include <QDir>
#include <exception>

#include "common/QmError.h"
#include "common/TimeText.h"
#include "core/config/ConfigService.h"
#include "core/logging/LogService.h"
#include "core/security/AuthService.h"
#include "core/security/CredentialKeys.h"
#include "core/storage/DataDirectory.h"
#include "core/storage/RecycleBin.h"
#include "core/storage/StorageService.h"
#include "core/storage/StorageVaultReencryptor.h"

namespace qm {

namespace {
const QString mainSource = QStringLiteral("Main");
}

QCoro::Task<std::optional<QString>> AppStartup::_getDataDirectory(
    std::shared_ptr<CredentialStore> credentials) {
    std::optional<QString> stored = co_await credentials->read(CredentialKeys::dataDirectory);
    co_return stored;
}

QCoro::Task<QString> AppStartup::resolveDataDirectory(Platform platform) {
    const std::optional<QString> stored = co_await _getDataDirectory(platform.credentials);
    if (stored && !stored->isEmpty()) {
        co_return *stored;  // used as stored; storage creates it when missing
    }
    const QString directory = QDir::toNativeSeparators(defaultDataDirectory(platform.folders->documents()));
    // A failed write raises from here as well, so on a first start run() treats a store that
    // cannot be written like one that cannot be read.
    co_await platform.credentials->write(CredentialKeys::dataDirectory, directory);
    co_return directory;
}

QCoro::Task<AppStartup::Services> AppStartup::run(Platform platform, Options options) {
    LogService& log = LogService::instance();
    log.i(QStringLiteral("应用程序启动"), mainSource);

    co_await ConfigService::instance().loadConfig();
    log.i(QStringLiteral("配置服务初始化完成"), mainSource);

    Services services;
    QString dataDirectory;
    // True when no directory was named for this run. It is passed to setVaultFolder below, which
    // needs to know whether this is the user's own vault.
    const bool userVault = !options.dataDirectory;
    if (options.dataDirectory) {
        dataDirectory = *options.dataDirectory;
    } else {
        // The error is kept beyond the handler: its text goes into credentialStoreFailure, and the
        // exception itself is rethrown unchanged below unless the options allow going on.
        std::exception_ptr failure;
        try {
            dataDirectory = co_await resolveDataDirectory(platform);
        } catch (const std::exception& error) {
            failure = std::current_exception();
            services.credentialStoreFailure = errorDisplayText(error);
        }
        if (failure && !options.continueWithoutCredentialStore) {
            std::rethrow_exception(failure);
        }
        if (failure) {
            // The same default resolveDataDirectory would choose, but used without writing it to
            // the credential store.
            dataDirectory = QDir::toNativeSeparators(defaultDataDirectory(platform.folders->documents()));
            log.w(QStringLiteral("无法访问系统密钥环，使用默认数据目录: ") + dataDirectory, mainSource);
        }
        // Skipped for a directory named in the options, so a path meant for one run is not handed
        // to the configuration service.
        co_await ConfigService::instance().setDataDirectory(dataDirectory);
    }

    // The master key source is empty at first because the password service does not exist yet; the
    // real one is installed below.
    services.storage = std::make_shared<StorageService>(StorageService::MasterKeySource{}, nullptr,
                                                        platform.folders->documents());
    co_await services.storage->init(dataDirectory);
    services.dataDirectory = dataDirectory;

    services.auth = std::make_shared<AuthService>(platform.credentials, platform.biometrics);
    // The vault's own proof lives next to its boxes.
    services.auth->setVaultFolder(services.storage->dataDirectory(), userVault);
    // Storage keeps the callbacks made from this pointer, so a shared pointer would hold the
    // password service as long as storage lives. Once the service is gone, the key source answers
    // with nothing.
    std::weak_ptr<AuthService> auth = services.auth;
    services.storage->setMasterKeySource([auth]() -> std::optional<SecureBytes> {
        const std::shared_ptr<AuthService> holder = auth.lock();
        return holder ? holder->masterKeyCopy() : std::nullopt;
    });
    // A password changed by another process: nothing more is written with
    // the key this one still holds.
    services.storage->setWriteCheck([auth] {
        const std::shared_ptr<AuthService> holder = auth.lock();
        if (holder && holder->lockIfChangedElsewhere()) {
            throw QmError(QmError::Reason::vaultKeyChanged,
                          QCoreApplication::translate("AuthService", AuthService::changedElsewhereText));
        }
    });
    // A master password change re-seals every stored secret through the storage.
    services.reencryptor = std::make_shared<StorageVaultReencryptor>(*services.storage);
    // Only a raw pointer is handed over, so services.reencryptor has to live as long as the
    // password service may call it.
    services.auth->setVaultReencryptor(services.reencryptor.get());
    // The recycle bin forgets what it held past its time at the first unlock
    // of each process (window and command line alike).
    std::weak_ptr<StorageService> storage = services.storage;
    services.auth->setOnUnlocked([storage, expired = false]() mutable {
        const std::shared_ptr<StorageService> holder = storage.lock();
        if (expired || !holder) {
            return;
        }
        // Set before the attempt, so a clean-up that throws is not repeated by later unlocks in
        // this process.
        expired = true;
        try {
            const int removed = holder->recycleBin().expire(Timestamp::now());
            if (removed > 0) {
                LogService::instance().i(QStringLiteral("回收站: 已永久删除 %1 个超过 %2 天的条目")
                                             .arg(removed)
                                             .arg(RecycleBin::keepDays),
                                         QStringLiteral("RecycleBin"));
            }
        } catch (const std::exception& error) {
            // Tried again at the next start; the unlock itself went well.
            LogService::instance().w(QStringLiteral("回收站: 清理过期条目失败: ") + errorDisplayText(error),
                                     QStringLiteral("RecycleBin"));
        }
    });
    co_return services;
}

}  // namespace qm
