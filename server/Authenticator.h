#pragma once

#include <QByteArray>
#include <QString>

#include "server/HttpMessage.h"

namespace qm::server {

// How clients prove who they are: the three ways the sync client offers.
struct AuthSettings {
    enum class Type { none, bearer, basic, custom };
    Type type = Type::none;
    QByteArray secret;      // token, password or header value
    QByteArray user;        // basic
    QByteArray headerName;  // custom
};

// Checks a request's credentials. Secrets are compared in constant time
// (over their SHA-256 digests, so their lengths do not show either).
class Authenticator {
public:
    explicit Authenticator(AuthSettings settings);

    bool accepts(const HttpRequest& request) const;
    // The WWW-Authenticate value of a refusal.
    QByteArray challenge() const;
    AuthSettings::Type type() const { return _settings.type; }

private:
    AuthSettings _settings;
    QByteArray _expectedDigest;
};

}  // namespace qm::server
