/*
 * Simulates SMS gateways behind a local HTTP server. Every request enters handle(), which passes
 * paths under /sim/ to control() without logging them and logs every other request. It then routes
 * by path ending to the SOAP services or to the two form gateways, and deliver() applies any
 * delay, truncation or dropped connection from the fault taken. All handlers share the account
 * list, the per-user inbound queues, the sent-message map keyed by id, the single pending fault
 * and the send-call and request logs. statusOf() reads each message's send time against the
 * simulator clock. Accounts exist once the constructor has run, while requests arrive only after
 * start() or startTls().
 */
#include "GatewaySimulator.h"

#include "SimSoapMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

namespace venor
{

    const QString GatewaySimulator::kServiceNamespace = QStringLiteral("http://tempuri.org/");
    const QString GatewaySimulator::kSmsV1Namespace = QStringLiteral("http://payamresan.com/v1");
    const QString GatewaySimulator::kProfileNamespace = QStringLiteral("http://tempuri.org/");
    const QString GatewaySimulator::kAtlasSoftUser = QStringLiteral("4127");
    const QString GatewaySimulator::kAtlasSoftPassword = QStringLiteral("6917");
    // control() checks each word posted to /sim/status against this list, and every word
    // statusOf() can return is in it.
    const QStringList GatewaySimulator::kStatusWords = {
        QStringLiteral("Indeterminate"),
        QStringLiteral("SentToMobile"),
        QStringLiteral("FailedToMobile"),
        QStringLiteral("SentToComunicationCenter"),
        QStringLiteral("FailedToComunicationCenter"),
        QStringLiteral("Pending"),
    };

