#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace qm::server {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One parsed request. Header names are kept in lower case.
struct HttpRequest {
    QByteArray method;
    QByteArray target;  // as sent, query included
    QByteArray path;    // target without the query
    QByteArray version;
    HttpHeaders headers;
    qint64 contentLength = 0;
    QByteArray body;
    // Kept while the exchange lasts (an upload's place among those allowed at once).
    std::shared_ptr<void> hold;

    // The first header of that name (any case), or nothing.
    std::optional<QByteArray> header(QByteArrayView name) const;
    // Whether the client asked to close the connection after this exchange.
    bool wantsClose() const;
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType;  // none sent when empty
    QByteArray body;
    HttpHeaders headers;
    // Close the connection once the answer is written.
    bool close = false;
    // Wait this long before answering (a refused credential), reading nothing meanwhile.
    std::chrono::milliseconds delay{0};
    // Kept until the answer is written or the connection dropped.
    std::shared_ptr<void> hold;

    // {"error": message} with a JSON content type.
    static HttpResponse error(int status, const QString& message);
    static HttpResponse json(int status, QByteArray body);
};

// Standard reason phrase of a status code ("OK", "Not Found", ...).
QByteArray reasonPhrase(int status);

}  // namespace qm::server
