/*
 * Answers questions about a parsed request and builds the responses and reason phrases sent back.
 * Whether a connection closes is worked out from the version and the Connection header, which is
 * found through the same lookup that other callers use. Error responses are built as a JSON object
 * and passed through the general JSON builder, so both kinds carry the same content type.
 */
#include "server/HttpMessage.h"

#include <nlohmann/json.hpp>

namespace qm::server {

std::optional<QByteArray> HttpRequest::header(QByteArrayView name) const {
    // Headers stay in the order they were appended, so with duplicates the earliest one wins.
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

bool HttpRequest::wantsClose() const {
    // A missing header becomes an empty text, which leaves the default of the version: HTTP/1.0
    // closes unless "keep-alive" appears, other versions stay open unless "close" appears.
    const QByteArray connection = header("connection").value_or(QByteArray()).toLower();
    if (version == "HTTP/1.0") {
        return !connection.contains("keep-alive");
    }
    return connection.contains("close");
}

HttpResponse HttpResponse::error(int status, const QString& message) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    // toStdString gives UTF-8, the encoding dump() requires; dump() then escapes quotes and
    // control characters in the message.
    body["error"] = message.toStdString();
    return json(status, QByteArray::fromStdString(body.dump()));
}

HttpResponse HttpResponse::json(int status, QByteArray body) {
    HttpResponse response;
    response.status = status;
    response.contentType = "application/json";
    response.body = std::move(body);
    return response;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 412:
            return "Precondition Failed";
        case 413:
            return "Content Too Large";
        case 417:
            return "Expectation Failed";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Unknown";
    }
}

}  // namespace qm::server
