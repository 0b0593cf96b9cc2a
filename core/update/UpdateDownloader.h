#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/update/UpdateInfo.h"

namespace qm {

class CancelToken;

struct DownloadProgress {
    qint64 received = 0;
    qint64 total = 100;
    double progress = 0.0;
    QString speed = QStringLiteral("0 KB/s");
    QString remainingTime = QCoreApplication::translate("qm::UpdateDownloader", "计算中...");

    // The report for this many bytes after this long.
    static DownloadProgress measure(qint64 received, qint64 total, std::chrono::milliseconds elapsed);
};

struct DownloadResult {
    bool success = false;
    std::optional<QString> filePath{};
    std::optional<QString> fileName{};
    std::optional<QString> error{};
};

// Fetches an installer into the temporary "updates" folder. The file appears
// under its final name only after its size and MD5 checksum were verified, so
// a failed, cancelled or tampered download never leaves a runnable file.
class UpdateDownloader : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::chrono::milliseconds connectTimeout{30000};
        std::chrono::milliseconds receiveTimeout{300000};
    };

    // Downloads go to the platform's temporary folder, "updates".
    UpdateDownloader();
    UpdateDownloader(QString downloadDirectory, Options options);

    // Never raises; a failure is a result with an error text.
    QCoro::Task<DownloadResult> downloadUpdate(UpdateInfo info,
                                               std::function<void(const DownloadProgress&)> onProgress = {});
    // Cancels the newest running download, if any.
    void cancelDownload();

    // The last path segment of the URL as a plain file name: no query, no
    // directory parts, no characters file systems refuse. Empty when nothing
    // usable is left.
    static QString safeFileName(const QString& downloadUrl);
    // Lowercase hexadecimal MD5 of the file; raises when it cannot be read.
    static QString md5OfFile(const QString& path);
    // The same on a worker thread, so hashing a large installer never stalls
    // the window.
    static QCoro::Task<QString> md5OfFileInBackground(QString path);

private:
    QString _downloadDirectory;
    Options _options;
    QNetworkAccessManager _http;
    std::shared_ptr<CancelToken> _cancelToken;
};

}  // namespace qm
