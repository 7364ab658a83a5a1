#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

#include "Error.h"

#include <memory>

class QNetworkAccessManager;

namespace venor
{

    using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

    // What came back from one HTTP exchange that reached the server.
    struct HttpReply
    {
        int status = 0;
        QByteArray body;
        // NoError for a success status; otherwise the network layer's code for the HTTP error
        // (e.g. InternalServerError) and its text.
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorText;

        bool ok() const
        {
            return error == QNetworkReply::NoError;
        }
    };

    // Thrown when an exchange ends without an HTTP answer (connection refused, host not found,
    // connection dropped, time-out, a call refused because another one is waiting). It carries the
    // network layer's code so that callers which report per number can name the failure.
    class TransportError : public Error
    {
    public:
        TransportError(QNetworkReply::NetworkError code, const QString& message)
            : Error(message)
            , m_code(code)
        {
        }
        QNetworkReply::NetworkError code() const
        {
            return m_code;
        }

    private:
        QNetworkReply::NetworkError m_code;
    };

    // Sends one HTTP request at a time and waits for the answer in a local event loop, so the
    // caller sees a synchronous call while windows keep repainting. User input is held back while
    // a call waits (the operator cannot start a second action), and timers that fire meanwhile
    // cannot start a second exchange either: a call made while another one of the same thread is
    // waiting is refused with a TransportError at once, never queued. The periodic cycle asks
    // isBusy() first and simply skips its tick.
    //
    // Every call ends within the time-out (60 s unless set otherwise); a call that reaches it is
    // aborted and fails with a clear message, and so is one whose answer passes maxAnswerBytes().
    // No proxy is used.
    class HttpCaller
    {
    public:
        static constexpr int kDefaultTimeoutMs = 60000;
        // No answer of these services comes near this; a longer one fails the call.
        static constexpr qint64 kDefaultMaxAnswerBytes = 64 * 1024 * 1024;

        explicit HttpCaller(int timeoutMs = defaultTimeoutMs());
        ~HttpCaller();
        HttpCaller(const HttpCaller&) = delete;
        HttpCaller& operator=(const HttpCaller&) = delete;

        int timeoutMs() const
        {
            return m_timeoutMs;
        }
        void setTimeoutMs(int timeoutMs)
        {
            m_timeoutMs = timeoutMs;
        }

        // Posts body with the given headers. Returns the answer whatever its HTTP status; throws
        // TransportError when no HTTP answer arrived.
        HttpReply post(const QUrl& url, const QByteArray& body, const HttpHeaders& headers);
        HttpReply get(const QUrl& url);

        // True while a call of this thread waits for its answer.
        static bool isBusy();

        // The time-out of callers created from now on (the gateway configuration sets it).
        static int defaultTimeoutMs();
        static void setDefaultTimeoutMs(int timeoutMs);

        // text with every address's user:password@ and query left out: what an error may show.
        static QString withoutCredentials(QString text);

        // The longest answer read (all callers of the process); a longer one is cut off and fails.
        static qint64 maxAnswerBytes();
        static void setMaxAnswerBytes(qint64 bytes);

        // The operator's texts for the failures of this layer itself.
        static QString tooLongMessage(qint64 maxBytes);
        static QString busyMessage();
        static QString timeoutMessage(int timeoutMs);
        // The Persian first line of a failed exchange; the network layer's text follows it.
        static QString transportMessage(QNetworkReply::NetworkError code);
        static QString httpErrorMessage(int status);

    private:
        HttpReply run(QNetworkReply* reply);

        std::unique_ptr<QNetworkAccessManager> m_manager;
        int m_timeoutMs;
    };

} // namespace venor
