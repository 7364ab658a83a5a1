#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace venor
{

    // One request as it arrived.
    struct SimHttpRequest
    {
        QByteArray method;
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The first header of that name, compared without letter case; empty when absent.
        QByteArray header(const QByteArray& name) const;
        // Path and query as the client wrote them, e.g. "/sms1.aspx" or "/a.ashx?from=x".
        QByteArray target() const;
    };

    // Answers one request, at once or later (the server keeps the connection open until then).
    // Writes the status line, headers and body itself so that faults can send broken answers.
    class SimHttpResponder
    {
    public:
        explicit SimHttpResponder(QTcpSocket* socket);

        void respond(int status, const QByteArray& contentType, const QByteArray& body);
        // Announces the whole body's length, sends only its first sentBytes, and closes.
        void respondAndDrop(int status, const QByteArray& contentType, const QByteArray& body, qsizetype sentBytes);

    private:
        QPointer<QTcpSocket> m_socket;
    };

    // The thin layer over Qt HttpServer (whose API changes after 6.4): listens on 127.0.0.1 only
    // and hands every request to one handler.
    class SimHttpServer : public QAbstractHttpServer
    {
    public:
        using Handler = std::function<void(const SimHttpRequest&, SimHttpResponder)>;

        explicit SimHttpServer(Handler handler, QObject* parent = nullptr);

        // Listens on loopback; port 0 picks a free one. Returns the port, 0 when it failed.
        quint16 listenLocal(quint16 port);
        // Serves TLS from then on; false when the certificate or key cannot be read.
        bool useTls(const QByteArray& certificatePem, const QByteArray& keyPem);

    protected:
        bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
        void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

    private:
        Handler m_handler;
    };

} // namespace venor
