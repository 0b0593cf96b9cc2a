/*
 * Keeps one document in memory and serves it over a single route. A request is recorded first,
 * then passes the required-header check, then gets the scripted answer if one is set, and only
 * otherwise reaches the upload and download logic. Uploads and setStored() share one version
 * counter, from which the entity tags are made.
 */
#include "support/TestSyncServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace qm::testing {

std::optional<QByteArray> TestSyncServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

TestSyncServer::TestSyncServer() {
    _server.route(QString::fromLatin1(path),
                  [this](const QHttpServerRequest& request) { return _handle(request); });
    _port = _server.listen(QHostAddress::LocalHost, 0);
    if (_port == 0) {
        throw std::runtime_error("test sync server could not listen");
    }
}

QString TestSyncServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(_port).arg(QString::fromLatin1(path));
}

void TestSyncServer::requireHeader(QByteArray name, QByteArray value) {
    _required = QPair<QByteArray, QByteArray>{std::move(name), std::move(value)};
}

QByteArray TestSyncServer::etag() const {
    // The version grows with each store, even of identical text, so the second document is tagged
    // "2" with the quotes included.
    return _stored ? QByteArray("\"") + QByteArray::number(_version) + QByteArray("\"") : QByteArray();
}

QHttpServerResponse TestSyncServer::_handle(const QHttpServerRequest& request) {
    Request seen;
    seen.method = request.method() == QHttpServerRequest::Method::Post  ? QByteArray("POST")
                  : request.method() == QHttpServerRequest::Method::Get ? QByteArray("GET")
                                                                        : QByteArray("OTHER");
    seen.headers = request.headers();
    seen.body = request.body();
    // Recorded before any check, so tests can also inspect refused requests.
    _requests.append(seen);

    // A missing header yields nullopt, which differs from the required value and so is refused
    // too.
    if (_required && seen.header(_required->first) != _required->second) {
        return QHttpServerResponse(QByteArray("application/json"), QByteArray(R"({"error":"unauthorized"})"),
                                   QHttpServerResponse::StatusCode::Unauthorized);
    }
    if (_scripted) {
        const auto status = QHttpServerResponse::StatusCode(_scripted->status);
        if (_scripted->contentType.isEmpty()) {
            QHttpServerResponse response(_scripted->body, status);
            // Removes any type the constructor put in by itself, so that the client receives none.
            response.clearHeader("Content-Type");
            return response;
        }
        return QHttpServerResponse(_scripted->contentType, _scripted->body, status);
    }
    if (seen.method == "POST") {
        const auto ifMatch = seen.header("If-Match");
        // If-None-Match counts only when If-Match is absent.
        const bool storedUnseen = !ifMatch && _stored && seen.header("If-None-Match") == QByteArray("*");
        // With "2" stored, an upload naming "1" is refused. Before the first store etag() is
        // empty, so an If-Match naming a tag is refused as well.
        if (_useEtags && ((ifMatch && *ifMatch != etag()) || storedUnseen)) {
            return QHttpServerResponse(QByteArray("application/json"), QByteArray(R"({"error":"changed"})"),
                                       QHttpServerResponse::StatusCode::PreconditionFailed);
        }
        // With exceptions turned off, malformed JSON gives a discarded value, which is not an
        // object and so ends in the 400 below.
        const auto envelope = nlohmann::json::parse(seen.body.toStdString(), nullptr, false);
        if (!envelope.is_object() || !envelope.contains("encrypted_data") ||
            !envelope["encrypted_data"].is_string()) {
            return QHttpServerResponse(QHttpServerResponse::StatusCode::BadRequest);
        }
        // Storing comes before etag() is read, so the reply carries the new tag: an upload
        // matching "1" gets "2" back, ready for the client's next If-Match.
        setStored(QByteArray::fromStdString(envelope["encrypted_data"].get<std::string>()));
        QHttpServerResponse created(QByteArray("application/json"), QByteArray(R"({"ok":true})"),
                                    QHttpServerResponse::StatusCode::Created);
        if (_useEtags) {
            created.setHeader("ETag", etag());
        }
        return created;
    }
    if (seen.method == "GET") {
        if (!_stored) {
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NoContent);
        }
        QHttpServerResponse found(QByteArray("application/json"), *_stored);
        if (_useEtags) {
            found.setHeader("ETag", etag());
        }
        return found;
    }
    return QHttpServerResponse(QHttpServerResponse::StatusCode::MethodNotAllowed);
}

}  // namespace qm::testing
