/*
 * Builds export links for tests by encoding accounts straight into protobuf wire format. Each
 * added account is encoded into its own buffer, then appended to the shared payload as a
 * length-prefixed field. Producing a link completes a copy of that payload with the closing
 * fields, then Base64- and percent-encodes it.
 */
#pragma once

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <string>

namespace qm::test {

// Builds authenticator-app export links the way the phone apps write them.
// The payload is written field by field with protobuf's own wire encoder, so
// the tests do not share the program's generated message code.
class MigrationLinkBuilder {
public:
    // Field values of OtpParameters.
    enum Type { typeUnspecified = 0, hotp = 1, totp = 2 };
    // The zero values stand for an absent field, since writeVarint() skips them.
    enum Algorithm { algorithmUnspecified = 0, sha1 = 1, sha256 = 2, sha512 = 3, md5 = 4 };
    enum Digits { digitsUnspecified = 0, six = 1, eight = 2 };

    MigrationLinkBuilder& add(const QByteArray& secret, const QString& name, const QString& issuer,
                              Type type = totp, Algorithm algorithm = sha1, Digits digits = six) {
        std::string account;
        {
            // The inner scope matters: the streams reserve space ahead in the string and trim it
            // when destroyed, so account has its true length only after the brace.
            google::protobuf::io::StringOutputStream stream(&account);
            google::protobuf::io::CodedOutputStream out(&stream);
            writeBytes(out, 1, secret.toStdString());
            writeBytes(out, 2, name.toStdString());
            writeBytes(out, 3, issuer.toStdString());
            writeVarint(out, 4, algorithm);
            writeVarint(out, 5, digits);
            writeVarint(out, 6, type);
        }
        google::protobuf::io::StringOutputStream stream(&_payload);
        google::protobuf::io::CodedOutputStream out(&stream);
        // Field 1 repeats, once per add() call, in call order.
        writeBytes(out, 1, account);
        return *this;
    }

    QByteArray payloadBytes() const {
        // Working on a copy lets a test take a link, add more accounts and take another.
        std::string payload = _payload;
        {
            google::protobuf::io::StringOutputStream stream(&payload);
            google::protobuf::io::CodedOutputStream out(&stream);
            writeVarint(out, 2, 1);  // version
            writeVarint(out, 3, 1);  // batch size
        }
        return QByteArray(payload.data(), qsizetype(payload.size()));
    }

    // otpauth-migration://offline?data=<percent-escaped Base64>
    QString link() const { return linkFor(payloadBytes()); }

    // Takes any bytes, so a payload need not come from this builder. Base64 may contain +, / and
    // =, which have to be escaped in a query: the bytes FB FF give +/8= and then %2B%2F8%3D.
    static QString linkFor(const QByteArray& payload) {
        return QStringLiteral("otpauth-migration://offline?data=") +
               QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(payload.toBase64())));
    }

private:
    static void writeBytes(google::protobuf::io::CodedOutputStream& out, int field,
                           const std::string& value) {
        // The low three bits hold the wire type, 2 for length-prefixed data. Field 1 with "abc"
        // becomes 0A 03 61 62 63; an empty value is still written, with length 0.
        out.WriteTag(std::uint32_t(field << 3 | 2));
        out.WriteVarint32(std::uint32_t(value.size()));
        out.WriteString(value);
    }
    static void writeVarint(google::protobuf::io::CodedOutputStream& out, int field, int value) {
        if (value != 0) {  // proto3 leaves zero values out
            // Wire type 0 is a varint: field 2 with value 1 becomes 10 01.
            out.WriteTag(std::uint32_t(field << 3 | 0));
            out.WriteVarint32(std::uint32_t(value));
        }
    }

    std::string _payload;
};

}  // namespace qm::test
