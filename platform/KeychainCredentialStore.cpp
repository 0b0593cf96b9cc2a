#include "platform/KeychainCredentialStore.h"

#include <qt6keychain/keychain.h>
#include <QCoroSignal>
#include <QTimer>
#include <memory>

#include "common/QmError.h"

namespace qm {

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename JobType>
std::unique_ptr<JobType, DeleteLater> makeJob(const QString& service, const QString& key) {
    std::unique_ptr<JobType, DeleteLater> job(new JobType(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job from the event loop, so a job that finishes at once still
// finds the awaiting coroutine connected to its finished() signal.
QCoro::Task<> run(QKeychain::Job* job) {
    QTimer::singleShot(0, job, &QKeychain::Job::start);
    co_await qCoro(job, &QKeychain::Job::finished);
}

QmError jobError(const QKeychain::Job& job) {
    return QmError(KeychainCredentialStore::failureText(int(job.error()), job.errorString()));
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : _service(std::move(service)) {}

QString KeychainCredentialStore::failureText(int code, const QString& detail) {
    // The library's texts name its own internals ("Unknown error", D-Bus
    // names); people get what happened and what to look at.
    switch (static_cast<QKeychain::Error>(code)) {
        case QKeychain::AccessDeniedByUser:
            return QStringLiteral("系统密钥环拒绝了访问：解锁请求被取消");
        case QKeychain::AccessDenied:
            return QStringLiteral("系统密钥环拒绝了访问：密钥环可能已锁定");
        case QKeychain::NoBackendAvailable:
            return QStringLiteral("没有可用的系统密钥环服务（如 GNOME Keyring 或 KWallet 未运行）");
        case QKeychain::CouldNotDeleteEntry:
            return QStringLiteral("无法从系统密钥环删除条目");
        case QKeychain::NotImplemented:
            return QStringLiteral("此系统的密钥环不支持该操作");
        default:
            break;
    }
    const QString reason = detail.trimmed();
    return reason.isEmpty() || reason == QLatin1String("Unknown error")
               ? QStringLiteral("系统密钥环出错")
               : QStringLiteral("系统密钥环出错：") + reason;
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key) {
    const auto job = makeJob<QKeychain::ReadPasswordJob>(_service, key);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        throw jobError(*job);
    }
    co_return job->textData();
}

QCoro::Task<> KeychainCredentialStore::write(QString key, QString value) {
    const auto job = makeJob<QKeychain::WritePasswordJob>(_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        throw jobError(*job);
    }
}

QCoro::Task<> KeychainCredentialStore::remove(QString key) {
    const auto job = makeJob<QKeychain::DeletePasswordJob>(_service, key);
    co_await run(job.get());
    // Nothing stored under the key is what the caller wanted anyway.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        throw jobError(*job);
    }
}

}  // namespace qm
