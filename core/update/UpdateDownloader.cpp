/*
 * Downloads an installer to a ".part" file, verifies it and renames it into place.
 * downloadUpdate() checks the update data before any traffic, lets httpGet() stream into the file,
 * then compares size and MD5 and only afterwards renames. Each step reports trouble by throwing;
 * one catch turns standard exceptions into a DownloadResult, and the cleanup after it removes the
 * partial file. The cancel token is the link between a running download and cancelDownload(), and
 * the member holds the token of the download started last.
 */
#include "core/update/UpdateDownloader.h"

#include <openssl/evp.h>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <filesystem>

#include "common/QmError.h"
#include "core/logging/LogService.h"
#include "core/net/HttpClient.h"

namespace qm {

namespace {

const QString source = QStringLiteral("UpdateDownloader");

LogService& log() {
    return LogService::instance();
}

QmError failure(const QString& message) {
    return QmError(message, QmError::Kind::general, QM_TRACE_HERE);
}

}  // namespace

DownloadProgress DownloadProgress::measure(qint64 received, qint64 total, std::chrono::milliseconds elapsed) {
    DownloadProgress report;
    report.received = received;
    report.total = total;
    report.progress = total > 0 ? std::clamp(double(received) / double(total), 0.0, 1.0) : 0.0;
    // At least one millisecond is assumed, so a report at time zero does not divide by zero.
    const double seconds = std::max<double>(elapsed.count(), 1.0) / 1000.0;
    const double bytesPerSecond = double(received) / seconds;
    const double kilobytesPerSecond = bytesPerSecond / 1024.0;
    report.speed = kilobytesPerSecond >= 1024.0
                       ? QString::number(kilobytesPerSecond / 1024.0, 'f', 1) + QStringLiteral(" MB/s")
                       : QString::number(kilobytesPerSecond, 'f', 1) + QStringLiteral(" KB/s");
    if (received <= 0 || bytesPerSecond <= 0.0) {
        report.remainingTime = QCoreApplication::translate("qm::UpdateDownloader", "计算中...");
    } else {
        // Rounded up, with a floor of zero when more arrived than announced. 59 stays in seconds,
        // 60 becomes 1 minute and 61 becomes 2.
        const double remaining = std::ceil(double(std::max<qint64>(total - received, 0)) / bytesPerSecond);
        report.remainingTime =
            remaining < 60
                ? QCoreApplication::translate("qm::UpdateDownloader", "%1 秒").arg(qint64(remaining))
                : QCoreApplication::translate("qm::UpdateDownloader", "%1 分钟")
                      .arg(qint64(std::ceil(remaining / 60.0)));
    }
    return report;
}

UpdateDownloader::UpdateDownloader()
    : UpdateDownloader(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                           .filePath(QStringLiteral("updates")),
                       Options{}) {}

UpdateDownloader::UpdateDownloader(QString downloadDirectory, Options options)
    : _downloadDirectory(std::move(downloadDirectory)), _options(options) {}

QString UpdateDownloader::safeFileName(const QString& downloadUrl) {
    const QUrl url(downloadUrl);
    // Split the encoded path so an encoded "/" cannot smuggle in a directory.
    const QString encodedPath =
        url.isValid() ? url.path(QUrl::FullyEncoded) : downloadUrl.section(QLatin1Char('?'), 0, 0);
    // The last segment is decoded only after the split. For a path ending in "/a%2Fb.exe" the
    // segment is "a%2Fb.exe", which decodes to "a/b.exe" and is cleaned to "a_b.exe" below. A path
    // ending in "/" gives an empty name.
    QString name = QUrl::fromPercentEncoding(encodedPath.section(QLatin1Char('/'), -1).toUtf8());
    QString cleaned;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) {
            cleaned += QLatin1Char('_');
        } else {
            cleaned += c;
        }
    }
    cleaned = cleaned.trimmed();
    // Windows drops trailing dots from file names, so "setup.exe." becomes "setup.exe" here and
    // the path we keep matches the file on disk.
    while (cleaned.endsWith(QLatin1Char('.'))) {
        cleaned.chop(1);
    }
    if (cleaned.isEmpty() || cleaned == QLatin1String("..")) {
        return {};
    }
    return cleaned;
}

