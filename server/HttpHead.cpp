/*
 * Turns the raw bytes of a request head into the fields of an HttpRequest, or into a status and
 * text to answer with. The head is cut into lines first; then the request line is checked, the
 * target is reduced to a path, and the header lines are read. The Host and Transfer-Encoding
 * checks come last because they search the headers collected by then. The request is filled along
 * the way, so after a refusal it still holds what was read up to that point.
 */
#include "server/HttpHead.h"

#include <QList>
#include <algorithm>

namespace qm::server {

namespace {

// The empty text needs its own test, since all_of is true for an empty range.
bool isToken(QByteArrayView text) {
    if (text.isEmpty()) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
    });
}

}  // namespace

bool HttpHeadError::operator==(const HttpHeadError& other) const {
    // qstrcmp compares the characters, so equal texts stored at different addresses count as
    // equal.
    return status == other.status && qstrcmp(message, other.message) == 0;
}

std::optional<HttpHeadError> parseHttpHead(QByteArrayView head, HttpRequest& request) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    // The <= yields a last, possibly empty line even when start equals the size, so lines is never
    // empty and front() below is valid. "GET / HTTP/1.1\r\n" has 16 bytes and gives two lines, the
    // second empty.
    while (start <= head.size()) {
        qsizetype end = head.indexOf('\n', start);
        if (end < 0) {
            end = head.size();
        }
        QByteArrayView line = head.sliced(start, end - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        lines.append(line);
        start = end + 1;
    }
    // split keeps empty parts, so two spaces in a row make four parts and the line is refused.
    const QList<QByteArray> parts = lines.front().toByteArray().split(' ');
    if (parts.size() != 3 ||
        !std::all_of(parts[0].begin(), parts[0].end(), [](char c) { return c >= 'A' && c <= 'Z'; }) ||
        parts[0].isEmpty()) {
        return HttpHeadError{400, "malformed request line"};
    }
    request.method = parts[0];
    request.target = parts[1];
    request.version = parts[2];
    if (!request.version.startsWith("HTTP/")) {
        return HttpHeadError{400, "malformed request line"};
    }
    if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0") {
        return HttpHeadError{505, "only HTTP/1.0 and HTTP/1.1 are spoken here"};
    }
    QByteArray target = request.target;
    for (const char* scheme : {"http://", "https://"}) {
        if (target.startsWith(scheme)) {
            const qsizetype slash = target.indexOf('/', qsizetype(qstrlen(scheme)));
            target = slash < 0 ? QByteArray("/") : target.mid(slash);
        }
    }
    if (!target.startsWith('/')) {
        return HttpHeadError{400, "malformed request target"};
    }
    const qsizetype query = target.indexOf('?');
    request.path = query < 0 ? target : target.left(query);

    std::optional<qint64> length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        if (line.isEmpty()) {
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // A space before the colon or at the start of a continuation line is no token character,
        // so both are refused here.
        if (colon <= 0 || !isToken(line.first(colon))) {
            return HttpHeadError{400, "malformed header line"};
        }
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).toByteArray().trimmed();
        if (name == "content-length") {
            // Eighteen digits always fit a qint64. The digit test also refuses signs, which
            // toLongLong would accept.
            bool ok = value.size() <= 18 && !value.isEmpty() &&
                      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            const qint64 parsed = ok ? value.toLongLong(&ok) : -1;
            // Repeated headers may agree in value: "5" and "05" pass, "5" and "6" do not.
            if (!ok || (length && *length != parsed)) {
                return HttpHeadError{400, "malformed Content-Length"};
            }
            length = parsed;
        }
        request.headers.append({name, value});
    }
    if (request.version == "HTTP/1.1" && !request.header("host")) {
        return HttpHeadError{400, "HTTP/1.1 requests need a Host header"};
    }
    if (request.header("transfer-encoding")) {
        return HttpHeadError{411, "send the body with a Content-Length"};
    }
    request.contentLength = length.value_or(0);
    return std::nullopt;
}

}  // namespace qm::server