    namespace
    {
        // Reads an x-www-form-urlencoded text: "+" is a space, %XX a byte of UTF-8.
        QList<QPair<QString, QString>> decodeForm(const QByteArray& form)
        {
            QList<QPair<QString, QString>> fields;
            // Splitting an empty body would still yield one empty part, which would add a field
            // with an empty name; returning early keeps an empty body field-free.
            if (form.isEmpty()) {
                return fields;
            }
            for (const QByteArray& part : form.split('&')) {
                const qsizetype eq = part.indexOf('=');
                // '+' is replaced before percent-decoding, so an encoded plus survives: "a+b%2Bc"
                // decodes to "a b+c".
                auto decode = [](QByteArray bytes) {
                    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes.replace('+', ' ')));
                };
                // A part without '=' becomes a field with an empty value, so hasField() still
                // reports it as present.
                if (eq < 0) {
                    fields.append({decode(part), QString()});
                } else {
                    fields.append({decode(part.left(eq)), decode(part.mid(eq + 1))});
                }
            }
            return fields;
        }

        // Returns the first field of that name, so later duplicates are ignored; an absent field
        // gives a null string.
        QString field(const QList<QPair<QString, QString>>& fields, const QString& name)
        {
            for (const auto& [key, value] : fields) {
                if (key == name) {
                    return value;
                }
            }
            return {};
        }

        // Separate from field() because field() cannot tell an absent field from one sent with an
        // empty value.
        bool hasField(const QList<QPair<QString, QString>>& fields, const QString& name)
        {
            for (const auto& pair : fields) {
                if (pair.first == name) {
                    return true;
                }
            }
            return false;
        }
    } // namespace

    // Names are matched case-sensitively. An unknown name sets *ok to false and yields None, so ok
    // must not be null.
    SimFault::Kind SimFault::kindFromName(const QString& name, bool* ok)
    {
        static const QHash<QString, Kind> kinds{
            {QStringLiteral("none"), Kind::None},
            {QStringLiteral("http500"), Kind::Http500},
            {QStringLiteral("soapfault"), Kind::SoapFault},
            {QStringLiteral("delay"), Kind::Delay},
            {QStringLiteral("truncated"), Kind::TruncatedBody},
            {QStringLiteral("drop"), Kind::DropConnection},
            {QStringLiteral("fewerids"), Kind::FewerIds},
            {QStringLiteral("errorcode"), Kind::ErrorCode},
            {QStringLiteral("repeat"), Kind::RepeatRecord},
            {QStringLiteral("negativeid"), Kind::NegativeId},
        };
        *ok = kinds.contains(name);
        return kinds.value(name, Kind::None);
    }

    // Header names compare case-insensitively and the first match wins; an absent header gives an
    // empty array.
    QByteArray SimLoggedRequest::header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }

    GatewaySimulator::GatewaySimulator(QObject* parent)
        : QObject(parent)
    {
        // The clock starts before any send, so every sentAtMs and nowMs() is measured from
        // construction plus any advanceClock() offset.
        m_clock.start();
        SimAccount demo;
        demo.user = QStringLiteral("bwmhp_0000");
        demo.password = QStringLiteral("bwmhp_0000#");
        demo.credit = 100000;
        demo.lineNumber = QStringLiteral("30001234567");
        addAccount(demo);

        SimAccount shared;
        shared.user = QStringLiteral("shared_user");
        shared.password = QStringLiteral("shared_pass");
        shared.credit = 500;
        shared.lineNumber = QStringLiteral("1000");
        shared.shared = QStringLiteral("اشتراکی (خط 1000 میان چند مشترک)");
        addAccount(shared);

        // The one account that receives on a shared line.
        SimAccount exempt;
        exempt.user = QStringLiteral("dazovoviruz");
        exempt.password = QStringLiteral("dazovoviruz#");
        exempt.credit = 1000;
        exempt.lineNumber = QStringLiteral("1000");
        // The label is copied from the shared account so that both accounts report the same
        // shared-line text.
        exempt.shared = shared.shared;
        addAccount(exempt);

        // The supplier's own account, which sends charge requests an operator's account cannot; the
        // configuration written with --write-config names it.
        SimAccount supplier;
        supplier.user = QString::fromLatin1(kSupplierUser);
        supplier.password = QString::fromLatin1(kSupplierPassword);
        supplier.credit = 100000;
        supplier.lineNumber = QStringLiteral("30009990000");
        addAccount(supplier);

        // chargeEnded makes check() answer -5000 for this account even though its password is
        // right.
        SimAccount expired;
        expired.user = QStringLiteral("expired_user");
        expired.password = QStringLiteral("expired_pass");
        expired.credit = 20;
        expired.lineNumber = QStringLiteral("30007654321");
        expired.appChargeDate = QStringLiteral("1400/01/15");
        expired.chargeEnded = true;
        addAccount(expired);
    }

    GatewaySimulator::~GatewaySimulator() = default;

    quint16 GatewaySimulator::start(quint16 port)
    {
        // The handler captures this. The server is owned through m_server and dies with the
        // simulator, and calling start again replaces any earlier server.
        m_server = std::make_unique<SimHttpServer>(
            [this](const SimHttpRequest& request, SimHttpResponder responder) { handle(request, responder); });
        m_port = m_server->listenLocal(port);
        return m_port;
    }

    quint16 GatewaySimulator::startTls(quint16 port, const QByteArray& certificatePem, const QByteArray& keyPem)
    {
        m_server = std::make_unique<SimHttpServer>(
            [this](const SimHttpRequest& request, SimHttpResponder responder) { handle(request, responder); });
        // On a certificate or key failure the method returns 0 before listening, and m_tls stays
        // false.
        if (!m_server->useTls(certificatePem, keyPem)) {
            return 0;
        }
        // m_tls is set before listening so that baseUrl() reports https for this server.
        m_tls = true;
        m_port = m_server->listenLocal(port);
        return m_port;
    }

    QUrl GatewaySimulator::baseUrl() const
    {
        // The URL is built from m_port, which stays 0 until a start call succeeds.
        return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(m_port));
    }

    // An account with the same user replaces the existing one in place and keeps its position, so
    // user names stay unique in m_accounts.
    void GatewaySimulator::addAccount(const SimAccount& account)
    {
        if (SimAccount* existing = this->account(account.user)) {
            *existing = account;
        } else {
            m_accounts.append(account);
        }
    }

    // The pointer points into m_accounts and holds only while that list is unchanged.
    SimAccount* GatewaySimulator::account(const QString& user)
    {
        for (auto& a : m_accounts) {
            if (a.user == user) {
                return &a;
            }
        }
        return nullptr;
    }

    // The form gateways name the sending account by its password; the first account with that
    // password wins.
    SimAccount* GatewaySimulator::accountByPassword(const QString& password)
    {
        for (auto& a : m_accounts) {
            if (a.password == password) {
                return &a;
            }
        }
        return nullptr;
    }

    // An unknown user and a wrong password both give -4000. found is filled whenever the
    // credentials match, even when the charge has ended.
    int GatewaySimulator::check(const QString& user, const QString& password, SimAccount** found)
    {
        SimAccount* a = account(user);
        if (!a || a->password != password) {
            return -4000;
        }
        if (found) {
            *found = a;
        }
        return a->chargeEnded ? -5000 : 1;
    }

    int GatewaySimulator::injectInbound(const QString& user,
                                        const QString& from,
                                        const QString& body,
                                        const QDateTime& date)
    {
        // The id comes from the shared counter and the message is queued even for an unknown user;
        // only a known account's received count grows.
        const int id = m_nextInboundId++;
        m_inbound[user].append({id, from, date, body});
        if (SimAccount* a = account(user)) {
            ++a->recivedCount;
        }
        return id;
    }

    int GatewaySimulator::injectInboundBulk(const QString& user,
                                            int count,
                                            const QString& from,
                                            const QString& body,
                                            const QDateTime& date)
    {
        // Unlike injectInbound, an unknown user is refused here. The return of 0 cannot clash with
        // a real id because the counter starts at 1001 and only grows.
        SimAccount* a = account(user);
        if (!a || count < 1) {
            return 0;
        }
        QList<SimInboundMessage>& queue = m_inbound[user];
        queue.reserve(queue.size() + count);
        const int first = m_nextInboundId;
        for (int i = 0; i < count; ++i) {
            const int id = m_nextInboundId++;
            const QString n = QString::number(id);
            // Each from and body gets its own id appended: with from "0912" and ids 1001 and 1002
            // the senders are "09121001" and "09121002". An empty from or body stays null.
            queue.append({id, from.isEmpty() ? QString() : from + n, date, body.isEmpty() ? QString() : body + n});
        }
        a->recivedCount += count;
        return first;
    }

    bool GatewaySimulator::deliverable(const QString& number) const
    {
        // The length is checked before the digits, so "+98912..." fails on the '+' and a masked
        // "***" number fails as well. "0912345678" has 10 digits and is deliverable unless
        // blocked.
        if (number.size() < 10 || number.size() > 11 || m_blocked.contains(number)) {
            return false;
        }
        for (const QChar c : number) {
            if (c < u'0' || c > u'9') {
                return false;
            }
        }
        return true;
    }

    QString GatewaySimulator::nextMessageId()
    {
        // The sendSMS.ashx gateway takes its ids from this counter, which starts at 500000001; the
        // /sms1.aspx and /sms2.aspx forms use m_nextAtlasId.
        return QString::number(m_nextMessageId++);
    }

    QString GatewaySimulator::statusOf(const QString& id) const
    {
        // The id is trimmed so that an id sent with padding still finds its message; an unknown id
        // is Indeterminate.
        const auto it = m_sent.constFind(id.trimmed());
        if (it == m_sent.constEnd()) {
            return QStringLiteral("Indeterminate");
        }
        // The stage is the number of whole steps elapsed since the send. With a 5000 ms step, 7000
        // ms after the send gives stage 1. A step of 0 or less jumps straight to the final stage
        // 2.
        const qint64 stage = m_statusStepMs > 0 ? (nowMs() - it->sentAtMs) / m_statusStepMs : 2;
        // An undeliverable message shows Pending during stage 0 and FailedToMobile from then on,
        // whatever its last digit.
        if (it->undeliverable) {
            return stage <= 0 ? QStringLiteral("Pending") : QStringLiteral("FailedToMobile");
        }
        // Numbers ending in 0 never reach the centre, numbers ending in 1 never reach the phone.
        const bool failsAtCentre = it->number.endsWith(QLatin1Char('0'));
        const bool failsAtMobile = it->number.endsWith(QLatin1Char('1'));
        // For a number ending in 1, sent at 0 with a 5000 ms step, the answer is Pending at 3000
        // ms, SentToComunicationCenter at 6000 ms and FailedToMobile from 10000 ms. A number
        // ending in 0 moves from Pending to FailedToComunicationCenter and stays there.
        if (stage <= 0) {
            return QStringLiteral("Pending");
        }
        if (failsAtCentre) {
            return QStringLiteral("FailedToComunicationCenter");
        }
        if (stage == 1) {
            return QStringLiteral("SentToComunicationCenter");
        }
        return failsAtMobile ? QStringLiteral("FailedToMobile") : QStringLiteral("SentToMobile");
    }

    QString GatewaySimulator::askStatus(const QString& rawId)
    {
        // Every ask is counted under the trimmed id before the answer is chosen, including asks
        // about unknown ids.
        const QString id = rawId.trimmed();
        const int asked = m_statusAsks.value(id);
        m_statusAsks.insert(id, asked + 1);
        const auto schedule = m_schedules.constFind(id);
        if (schedule != m_schedules.constEnd() && !schedule->isEmpty()) {
            // The index is the number of earlier asks, clamped to the last word. With the schedule
            // [Pending, SentToMobile], asks 1, 2 and 3 answer Pending, SentToMobile and
            // SentToMobile. An empty schedule falls through to statusOf().
            return schedule->at(std::min<qsizetype>(asked, schedule->size() - 1));
        }
        return statusOf(id);
    }

    bool GatewaySimulator::takeFault(const QString& target, SimFault* fault)
    {
        // An empty target matches every request; otherwise the target must match exactly.
        if (m_fault.kind == SimFault::Kind::None || (!m_fault.target.isEmpty() && m_fault.target != target)) {
            return false;
        }
        // Only matching requests count down after, so requests for other targets do not use it up.
        if (m_fault.after > 0) {
            --m_fault.after;
            return false;
        }
        *fault = m_fault;
        if (m_fault.count > 0 && --m_fault.count == 0) {
            m_fault = {};
        }
        return true;
    }

    void GatewaySimulator::handle(const SimHttpRequest& request, SimHttpResponder responder)
    {
        const QString path = request.url.path();
        // Control requests are neither logged nor subject to faults.
        if (path.startsWith(QLatin1String("/sim/"))) {
            const Answer answer = control(request);
            responder.respond(answer.status, answer.contentType, answer.body);
            return;
        }
        // The request is logged before routing, so requests that end in 404 or fail authentication
        // are recorded too.
        m_log.append({request.method, request.target(), request.headers, request.body});

        Service service = Service::None;
        // Services are matched by path ending, so any prefix in front of "/service.asmx" reaches
        // the same service.
        if (path.endsWith(QLatin1String("/service.asmx"))) {
            service = Service::Service;
        } else if (path.endsWith(QLatin1String("/v1/v1.asmx"))) {
            service = Service::SmsV1;
        } else if (path.endsWith(QLatin1String("/Api/ProfileService.asmx"))) {
            service = Service::Profile;
        }

        SimFault fault;
        Answer answer;
        if (service != Service::None) {
            answer = soap(service, request, &fault);
        } else {
            const bool sms1 = path.endsWith(QLatin1String("/sms1.aspx"));
            const bool sms2 = path.endsWith(QLatin1String("/sms2.aspx"));
            const bool isParsGreen = path.endsWith(QLatin1String("/UrlService/sendSMS.ashx"));
            // This name is what a fault's target must equal for the form gateways. For an unknown
            // path it defaults to the sendSMS.ashx name, but the guard below then never takes a
            // fault.
            const QString target = sms1   ? QStringLiteral("/sms1.aspx")
                                   : sms2 ? QStringLiteral("/sms2.aspx")
                                          : QStringLiteral("/UrlService/sendSMS.ashx");
            // A taken fault of another kind is still used up and passed to deliver(). Delay,
            // truncation and dropping then apply, while the kinds that only alter SOAP answers
            // change nothing here.
            if ((sms1 || sms2 || isParsGreen) && takeFault(target, &fault)
                && (fault.kind == SimFault::Kind::Http500 || fault.kind == SimFault::Kind::SoapFault)) {
                answer = {500, "text/plain; charset=utf-8", fault.text.toUtf8()};
            } else if (sms1 || sms2) {
                answer = atlasSoft(request, sms2);
            } else if (isParsGreen) {
                answer = parsGreen(request);
            } else {
                answer = {404, "text/plain", "not found"};
            }
        }
        // When no fault was taken, the fault is the default None, so deliver() answers normally.
        deliver(answer, fault, responder);
    }

    void GatewaySimulator::deliver(const Answer& answer, const SimFault& fault, SimHttpResponder responder)
    {
        switch (fault.kind) {
        case SimFault::Kind::Delay:
            // The answer and responder are captured by value. Because the timer's context is this
            // simulator, the reply is never sent if the simulator is destroyed first.
            QTimer::singleShot(fault.delayMs, this, [answer, responder]() mutable {
                responder.respond(answer.status, answer.contentType, answer.body);
            });
            return;
        case SimFault::Kind::TruncatedBody:
            // The body is cut to half its size, rounded down, so 101 bytes become 50, and it is
            // sent as a complete shorter answer.
            responder.respond(answer.status, answer.contentType, answer.body.left(answer.body.size() / 2));
            return;
        case SimFault::Kind::DropConnection:
            // The full length is announced but only the first half of the body is sent before the
            // connection closes.
            responder.respondAndDrop(answer.status, answer.contentType, answer.body, answer.body.size() / 2);
            return;
        default:
            responder.respond(answer.status, answer.contentType, answer.body);
        }
    }

    // Every outcome is a 200 HTML page. Errors come as text in the lblError span, and success
    // comes as the id in the txtName input's value.
    GatewaySimulator::Answer GatewaySimulator::atlasSoft(const SimHttpRequest& request, bool dated)
    {
        const auto form = decodeForm(request.body);
        auto page = [](const QString& inner) {
            return Answer{200,
                          "text/html; charset=utf-8",
                          (QStringLiteral("<html><head><title>ارسال پیامک</title></head><body><form method=\"post\">")
                           + inner + QStringLiteral("</form></body></html>"))
                              .toUtf8()};
        };
        // The login is the fixed pair; the sending account is then found separately by the
        // password in the from field.
        if (field(form, QStringLiteral("username")) != kAtlasSoftUser
            || field(form, QStringLiteral("password")) != kAtlasSoftPassword) {
            return page(QStringLiteral("<span id=\"lblError\">Login failed</span>"));
        }
        SimAccount* a = accountByPassword(field(form, QStringLiteral("from")));
        if (!a) {
            return page(QStringLiteral("<span id=\"lblError\">Unknown sender</span>"));
        }
        // /sms2.aspx requires a date shaped YYYY-MM-DD (the shape only, not a real calendar
        // check). /sms1.aspx refuses any date field, even an empty one.
        if (dated) {
            static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
            if (!date.match(field(form, QStringLiteral("date"))).hasMatch()) {
                return page(QStringLiteral("<span id=\"lblError\">Bad date</span>"));
            }
        } else if (hasField(form, QStringLiteral("date"))) {
            return page(QStringLiteral("<span id=\"lblError\">Immediate sends take no date</span>"));
        }
        const QString to = field(form, QStringLiteral("to"));
        // The call is recorded before the blocked and credit checks, so refused sends still appear
        // in /sim/sends.
        m_sendCalls.append({dated ? QStringLiteral("/sms2.aspx") : QStringLiteral("/sms1.aspx"),
                            {to},
                            {field(form, QStringLiteral("message"))}});
        // A blocked number gets an error page here, whereas an otherwise unreachable number still
        // gets an id.
        if (m_blocked.contains(to)) {
            return page(QStringLiteral("<span id=\"lblError\">Destination blocked</span>"));
        }
        const bool reachable = deliverable(to);
        // Credit is required and taken only for a reachable number. An unreachable one gets an id
        // without charge, and its status becomes FailedToMobile.
        if (reachable && a->credit < 1) {
            return page(QStringLiteral("<span id=\"lblError\">No credit</span>"));
        }
        if (reachable) {
            a->credit -= 1;
            ++a->sendedCount;
        }
        const QString id = QString::number(m_nextAtlasId++);
        m_sent.insert(id, {to, nowMs(), !reachable});
        return page(QStringLiteral("<label for=\"txtName\">شناسه</label><input name=\"txtName\" type=\"text\" value=\"")
                    + id + QStringLiteral("\" id=\"txtName\" />"));
    }

    // The signature query item is looked up as a password, and the from item must equal that
    // account's user name; the text itself comes from the form body.
    GatewaySimulator::Answer GatewaySimulator::parsGreen(const SimHttpRequest& request)
    {
        auto text = [](const QString& t) { return Answer{200, "text/plain; charset=utf-8", t.toUtf8()}; };
        const QUrlQuery query(request.url);
        const QString to = query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded);
        SimAccount* a = accountByPassword(query.queryItemValue(QStringLiteral("signature"), QUrl::FullyDecoded));
        if (!a || a->user != query.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded)) {
            return text(QStringLiteral("Invalid_Signature"));
        }
        const auto form = decodeForm(request.body);
        // A text field that is present but empty passes; only an absent field is refused.
        if (!hasField(form, QStringLiteral("text"))) {
            return text(QStringLiteral("Invalid_Text"));
        }
        m_sendCalls.append({QStringLiteral("/UrlService/sendSMS.ashx"), {to}, {field(form, QStringLiteral("text"))}});
        // Credit is checked before the blocked list and for every number. With no credit, even a
        // blocked or unreachable number answers User_NoCredit.
        if (a->credit < 1) {
            return text(QStringLiteral("User_NoCredit"));
        }
        if (m_blocked.contains(to)) {
            return text(QStringLiteral("NotSend"));
        }
        const bool reachable = deliverable(to);
        if (reachable) {
            a->credit -= 1;
            ++a->sendedCount;
        }
        // A blocked number never reaches this point. An unreachable one gets an id but is not
        // charged, and statusOf() ends it in FailedToMobile.
        const QString id = nextMessageId();
        m_sent.insert(id, {to, nowMs(), !reachable});
        return text(id);
    }

    // Each control is matched on its exact path together with the method; any other pair answers
    // 404.
    GatewaySimulator::Answer GatewaySimulator::control(const SimHttpRequest& request)
    {
        const QString path = request.url.path();
        const auto form = decodeForm(request.body);
        auto plain = [](int status, const QByteArray& body) {
            return Answer{status, "text/plain; charset=utf-8", body};
        };

        if (path == QLatin1String("/sim/inbound") && request.method == "POST") {
            const QString user = field(form, QStringLiteral("user"));
            if (!account(user)) {
                return plain(404, "unknown user");
            }
            // Without a date field the message is dated now; a date that is present but does not
            // parse as ISO 8601 is refused with 400.
            QDateTime date = QDateTime::currentDateTime();
            if (hasField(form, QStringLiteral("date"))) {
                date = QDateTime::fromString(field(form, QStringLiteral("date")), Qt::ISODateWithMs);
                if (!date.isValid()) {
                    return plain(400, "date must be ISO 8601");
                }
            }
            const int id =
                injectInbound(user, field(form, QStringLiteral("from")), field(form, QStringLiteral("body")), date);
            return plain(200, QByteArray::number(id));
        }
        if (path == QLatin1String("/sim/inbound/bulk") && request.method == "POST") {
            bool ok = false;
            const int count = field(form, QStringLiteral("count")).toInt(&ok);
            // The count must parse and lie between 1 and 1000000. With count 3 and first id 1001
            // the answer is "1001 1003".
            if (!ok || count < 1 || count > 1000000) {
                return plain(400, "count must be 1 to 1000000");
            }
            const int first = injectInboundBulk(field(form, QStringLiteral("user")),
                                                count,
                                                field(form, QStringLiteral("from")),
                                                field(form, QStringLiteral("body")));
            if (first == 0) {
                return plain(404, "unknown user");
            }
            return plain(200, QByteArray::number(first) + ' ' + QByteArray::number(first + count - 1));
        }
        if (path == QLatin1String("/sim/fault") && request.method == "POST") {
            bool ok = false;
            SimFault fault;
            // Absent fields keep the SimFault defaults (count 1, code -5, the default text), while
            // a missing delay or after reads as 0. Posting replaces any pending fault whole.
            fault.kind = SimFault::kindFromName(field(form, QStringLiteral("kind")), &ok);
            if (!ok) {
                return plain(400, "unknown fault kind");
            }
            fault.target = field(form, QStringLiteral("target"));
            if (hasField(form, QStringLiteral("count"))) {
                fault.count = field(form, QStringLiteral("count")).toInt();
            }
            fault.delayMs = field(form, QStringLiteral("delay")).toInt();
            if (hasField(form, QStringLiteral("code"))) {
                fault.code = field(form, QStringLiteral("code")).toInt();
            }
            fault.after = field(form, QStringLiteral("after")).toInt();
            if (hasField(form, QStringLiteral("text"))) {
                fault.text = field(form, QStringLiteral("text"));
            }
            m_fault = fault;
            return plain(200, "OK");
        }
        if (path == QLatin1String("/sim/status") && request.method == "POST") {
            const QString id = field(form, QStringLiteral("id")).trimmed();
            if (id.isEmpty()) {
                return plain(400, "id is missing");
            }
            // Empty pieces are skipped and each word is trimmed. Posting no words stores an empty
            // schedule, which askStatus() ignores in favour of statusOf().
            QStringList words = field(form, QStringLiteral("words")).split(u',', Qt::SkipEmptyParts);
            for (QString& word : words) {
                word = word.trimmed();
                if (!kStatusWords.contains(word)) {
                    return plain(400, "unknown status word " + word.toUtf8());
                }
            }
            setStatusSchedule(id, words);
            return plain(200, "OK");
        }
        if (path == QLatin1String("/sim/status") && request.method == "GET") {
            // The id is used as given, untrimmed, and an id never asked about answers 0.
            return plain(200,
                         QByteArray::number(statusAsks(QUrlQuery(request.url).queryItemValue(QStringLiteral("id")))));
        }
        if (path == QLatin1String("/sim/log") && request.method == "GET") {
            QJsonArray entries;
            for (const auto& logged : m_log) {
                QJsonArray headers;
                for (const auto& [key, value] : logged.headers) {
                    // Headers are written as name and value pairs in an array, which keeps their
                    // order and any duplicates.
                    headers.append(QJsonArray{QString::fromUtf8(key), QString::fromUtf8(value)});
                }
                entries.append(QJsonObject{{QStringLiteral("method"), QString::fromUtf8(logged.method)},
                                           {QStringLiteral("target"), QString::fromUtf8(logged.target)},
                                           {QStringLiteral("headers"), headers},
                                           {QStringLiteral("body"), QString::fromUtf8(logged.body)}});
            }
            return {200, "application/json", QJsonDocument(entries).toJson()};
        }
        if (path == QLatin1String("/sim/log/clear") && request.method == "POST") {
            m_log.clear();
            return plain(200, "OK");
        }
        if (path == QLatin1String("/sim/accounts") && request.method == "GET") {
            QJsonArray list;
            for (const auto& a : m_accounts) {
                // inbound is the number of messages queued for the user, not the account's
                // received counter.
                list.append(QJsonObject{{QStringLiteral("user"), a.user},
                                        {QStringLiteral("credit"), a.credit},
                                        {QStringLiteral("line"), a.lineNumber},
                                        {QStringLiteral("shared"), a.shared},
                                        {QStringLiteral("inbound"), m_inbound.value(a.user).size()}});
            }
            return {200, "application/json", QJsonDocument(list).toJson()};
        }
        if (path == QLatin1String("/sim/credit") && request.method == "POST") {
            SimAccount* a = account(field(form, QStringLiteral("user")));
            bool ok = false;
            // Any number that parses is accepted, including a negative one; a missing user or an
            // unparsable credit gives 400.
            const double credit = field(form, QStringLiteral("credit")).toDouble(&ok);
            if (!a || !ok) {
                return plain(400, "user and credit are needed");
            }
            a->credit = credit;
            return plain(200, "OK");
        }
        if (path == QLatin1String("/sim/block") && request.method == "POST") {
            const QString number = field(form, QStringLiteral("number"));
            if (number.isEmpty()) {
                return plain(400, "number is needed");
            }
            blockNumber(number);
            return plain(200, "OK");
        }
        if (path == QLatin1String("/sim/sends") && request.method == "GET") {
            QJsonArray calls;
            for (const auto& call : m_sendCalls) {
                // Only the operation and the count of numbers are reported; the numbers and texts
                // stay available in-process through sendCalls().
                calls.append(QJsonObject{{QStringLiteral("operation"), call.operation},
                                         {QStringLiteral("numbers"), int(call.numbers.size())}});
            }
            return {200, "application/json", QJsonDocument(calls).toJson()};
        }
        if (path == QLatin1String("/sim/sends/clear") && request.method == "POST") {
            m_sendCalls.clear();
            return plain(200, "OK");
        }
        return plain(404, "unknown control");
    }

} // namespace venor
