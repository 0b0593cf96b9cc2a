/*
 * Checks the credentials of a request against one configured secret. The constructor reduces the
 * expected credentials to a digest; accepts extracts what the client offered, according to the
 * configured type, and compares digests. When accepts returns false, challenge supplies the
 * matching header value for the refusal.
 */
#include "server/Authenticator.h"

#include <openssl/crypto.h>

#include "crypto/Digest.h"

namespace qm::server {

namespace {

constexpr const char* realm = "quillmere-sync";

// The credentials after "Scheme " when the header uses that scheme (any case).
std::optional<QByteArray> credentialsOf(const std::optional<QByteArray>& header, QByteArrayView scheme) {
    // The size test comes first and keeps first() and at() within the header. A bare "Bearer" has
    // 6 bytes, no more than the scheme, and is refused.
    if (!header || header->size() <= scheme.size() ||
        QByteArrayView(*header).first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0 ||
        header->at(scheme.size()) != ' ') {
        return std::nullopt;
    }
    // "Bearer  abc " gives "abc": extra spaces around the credentials are dropped.
    return header->mid(scheme.size() + 1).trimmed();
}

}  // namespace

Authenticator::Authenticator(AuthSettings settings) : _settings(std::move(settings)) {
    // Basic clients send base64 of "user:password", so the expected text is joined in the same
    // form as the decoded one.
    const QByteArray expected = _settings.type == AuthSettings::Type::basic
                                    ? _settings.user + ':' + _settings.secret
                                    : _settings.secret;
    _expectedDigest = Digest::sha256(expected);
}

bool Authenticator::accepts(const HttpRequest& request) const {
    std::optional<QByteArray> offered;
    switch (_settings.type) {
        case AuthSettings::Type::none:
            return true;
        case AuthSettings::Type::bearer:
            offered = credentialsOf(request.header("authorization"), "Bearer");
            break;
        case AuthSettings::Type::basic:
            if (const auto encoded = credentialsOf(request.header("authorization"), "Basic")) {
                // Malformed base64 leaves offered unset, which ends in a refusal below.
                auto decoded =
                    QByteArray::fromBase64Encoding(*encoded, QByteArray::AbortOnBase64DecodingErrors);
                if (decoded) {
                    offered = *decoded;
                }
            }
            break;
        case AuthSettings::Type::custom:
            offered = request.header(_settings.headerName);
            break;
    }
    if (!offered) {
        return false;
    }
    const QByteArray digest = Digest::sha256(*offered);
    // CRYPTO_memcmp reads exactly the given length, so the sizes must agree first; its running
    // time does not depend on where the bytes differ.
    return digest.size() == _expectedDigest.size() &&
           CRYPTO_memcmp(digest.constData(), _expectedDigest.constData(), size_t(digest.size())) == 0;
}

QByteArray Authenticator::challenge() const {
    switch (_settings.type) {
        case AuthSettings::Type::bearer:
            return QByteArray("Bearer realm=\"") + realm + '"';
        case AuthSettings::Type::basic:
            return QByteArray("Basic realm=\"") + realm + "\", charset=\"UTF-8\"";
        case AuthSettings::Type::custom:
            // No registered scheme fits a shared header; name the header to send.
            return QByteArray("Header realm=\"") + realm + "\", name=\"" + _settings.headerName + '"';
        case AuthSettings::Type::none:
            break;
    }
    // Reached for type none, where accepts refuses nothing.
    return {};
}

}  // namespace qm::server
