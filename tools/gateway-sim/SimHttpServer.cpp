/*
 * Serves the simulator over HTTP on top of QAbstractHttpServer. Each incoming request is copied
 * into a plain SimHttpRequest (method name, URL, headers, body) and passed to the stored handler.
 * The handler also gets a SimHttpResponder bound to the request's socket. The responder writes the
 * status line, headers and body itself, so a reply can also be cut short on purpose before the
 * connection is closed.
 */
#include "SimHttpServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>

namespace venor
{

    namespace
    {
        // Statuses not listed here get the placeholder phrase "Status"; the numeric code on the
        // status line is still the real one.
        QByteArray reasonPhrase(int status)
        {
            switch (status) {
            case 200:
                return "OK";
            case 400:
                return "Bad Request";
            case 404:
                return "Not Found";
            case 405:
                return "Method Not Allowed";
            case 415:
                return "Unsupported Media Type";
            case 500:
                return "Internal Server Error";
            default:
                return "Status";
            }
        }

        // Each reply states its exact body length and keeps the connection open, so a client can
        // read several replies from one socket.
        QByteArray head(int status, const QByteArray& contentType, qsizetype length)
        {
            return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
                   + "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(length)
                   + "\r\nConnection: keep-alive\r\n\r\n";
        }
    } // namespace

    // Names match without regard to case and the first match wins; an absent header gives an empty
    // array.
    QByteArray SimHttpRequest::header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }

    QByteArray SimHttpRequest::target() const
    {
        // Keeps only the path and query, so a request for service.asmx?wsdl yields
        // "/service.asmx?wsdl".
        return url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    }

    SimHttpResponder::SimHttpResponder(QTcpSocket* socket)
        : m_socket(socket)
    {
    }

    void SimHttpResponder::respond(int status, const QByteArray& contentType, const QByteArray& body)
    {
        // A responder built without a socket writes nothing.
        if (m_socket) {
            m_socket->write(head(status, contentType, body.size()) + body);
        }
    }

    void SimHttpResponder::respondAndDrop(int status,
                                          const QByteArray& contentType,
                                          const QByteArray& body,
                                          qsizetype sentBytes)
    {
        if (m_socket) {
            // Content-Length still announces the whole body while only the first sentBytes bytes
            // are written before disconnecting: a 100-byte body with sentBytes 40 reaches the
            // client 60 bytes short.
            m_socket->write(head(status, contentType, body.size()) + body.left(sentBytes));
            m_socket->disconnectFromHost();
        }
    }

    SimHttpServer::SimHttpServer(Handler handler, QObject* parent)
        : QAbstractHttpServer(parent)
        , m_handler(std::move(handler))
    {
    }

    quint16 SimHttpServer::listenLocal(quint16 port)
    {
        // Binds to loopback only; port 0 lets the system choose, and the bound port is returned,
        // or 0 on failure.
        return listen(QHostAddress::LocalHost, port);
    }

    bool SimHttpServer::useTls(const QByteArray& certificatePem, const QByteArray& keyPem)
    {
        const QSslCertificate certificate(certificatePem, QSsl::Pem);
        // The key is read as an RSA PEM key; if it or the certificate fails to load, TLS setup is
        // skipped and false is returned.
        const QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
        if (certificate.isNull() || key.isNull()) {
            return false;
        }
        sslSetup(certificate, key);
        return true;
    }

    bool SimHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
    {
        SimHttpRequest copy;
        // The method name is the enum key upper-cased, so Get becomes "GET" as
        // GatewaySimulator::soap compares it; a value with no key becomes "UNKNOWN".
        const char* method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
        copy.method = method ? QByteArray(method).toUpper() : QByteArray("UNKNOWN");
        copy.url = request.url();
        copy.headers = request.headers();
        copy.body = request.body();
        m_handler(copy, SimHttpResponder(socket));
        // Returning true marks every request as handled by the handler.
        return true;
    }

    void SimHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
    {
        SimHttpResponder(socket).respond(404, "text/plain", "not found");
    }

} // namespace venor
