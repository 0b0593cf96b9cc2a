#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace qm::testing {

// A sync server on 127.0.0.1 for tests. By default it keeps the contract of
// the sync client: POST stores the envelope's encrypted_data text and answers
// 201, GET answers 200 with that text as application/json, or 204 before any
// upload. Requests without the required header get 401. A scripted answer
// replaces the normal one, to make the server misbehave on purpose.
class TestSyncServer {
public:
    struct Request {
        QByteArray method;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Value of the header (name compared without case), or nothing.
        std::optional<QByteArray> header(const QByteArray& name) const;
    };

    struct Answer {
        int status = 200;
        QByteArray contentType;  // none sent when empty
        QByteArray body;
    };

    static constexpr const char* path = "/api/v1/sync";

    TestSyncServer();

    QString url() const;
    quint16 port() const { return _port; }

    // Every request must carry this header with exactly this value.
    void requireHeader(QByteArray name, QByteArray value);
    // Answer every following request like this instead of keeping the contract.
    void answerAlways(Answer answer) { _scripted = std::move(answer); }
    void keepContract() { _scripted.reset(); }

    // Tag every stored document ("1", "2", … in the ETag header of uploads and
    // downloads) and refuse with 412 an upload whose If-Match names another
    // one, or that sends If-None-Match: * while one is stored, as the real
    // server does.
    void useEtags() { _useEtags = true; }
    // The tag of the stored document, quoted; empty before any.
    QByteArray etag() const;

    const QList<Request>& requests() const { return _requests; }
    // The last uploaded document text, as GET serves it.
    const std::optional<QByteArray>& stored() const { return _stored; }
    // Stores a document as if another device had uploaded it.
    void setStored(QByteArray document) {
        _stored = std::move(document);
        ++_version;
    }

private:
    QHttpServerResponse _handle(const QHttpServerRequest& request);

    QHttpServer _server;
    quint16 _port = 0;
    std::optional<QPair<QByteArray, QByteArray>> _required;
    std::optional<Answer> _scripted;
    QList<Request> _requests;
    std::optional<QByteArray> _stored;
    bool _useEtags = false;
    int _version = 0;
};

}  // namespace qm::testing