QCoro::Task<QString> UpdateDownloader::md5OfFileInBackground(QString path) {
    // A future carries no exception of ours: the worker hands back what it caught.
    struct Outcome {
        QString digest;
        std::exception_ptr error;
    };
    // A named future: GCC 12 destroys a temporary awaited in place twice.
    QFuture<Outcome> hashing = QtConcurrent::run([path] {
        Outcome result;
        try {
            result.digest = md5OfFile(path);
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    });
    const Outcome outcome = co_await hashing;
    // Rethrown on the awaiting side, so callers handle a read error just as if they had called
    // md5OfFile() directly.
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    co_return outcome.digest;
}

QString UpdateDownloader::md5OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw failure(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()));
    }
    // The smart pointer frees the context on the throwing paths as well.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        throw failure(QStringLiteral("MD5 is not available"));
    }
    // Reading in blocks of 65,536 bytes keeps memory flat for large files. A file of 150,000 bytes
    // takes two full blocks, one of 18,928, and a last read of 0 that ends the loop; a negative
    // count is an error, not the end.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    while (true) {
        const qint64 count = file.read(buffer.data(), buffer.size());
        if (count < 0) {
            throw failure(QStringLiteral("Cannot read file, path = '%1' (%2)").arg(path, file.errorString()));
        }
        if (count == 0) {
            break;
        }
        EVP_DigestUpdate(context.get(), buffer.constData(), std::size_t(count));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QCoro::Task<DownloadResult> UpdateDownloader::downloadUpdate(
    UpdateInfo info, std::function<void(const DownloadProgress&)> onProgress) {
    // Held locally as well as in the member, because a second download replaces the member while
    // this one is still waiting.
    const auto token = std::make_shared<CancelToken>();
    _cancelToken = token;
    // Doubles as the cleanup marker: not empty from the moment the partial file is named until the
    // rename has succeeded.
    QString partPath;
    DownloadResult result;
    try {
        log().i(QStringLiteral("开始下载更新: ") + info.versionText, source);
        // An installer that cannot be verified is never fetched.
        const QString expectedMd5 = info.md5Checksum.value_or(QString()).trimmed().toLower();
        // Missing and blank checksums both end here. Case and outer spaces were evened out because
        // md5OfFile() returns lowercase digits and the comparison below is exact.
        if (expectedMd5.isEmpty()) {
            throw failure(tr("下载失败：更新信息缺少MD5校验值，无法验证安装文件"));
        }
        const QString fileName = safeFileName(info.downloadUrl);
        if (fileName.isEmpty()) {
            throw failure(tr("下载失败：下载地址不包含有效的文件名"));
        }
        if (!QDir().mkpath(_downloadDirectory)) {
            throw failure(QStringLiteral("Cannot create directory, path = '%1'").arg(_downloadDirectory));
        }
        const QString filePath = QDir(_downloadDirectory).filePath(fileName);
        log().i(QStringLiteral("保存路径: ") + filePath, source);

        partPath = filePath + QStringLiteral(".part");
        // Declared inside the try block so that it is closed before the cleanup removes the path;
        // Windows refuses to delete a file that is still open.
        QFile part(partPath);
        // Unbuffered: a full disk is reported at the chunk it cut, with the system's reason.
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            throw failure(
                QStringLiteral("Cannot open file, path = '%1' (%2)").arg(partPath, part.errorString()));
        }
        QElapsedTimer clock;
        clock.start();
        HttpRequestOptions options;
        options.connectTimeout = _options.connectTimeout;
        options.receiveTimeout = _options.receiveTimeout;
        options.sink = &part;
        // The user watches the progress and can cancel: a large installer on a
        // slow line may take longer than the usual total limit.
        options.totalTimeout = std::chrono::hours(1);
        options.cancelToken = token;
        // A size of 0 or less counts as unknown: no limit is set and the size comparison is
        // skipped, which leaves the checksum to decide.
        if (info.fileSize > 0) {
            options.maxBodySize = info.fileSize;  // a longer body cannot match anyway
        }
        bool lengthUnknown = false;
        options.onProgress = [&onProgress, &clock, &lengthUnknown](qint64 received, qint64 total) {
            // Without a length there is nothing sensible to report; Qt's
            // closing report (total = received) is dropped as well.
            lengthUnknown = lengthUnknown || total < 0;
            if (lengthUnknown || !onProgress) {
                return;
            }
            onProgress(
                DownloadProgress::measure(received, total, std::chrono::milliseconds(clock.elapsed())));
        };
        try {
            co_await httpGet(_http, QUrl(info.downloadUrl), std::move(options));
        } catch (const QmError& error) {
            // httpGet() signals a body over the limit with a plain QmError of the format kind. It
            // gets the same text as a size mismatch; other errors pass on unchanged, so the outer
            // catch can still recognise a cancellation.
            if (dynamic_cast<const HttpClientError*>(&error) == nullptr &&
                error.kind() == QmError::Kind::format) {
                throw failure(tr("下载失败：文件大小不匹配"));
            }
            throw;
        }
        if (!part.flush()) {
            throw failure(
                QStringLiteral("Cannot write file, path = '%1' (%2)").arg(partPath, part.errorString()));
        }
        part.close();

        if (!QFileInfo::exists(partPath)) {
            throw failure(tr("下载失败：文件不存在"));
        }
        // The body limit stops only files that are too long; this finds those that are too short,
        // before time is spent on hashing.
        if (info.fileSize > 0 && QFileInfo(partPath).size() != info.fileSize) {
            throw failure(tr("下载失败：文件大小不匹配"));
        }
        // Hashes what is on disk rather than what arrived, so a damaged write is noticed too.
        const QString actualMd5 = co_await md5OfFileInBackground(partPath);
        if (actualMd5 != expectedMd5) {
            throw failure(tr("下载失败：文件校验失败，MD5 与更新信息不一致"));
        }
        std::error_code renameError;
        // QFile::rename() refuses an existing target, whereas this call replaces an installer left
        // by an earlier download. Both names lie in the same folder, so no copying between file
        // systems is involved.
        std::filesystem::rename(QFile::encodeName(partPath).toStdString(),
                                QFile::encodeName(filePath).toStdString(), renameError);
        if (renameError) {
            throw failure(QStringLiteral("Cannot rename file, path = '%1' (%2)")
                              .arg(partPath, QString::fromStdString(renameError.message())));
        }
        partPath.clear();
        log().i(QStringLiteral("下载完成: ") + filePath, source);
        result = DownloadResult{.success = true, .filePath = filePath, .fileName = fileName};
    } catch (const std::exception& error) {
        // A cancellation is the user's wish and is logged as information; other failures are
        // logged as errors with their details.
        const auto* http = dynamic_cast<const HttpClientError*>(&error);
        if (http != nullptr && http->httpKind() == HttpErrorKind::cancel) {
            log().i(QStringLiteral("下载已取消"), source);
            result = DownloadResult{.success = false, .error = tr("下载已取消")};
        } else {
            log().e(QStringLiteral("下载失败"), source, error);
            result = DownloadResult{.success = false, .error = errorDisplayText(error)};
        }
    }
    if (!partPath.isEmpty()) {
        QFile::remove(partPath);
    }
    // A newer download may have stored its own token meanwhile. Clearing that one would leave it
    // impossible to cancel.
    if (_cancelToken == token) {
        _cancelToken.reset();
    }
    co_return result;
}

// Only signals the token. httpGet() then aborts its reply, and the outcome reaches whoever awaits
// downloadUpdate().
void UpdateDownloader::cancelDownload() {
    if (_cancelToken && !_cancelToken->isCancelled()) {
        _cancelToken->cancel();
    }
}

}  // namespace qm
