#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <stdexcept>

namespace qm::server {

// An upload the server keeps: the backup document text exactly as the
// envelope carried it, and who sent it when.
struct Upload {
    QByteArray document;
    QString deviceId;
    qint64 timestamp = 0;
};

// Why an upload body was refused, in words for the client.
class UploadRejected : public std::runtime_error {
public:
    explicit UploadRejected(const QString& reason);
    QString reason() const { return QString::fromUtf8(what()); }
};

// Checks an upload envelope: a JSON object with a string device_id, an
// integer timestamp, version "1.0", and encrypted_data holding the JSON
// text of a backup document that a download can open again (string version
// and exportedAt, and data with string nonce, ciphertext and tag).
// Raises UploadRejected otherwise. Reads the body in one pass, keeping only
// the members it checks; the body is let go of once read (hand it over with
// std::move to free it then).
Upload checkUpload(QByteArray body);

}  // namespace qm::server
