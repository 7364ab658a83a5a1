#include "HttpCaller.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QTimer>

namespace venor {

namespace {
thread_local bool t_waiting = false;
int g_defaultTimeoutMs = HttpCaller::kDefaultTimeoutMs;

// Marks the thread as waiting for the life of one call.
class WaitingFlag
{
public:
    WaitingFlag() { t_waiting = true; }
    ~WaitingFlag() { t_waiting = false; }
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
    return run(m_manager->post(request, body));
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

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    timer.start(m_timeoutMs);
    if (!reply->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();

    if (timedOut) {
        throw TransportError(QNetworkReply::TimeoutError, timeoutMessage(m_timeoutMs));
    }
    HttpReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.body = reply->readAll();
    if (result.error != QNetworkReply::NoError) {
        result.errorText = reply->errorString();
        // Only an answer with a status line counts as the server's answer; a dropped or
        // refused connection is a transport failure.
        if (result.status == 0 || result.error < QNetworkReply::ContentAccessDenied) {
            throw TransportError(result.error, result.errorText);
        }
    }
    return result;
}

} // namespace venor
