/*
 * Converts between otpauth links and TOTP entries. Reading runs a chain of checks over escapes,
 * URL, query, secret, label, numbers and algorithm, and the first failure ends it with an empty
 * result; an entry is filled in only after all of them pass. Writing builds the label so that
 * reading it back splits it at the right place, which ties otpAuthUri to the rules of
 * splitOtpLabel. A change to one of these two must be matched in the other.
 */
#include "core/totp/TotpEntryOtpAuth.h"

#include <QMap>
#include <QStringDecoder>
#include <QUrl>
#include <chrono>

#include "common/QmError.h"
#include "core/totp/TotpService.h"

namespace qm {

namespace {

// Gives -1 for a character that is not a hex digit, so callers test for a negative value; "F" and
// "f" both give 15.
int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// Every "%" must start a two-digit escape.
bool escapesWellFormed(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%')) {
            if (i + 2 >= text.size() || hexDigit(text[i + 1].unicode()) < 0 ||
                hexDigit(text[i + 2].unicode()) < 0) {
                return false;
            }
            i += 2;
        }
    }
    return true;
}

// Form decoding: "+" is a space, percent escapes are UTF-8 (strictly).
std::optional<QString> formDecode(const QString& component) {
    // Bytes are collected first and decoded together, because one character can span several
    // escapes: "%C3%A9" is two bytes but the single letter "é".
    QByteArray bytes;
    for (qsizetype i = 0; i < component.size(); ++i) {
        const QChar c = component[i];
        if (c == QLatin1Char('+')) {
            bytes.append(' ');
        } else if (c == QLatin1Char('%')) {
            if (i + 2 >= component.size()) {
                return std::nullopt;
            }
            const int high = hexDigit(component[i + 1].unicode());
            const int low = hexDigit(component[i + 2].unicode());
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            bytes.append(char(high * 16 + low));
            i += 2;
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    // Stateless makes a sequence cut off at the end an error instead of input to be continued
    // later. The decoding runs when the result is converted to QString, so hasError is asked only
    // after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// Later occurrences of a name replace earlier ones.
std::optional<QMap<QString, QString>> queryParameters(const QString& query) {
    QMap<QString, QString> parameters;
    // Splitting comes before decoding, so an escaped "&" or "=" stays part of its value.
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // Only the first "=" separates name from value, so "secret=MY==" keeps its padding. A pair
        // without "=" is a name with an empty value.
        const auto name = formDecode(eq < 0 ? pair : pair.left(eq));
        const auto value = formDecode(eq < 0 ? QString() : pair.mid(eq + 1));
        // One undecodable pair rejects the whole query, even when its parameter would not be used.
        if (!name || !value) {
            return std::nullopt;
        }
        parameters.insert(*name, *value);
    }
    return parameters;
}

// A decimal integer with optional sign and surrounding white space; nothing
// when it is not one or does not fit (never a default in its place).
std::optional<int> parseInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

std::optional<TotpEntry> parseOtpAuthUri(const QString& uri) {
    try {
        // This has to look at the raw text: in tolerant mode QUrl repairs a stray "%" instead of
        // refusing it, so the mistake could not be seen afterwards.
        if (!escapesWellFormed(uri)) {
            return std::nullopt;
        }
        const QUrl url(uri, QUrl::TolerantMode);
        if (!url.isValid() || url.scheme().compare(QLatin1String("otpauth"), Qt::CaseInsensitive) != 0 ||
            url.host().compare(QLatin1String("totp"), Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
        const auto parameters = queryParameters(url.query(QUrl::FullyEncoded));
        if (!parameters) {
            return std::nullopt;
        }
        const QString secret = parameters->value(QStringLiteral("secret"));
        if (secret.isEmpty() || !TotpService::isAcceptableSecret(secret)) {
            return std::nullopt;
        }
        // Decoding the path turns "%3A" into ":", so an escaped colon separates issuer and account
        // just like a plain one. The leading "/" is cut off below.
        const QString path = url.path(QUrl::FullyDecoded);
        if (path.isEmpty()) {
            return std::nullopt;
        }
        const OtpLabel split = splitOtpLabel(path.mid(1), parameters->value(QStringLiteral("issuer")));
        const QString& label = split.account;
        const QString& issuer = split.issuer;

        // The default holds only when the parameter is absent. One that is present but unreadable,
        // such as "digits=six", leaves the value empty and the link is refused.
        std::optional<int> digits = 6;
        if (parameters->contains(QStringLiteral("digits"))) {
            digits = parseInteger(parameters->value(QStringLiteral("digits")));
        }
        std::optional<int> period = 30;
        if (parameters->contains(QStringLiteral("period"))) {
            period = parseInteger(parameters->value(QStringLiteral("period")));
        }
        if (!digits || !period || !TotpService::isUsable(*digits, *period)) {
            return std::nullopt;
        }
        const QString algorithm = parameters->contains(QStringLiteral("algorithm"))
                                      ? parameters->value(QStringLiteral("algorithm")).toUpper()
                                      : QStringLiteral("SHA1");
        if (!TotpService::isSupportedAlgorithm(algorithm)) {
            return std::nullopt;
        }

        // One clock reading for the id and both times.
        const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
        // The time is stored in two parts: 1700000000123456 microseconds become the millisecond
        // time 1700000000123 and the remainder 456.
        const qint64 millis = micros / 1000;
        Timestamp now;
        now.dateTime = QDateTime::fromMSecsSinceEpoch(millis);
        now.micros = int(micros % 1000);

        TotpEntry entry;
        entry.id = QStringLiteral("totp_") + QString::number(millis);
        entry.name = label;
        entry.issuer = issuer;
        entry.account = label;
        // Spaces and padding remain in the stored secret; decodeBase32 skips them when a code is
        // made.
        entry.secret = secret.toUpper();
        entry.digits = *digits;
        entry.period = *period;
        entry.algorithm = algorithm;
        entry.groupId = QStringLiteral("default");
        entry.createdAt = now;
        entry.updatedAt = now;
        return entry;
    } catch (...) {
        return std::nullopt;
    }
}

OtpLabel splitOtpLabel(const QString& label, const QString& issuer) {
    if (!label.contains(QLatin1Char(':'))) {
        return {issuer, label};
    }
    // The issuer may hold a colon itself ("Colon: in title:user"): a label
    // that starts with the issuer and a colon loses exactly that prefix.
    if (!issuer.isEmpty() && label.startsWith(issuer + QLatin1Char(':'))) {
        // Without this case the split below would cut at the first colon and leave "in title:user"
        // as the account.
        return {issuer, label.mid(issuer.size() + 1).trimmed()};
    }
    QStringList pieces = label.split(QLatin1Char(':'));
    const QString first = pieces.takeFirst().trimmed();
    // A given issuer wins over the label's own piece, which is dropped: "Old:bob" with the issuer
    // "New" gives "New" and "bob". Later colons survive, so ":x:y" without an issuer gives the
    // account "x:y".
    return {issuer.isEmpty() ? first : issuer, pieces.join(QLatin1Char(':')).trimmed()};
}

QString otpAuthUri(const TotpEntry& entry) {
    // Everything but letters, digits and "-._~" is escaped, so "&", "+" or "=" inside a field
    // cannot be taken for link syntax.
    const auto encode = [](const QString& text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    // The parser drops the label's first ":" piece whenever there is one, so
    // an account holding ":" always gets a prefix, and the prefix never holds
    // one itself.
    QString label;
    // The label carries the issuer without colons and the issuer parameter carries it whole. For
    // the issuer "A: B" and the account "x:y" the label is "A%20B:x%3Ay"; reading drops "A B",
    // keeps "x:y" and takes "A: B" from the parameter.
    if (!entry.issuer.isEmpty()) {
        label =
            encode(QString(entry.issuer).remove(QLatin1Char(':'))) + QLatin1Char(':') + encode(entry.account);
    } else if (entry.account.contains(QLatin1Char(':'))) {
        label = QLatin1Char(':') + encode(entry.account);
    } else {
        label = encode(entry.account);
    }
    // Only the characters that carry key bits: phones refuse spaces and padding.
    QString secret;
    for (const QChar ch : entry.secret.toUpper()) {
        if ((ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ||
            (ch >= QLatin1Char('2') && ch <= QLatin1Char('7'))) {
            secret.append(ch);
        }
    }
    QString uri = QStringLiteral("otpauth://totp/") + label + QStringLiteral("?secret=") + secret;
    if (!entry.issuer.isEmpty()) {
        uri += QStringLiteral("&issuer=") + encode(entry.issuer);
    }
    uri += QStringLiteral("&algorithm=") + encode(entry.algorithm) + QStringLiteral("&digits=") +
           QString::number(entry.digits) + QStringLiteral("&period=") + QString::number(entry.period);
    return uri;
}

// The raising form of parseOtpAuthUri. The message leaves out the link, since that contains the
// secret.
TotpEntry TotpEntry::fromOtpAuthUri(const QString& uri) {
    if (auto entry = parseOtpAuthUri(uri)) {
        return std::move(*entry);
    }
    throw QmError::format(QStringLiteral("Not an acceptable otpauth link"));
}

}  // namespace qm
