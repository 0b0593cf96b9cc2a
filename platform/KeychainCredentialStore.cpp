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
    QString description = job.errorString();
    if (description.isEmpty()) {
        description = QStringLiteral("Credential store error %1").arg(static_cast<int>(job.error()));
    }
    return QmError(description);
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : _service(std::move(service)) {}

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
