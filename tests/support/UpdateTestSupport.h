/*
 * Test doubles and sample data for update tests. FixedPackageInfo reports whatever version a test
 * gives it, RecordingOpener stands in for opening a file, and the two functions build a checksum
 * and a server reply that a test can alter before use.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QStringList>

#include "common/QmError.h"
#include "platform/FileOpener.h"
#include "platform/PackageInfo.h"

namespace qm::testing {

class FixedPackageInfo : public PackageInfo {
public:
    explicit FixedPackageInfo(QString version) : _version(std::move(version)) {}
    QString version() const override { return _version; }
    QString buildNumber() const override { return QStringLiteral("1"); }
    QString appName() const override { return QStringLiteral("Quillmere"); }

private:
    QString _version;
};

// Records what it was asked to open and answers as told.
class RecordingOpener : public FileOpener {
public:
    // The path is noted before the raise check, so a call that fails still appears in opened. As
    // this is a coroutine, the QmError is kept in the task and surfaces when the task is awaited,
    // not at the call.
    QCoro::Task<Result> open(QString path) override {
        opened << path;
        if (raise) {
            throw QmError("no shell");
        }
        co_return answer;
    }
    QStringList opened;
    Result answer{true, {}};
    bool raise = false;
};

inline QString md5Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// An update description as the server sends it.
inline nlohmann::ordered_json updateJson(const QString& version,
                                         const QString& downloadUrl = "http://x/setup.exe",
                                         qint64 fileSize = 0) {
    nlohmann::ordered_json json;
    json["version"] = version.toStdString();
    json["type"] = "app";
    json["changelog"] = "修复若干问题";
    json["downloadUrl"] = downloadUrl.toStdString();
    json["fileSize"] = fileSize;
    // Both keys are present with a null value, which a parser meets differently from an absent
    // key.
    json["md5Checksum"] = nullptr;
    json["forceUpdate"] = nullptr;
    json["releaseDate"] = "2024-06-01T10:00:00.000";
    return json;
}

}  // namespace qm::testing
