#pragma once

#include <QByteArrayView>
#include <optional>

#include "server/HttpMessage.h"

namespace qm::server {

// Why a request head was refused: the status to answer with and a short text.
struct HttpHeadError {
    int status;
    const char* message;

    bool operator==(const HttpHeadError& other) const;
};

// Fills request from a request head (the request line and the header lines,
// without the blank line that ends them). Refuses what this server does not
// speak: a malformed request line, target or header line, conflicting or
// malformed Content-Length values, a version other than HTTP/1.0 and 1.1,
// and any Transfer-Encoding (bodies must come with a length).
std::optional<HttpHeadError> parseHttpHead(QByteArrayView head, HttpRequest& request);

}  // namespace qm::server
