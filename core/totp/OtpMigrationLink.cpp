/*
 * Turns an authenticator-app export link into TOTP entries. The link is reduced to raw bytes,
 * parsed as a protocol-buffers payload, and its accounts are then judged one at a time. A payload
 * that cannot be read raises an error before an account is looked at, while an unsupported account
 * is only counted and named, so the rest still come through. Secrets pass through TotpService for
 * encoding and checking, and labels through splitOtpLabel, as for otpauth links.
 */
#include "core/totp/OtpMigrationLink.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUuid>

#include "core/totp/OtpMigration.pb.h"
#include "core/totp/TotpEntryOtpAuth.h"
#include "core/totp/TotpService.h"

namespace qm {

namespace {

using Payload = migration::MigrationPayload;

// The Base64 payload of the "data" parameter. Apps escape "+", "/" and "=";
// a raw "+" is kept as it is (form decoding would turn it into a space and
// break the payload).
std::optional<QByteArray> payloadBytes(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("otpauth-migration") ||
        url.host().compare(QLatin1String("offline"), Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    std::optional<QByteArray> data;
    // The query stays percent-encoded while it is split, so an escaped "&" cannot cut the value
    // short. If "data" occurs more than once, the last one counts.
    for (const QString& pair : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        if (pair.startsWith(QLatin1String("data="))) {
            data = QByteArray::fromPercentEncoding(pair.mid(5).toLatin1());
        }
    }
    if (!data || data->isEmpty()) {
        return std::nullopt;
    }
    // The standard alphabet is tried first, then the URL-safe one. Aborting on errors is what
    // makes the second try work: by default the decoder would skip "-" and "_" and return wrong
    // bytes.
    for (const auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        auto decoded =
            QByteArray::fromBase64Encoding(*data, options | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            return *decoded;
        }
    }
    return std::nullopt;
}

std::optional<QString> algorithmName(int algorithm) {
    switch (algorithm) {
        case Payload::ALGORITHM_UNSPECIFIED:
        case Payload::ALGORITHM_SHA1:
            return QStringLiteral("SHA1");
        case Payload::ALGORITHM_SHA256:
            return QStringLiteral("SHA256");
        case Payload::ALGORITHM_SHA512:
            return QStringLiteral("SHA512");
        default:
            return std::nullopt;  // MD5 and values this version does not know
    }
}

// The argument is an enum constant of the payload, not the number of digits itself, so it must be
// mapped before it reaches an entry.
std::optional<int> digitCount(int digits) {
    switch (digits) {
        case Payload::DIGIT_COUNT_UNSPECIFIED:
        case Payload::DIGIT_COUNT_SIX:
            return 6;
        case Payload::DIGIT_COUNT_EIGHT:
            return 8;
        default:
            return std::nullopt;
    }
}

}  // namespace

DamagedMigrationPayload::DamagedMigrationPayload()
    : QmError(QCoreApplication::translate("OtpMigrationLink", "迁移二维码数据已损坏"),
              QmError::Kind::format) {}

const QString OtpMigrationLink::prefix = QStringLiteral("otpauth-migration://");

bool OtpMigrationLink::isMigrationLink(const QString& text) {
    return text.startsWith(prefix);
}

OtpMigrationBatch OtpMigrationLink::decode(const QString& link) {
    const std::optional<QByteArray> bytes = payloadBytes(link.trimmed());
    Payload payload;
    if (!bytes || !payload.ParseFromArray(bytes->constData(), int(bytes->size()))) {
        throw DamagedMigrationPayload();
    }
    OtpMigrationBatch batch;
    const Timestamp now = Timestamp::now();
    for (const auto& account : payload.otp_parameters()) {
        const std::optional<QString> algorithm = algorithmName(account.algorithm());
        const std::optional<int> digits = digitCount(account.digits());
        // The payload holds the raw key bytes, but entries store Base32 text. An empty key encodes
        // to empty text, which the check below refuses.
        const QString secret = TotpService::encodeBase32(
            QByteArray(account.secret().data(), qsizetype(account.secret().size())));
        // One failed test is enough to skip the account. The later dereferences of digits and
        // algorithm rely on this branch having filtered out the empty ones.
        if (account.type() != Payload::OTP_TYPE_TOTP || !algorithm || !digits ||
            !TotpService::isAcceptableSecret(secret)) {
            ++batch.skipped;
            const QString issuer = QString::fromStdString(account.issuer());
            const QString name = QString::fromStdString(account.name());
            batch.skippedAccounts.append(issuer.isEmpty() ? name : issuer + QLatin1Char(':') + name);
            continue;
        }
        // A name of "Example:alice" with the issuer "Example" gives the account "alice"; without a
        // separate issuer, "Example" is taken from the name.
        const OtpLabel label =
            splitOtpLabel(QString::fromStdString(account.name()), QString::fromStdString(account.issuer()));
        TotpEntry entry;
        entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        entry.name = label.account;
        entry.issuer = label.issuer;
        entry.account = label.account;
        entry.secret = secret;
        entry.digits = *digits;
        entry.period = 30;
        entry.algorithm = *algorithm;
        entry.groupId = QStringLiteral("default");
        entry.createdAt = now;
        entry.updatedAt = now;
        batch.entries.push_back(std::move(entry));
    }
    return batch;
}

QString MigrationImportResult::summaryText() const {
    QString text = QCoreApplication::translate("OtpMigrationLink", "已导入 %1 个验证器").arg(imported);
    if (skipped > 0) {
        text += QCoreApplication::translate("OtpMigrationLink", "，跳过 %1 个").arg(skipped);
    }
    return text;
}

}  // namespace qm
