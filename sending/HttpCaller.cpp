#include "HttpCaller.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace venor
{

    namespace
    {
        thread_local bool t_waiting = false;

        // The body of a POST, readable once. Qt's network layer sends a request again on its own when a
        // connection closes before the answer began, rewinding the body to do so; a body that cannot be
        // rewound turns that second sending into an error (ContentReSendError). A gateway request is
        // therefore sent at most once: a message is never sent, charged or transferred twice.
        class OneShotBody : public QIODevice
        {
        public:
            explicit OneShotBody(QByteArray data, QObject* parent)
                : QIODevice(parent)
                , m_data(std::move(data))
            {
                open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            }
            bool isSequential() const override
            {
                return true;
            }
            bool reset() override
            {
                return false;
            }
            bool seek(qint64) override
            {
                return false;
            }
            qint64 bytesAvailable() const override
            {
                return (m_data.size() - m_at) + QIODevice::bytesAvailable();
            }
            bool atEnd() const override
            {
                return m_at >= m_data.size();
            }

        protected:
            qint64 readData(char* out, qint64 max) override
            {
                const qint64 n = qMin(max, qint64(m_data.size()) - m_at);
                if (n <= 0) {
                    return m_at >= m_data.size() ? -1 : 0;
                }
                memcpy(out, m_data.constData() + m_at, size_t(n));
                m_at += n;
                return n;
            }
            qint64 writeData(const char*, qint64) override
            {
                return -1;
            }

        private:
            QByteArray m_data;
            qint64 m_at = 0;
        };
        int g_defaultTimeoutMs = HttpCaller::kDefaultTimeoutMs;
        qint64 g_maxAnswerBytes = HttpCaller::kDefaultMaxAnswerBytes;

        // Marks the thread as waiting for the life of one call.
        class WaitingFlag
        {
        public:
            WaitingFlag()
            {
                t_waiting = true;
            }
            ~WaitingFlag()
            {
                t_waiting = false;
            }
        };
    } // namespace

    HttpCaller::HttpCaller(int timeoutMs)
        : m_manager(std::make_unique<QNetworkAccessManager>())
        , m_timeoutMs(timeoutMs)
    {
        m_manager->setProxy(QNetworkProxy::NoProxy);
    }

    HttpCaller::~HttpCaller() = default;

    bool HttpCaller::isBusy()
    {
        return t_waiting;
    }

    int HttpCaller::defaultTimeoutMs()
    {
        return g_defaultTimeoutMs;
    }

    void HttpCaller::setDefaultTimeoutMs(int timeoutMs)
    {
        g_defaultTimeoutMs = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
    }

    QString HttpCaller::withoutCredentials(QString text)
    {
        // user:password@ after the scheme, and the whole query (a signature, a password) of any
        // address.
        static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/\\s@?#]*@"));
        static const QRegularExpression query(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^\\s?#]*)\\?[^\\s#]*"));
        text.replace(userInfo, QStringLiteral("\\1"));
        text.replace(query, QStringLiteral("\\1"));
        return text;
    }

    qint64 HttpCaller::maxAnswerBytes()
    {
        return g_maxAnswerBytes;
    }

    void HttpCaller::setMaxAnswerBytes(qint64 bytes)
    {
        g_maxAnswerBytes = bytes > 0 ? bytes : kDefaultMaxAnswerBytes;
    }

    QString HttpCaller::tooLongMessage(qint64 maxBytes)
    {
        return QStringLiteral(".پاسخ سرور درگاه پیامک از %1 مگابایت بیشتر شد و خوانده نشد")
            .arg(double(maxBytes) / (1024 * 1024), 0, 'g', 3);
    }

    QString HttpCaller::busyMessage()
    {
        return QStringLiteral(".درخواست قبلی به سرور هنوز در جریان است، لطفا پس از پایان آن دوباره تلاش کنید");
    }

    QString HttpCaller::timeoutMessage(int timeoutMs)
    {
        return QStringLiteral(".سرور پس از %1 ثانیه پاسخی نداد").arg((timeoutMs + 999) / 1000);
    }

    HttpReply HttpCaller::post(const QUrl& url, const QByteArray& body, const HttpHeaders& headers)
    {
        if (isBusy()) {
            throw TransportError(QNetworkReply::OperationCanceledError, busyMessage());
        }
        QNetworkRequest request(url);
        for (const auto& [name, value] : headers) {
            request.setRawHeader(name, value);
        }
        // Sent as it is, never buffered for a second sending; HTTP/1.1, where that rule holds.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        auto* upload = new OneShotBody(body, nullptr);
        QNetworkReply* reply = m_manager->post(request, upload);
        upload->setParent(reply);
        return run(reply);
    }

    HttpReply HttpCaller::get(const QUrl& url)
    {
        if (isBusy()) {
            throw TransportError(QNetworkReply::OperationCanceledError, busyMessage());
        }
        return run(m_manager->get(QNetworkRequest(url)));
    }

    HttpReply HttpCaller::run(QNetworkReply* reply)
    {
        std::unique_ptr<QNetworkReply> owner(reply);
        WaitingFlag waiting;
        bool timedOut = false;
        bool tooLong = false;
        const qint64 maxBytes = g_maxAnswerBytes;

        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&timedOut, reply] {
            timedOut = true;
            reply->abort();
        });
        // An answer that never ends (or is far longer than any answer of these services) is cut off
        // as soon as it passes the limit, before it fills the memory.
        QObject::connect(
            reply, &QNetworkReply::downloadProgress, &loop, [&tooLong, reply, maxBytes](qint64 received, qint64) {
                if (received > maxBytes && !tooLong) {
                    tooLong = true;
                    reply->abort();
                }
            });
        timer.start(m_timeoutMs);
        if (!reply->isFinished()) {
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        timer.stop();

        if (timedOut) {
            throw TransportError(QNetworkReply::TimeoutError, timeoutMessage(m_timeoutMs));
        }
        if (tooLong) {
            throw TransportError(QNetworkReply::UnknownContentError, tooLongMessage(maxBytes));
        }
        HttpReply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.error = reply->error();
        result.body = reply->readAll();
        if (result.error != QNetworkReply::NoError) {
            // The network layer's text names the whole URL, whose query may carry a password.
            QString technical = reply->errorString();
            const QUrl url = reply->url();
            const QString shown = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
            technical.replace(url.toString(), shown).replace(QString::fromUtf8(url.toEncoded()), shown);
            technical = withoutCredentials(technical);
            // Only an answer with a status line counts as the server's answer; a dropped or
            // refused connection is a transport failure.
            if (result.status == 0 || result.error < QNetworkReply::ContentAccessDenied) {
                result.errorText = transportMessage(result.error) + u'\n' + technical;
                throw TransportError(result.error, result.errorText);
            }
            result.errorText = httpErrorMessage(result.status) + u'\n' + technical;
        }
        return result;
    }

    QString HttpCaller::transportMessage(QNetworkReply::NetworkError code)
    {
        switch (code) {
        case QNetworkReply::ContentReSendError:
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral(
                ".سرور درگاه پیامک پیش از پاسخ، ارتباط را بست؛ درخواست دوباره فرستاده نشد تا پیامی دو بار ارسال نشود");
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral(".نشانی سرور درگاه پیامک پیدا نشد");
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral(".سرور درگاه پیامک اتصال را نپذیرفت");
        default:
            return QStringLiteral(".ارتباط با سرور درگاه پیامک برقرار نشد");
        }
    }

    QString HttpCaller::httpErrorMessage(int status)
    {
        return QStringLiteral(".سرور درگاه پیامک با خطای HTTP %1 پاسخ داد").arg(status);
    }

} // namespace venor
