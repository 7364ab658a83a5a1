// The simulator's three SOAP services: routing by operation, the operations themselves and the
// service descriptions.
#include "GatewaySimulator.h"

#include "SimSoapMessage.h"

#include <QRegularExpression>

#include <cmath>

namespace venor
{

    namespace
    {
        // Joins a namespace and an operation into the action a client must send, adding a slash
        // only when the namespace lacks one: "urn:a" and "Send" give "urn:a/Send", and "urn:a/"
        // gives the same.
        QString actionFor(const QString& ns, const QString& operation)
        {
            if (ns.endsWith(QLatin1Char('/'))) {
                return ns + operation;
            }
            return ns + QLatin1Char('/') + operation;
        }

        // Trims the text and strips one pair of surrounding double quotes; a text of a single
        // quote character is left as it is.
        QString unquoted(QString text)
        {
            text = text.trimmed();
            if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
                text = text.mid(1, text.size() - 2);
            }
            return text;
        }

        // The action a request names: inside the content type (1.2) or in the SOAPAction header (1.1).
        QString sentAction(const SimHttpRequest& request, int version, bool* contentTypeFits)
        {
            const QString contentType = QString::fromUtf8(request.header("Content-Type"));
            // For SOAP 1.2 the action is a parameter of the content type, which must begin with
            // application/soap+xml; any other version is handled as 1.1, with text/xml and a
            // separate SOAPAction header.
            if (version == 12) {
                *contentTypeFits = contentType.startsWith(QLatin1String("application/soap+xml"));
                // The capture takes either a quoted value or everything up to the next semicolon;
                // a content type without an action parameter gives an empty action, which then
                // fails the action match.
                static const QRegularExpression action(QStringLiteral(";\\s*action=(\"[^\"]*\"|[^;]*)"));
                const auto match = action.match(contentType);
                return match.hasMatch() ? unquoted(match.captured(1)) : QString();
            }
            *contentTypeFits = contentType.startsWith(QLatin1String("text/xml"));
            // A missing SOAPAction header gives an empty action, which can never equal one built
            // by actionFor.
            return unquoted(QString::fromUtf8(request.header("SOAPAction")));
        }

        // Messages a text costs per number: 70 characters a part for Persian, 160 for Latin text,
        // a little less per part once it is split.
        int partsOf(const QString& text)
        {
            // One character above 0x7F is enough to charge the whole text at the non-Latin rates.
            bool latin = true;
            for (const QChar c : text) {
                if (c.unicode() > 0x7F) {
                    latin = false;
                    break;
                }
            }
            const int single = latin ? 160 : 70;
            const int multi = latin ? 153 : 67;
            const auto length = text.size();
            // Worked cases: 200 Latin characters exceed 160, so (200 + 152) / 153 gives 2 parts;
            // 100 non-Latin characters give (100 + 66) / 67 = 2; an empty text counts as 1 part.
            return length <= single ? 1 : int((length + multi - 1) / multi);
        }

        // Builds a leaf value with no children and the last flag cleared.
        SimSoapValue value(const QString& name, const QString& text)
        {
            return {name, text, {}, false};
        }

        SimSoapValue value(const QString& name, int number)
        {
            return {name, QString::number(number), {}, false};
        }
    } // namespace

    // Checks run in a fixed order and the first failure decides the reply. A GET with query "wsdl"
    // returns the description and any other non-POST gets 405. An envelope that fails to parse
    // gets 400, and a content type that does not fit the envelope's version gets 415. A wrong
    // action or operation namespace gets a SOAP fault with status 500. Only after all of these is
    // an injected fault consulted and the service handler run.
    GatewaySimulator::Answer GatewaySimulator::soap(Service service, const SimHttpRequest& request, SimFault* fault)
    {
        if (request.method == "GET" && request.url.query() == QLatin1String("wsdl")) {
            return description(service, request);
        }
        if (request.method != "POST") {
            return {405, "text/plain", "SOAP requests are posted"};
        }
        SimSoapRequest soapRequest;
        QString reason;
        if (!SimSoapRequest::parse(request.body, &soapRequest, &reason)) {
            return {400, "text/plain; charset=utf-8", reason.toUtf8()};
        }
        const int version = soapRequest.version;
        // Every SOAP-level failure is answered in the same envelope version the client used.
        auto faultAnswer = [version](const QString& text) {
            return Answer{500, SimSoapMessage::contentType(version), SimSoapMessage::fault(version, text)};
        };

        const QString ns = service == Service::Service ? kServiceNamespace
                           : service == Service::SmsV1 ? kSmsV1Namespace
                                                       : kProfileNamespace;
        bool contentTypeFits = false;
        // sentAction also decides whether the content type fits, so the 415 check has to come
        // after this call.
        const QString action = sentAction(request, version, &contentTypeFits);
        if (!contentTypeFits) {
            return {415, "text/plain", "the content type does not fit the SOAP version"};
        }
        // The comparison is exact and case-sensitive, so the client must send the namespace and
        // operation name joined by exactly one slash.
        if (action != actionFor(ns, soapRequest.operation)) {
            return faultAnswer(QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: ") + action
                               + QLatin1Char('.'));
        }
        if (soapRequest.operationNamespace != ns) {
            return faultAnswer(QStringLiteral("The operation's namespace is not ") + ns + QLatin1Char('.'));
        }

        // takeFault fills in the fault for this operation. The two kinds handled next replace the
        // reply outright; the others are passed on to the handlers.
        takeFault(soapRequest.operation, fault);
        if (fault->kind == SimFault::Kind::Http500) {
            return {500, "text/plain; charset=utf-8", fault->text.toUtf8()};
        }
        if (fault->kind == SimFault::Kind::SoapFault) {
            return faultAnswer(fault->text);
        }
        // FewerIds makes the send operations return one identifier fewer than they created.
        const bool fewerIds = fault->kind == SimFault::Kind::FewerIds;

        bool known = false;
        QList<SimSoapValue> values;
        switch (service) {
        case Service::Service:
            values = serviceSoap(soapRequest, *fault, &known);
            break;
        case Service::SmsV1:
            values = smsV1(soapRequest, fewerIds, &known);
            break;
        // Any service other than the two above is handled as the profile service.
        default:
            values = profile(soapRequest, &known);
            break;
        }
        // Each handler clears known for an operation it does not implement, and that becomes a
        // SOAP fault rather than an empty success.
        if (!known) {
            return faultAnswer(QStringLiteral("Unknown operation ") + soapRequest.operation + QLatin1Char('.'));
        }
        return {200,
                SimSoapMessage::contentType(version),
                SimSoapMessage::response(version, ns, soapRequest.operation, values)};
    }

    GatewaySimulator::Answer GatewaySimulator::description(Service service, const SimHttpRequest& request)
    {
        // An explicitly described base takes precedence over the server's own URL, so descriptions
        // can advertise an address other than the one being listened on.
        QUrl address = m_describedBase.isValid() ? m_describedBase : baseUrl();
        QString basePath = address.path();
        // Trailing slashes are removed so that a base path of "/sim/" becomes "/sim/service.asmx"
        // rather than "/sim//service.asmx".
        while (basePath.endsWith(QLatin1Char('/'))) {
            basePath.chop(1);
        }
        switch (service) {
        case Service::Service:
            address.setPath(basePath + QStringLiteral("/service.asmx"));
            // The ten operations listed here are the ones serviceSoap dispatches on.
            return {200,
                    "text/xml; charset=utf-8",
                    SimSoapMessage::description(kServiceNamespace,
                                                QStringLiteral("Service"),
                                                QStringLiteral("ServiceSoap"),
                                                {QStringLiteral("UserLogIn"),
                                                 QStringLiteral("GetUserInfo"),
                                                 QStringLiteral("GetRemainingCredit"),
                                                 QStringLiteral("SendBulkSMS"),
                                                 QStringLiteral("GetSMSStatus"),
                                                 QStringLiteral("GetFirstRec"),
                                                 QStringLiteral("GetLastRec"),
                                                 QStringLiteral("GetNextRecWithID"),
                                                 QStringLiteral("GetRecSMSCount"),
                                                 QStringLiteral("ChargeTransfer")},
                                                address.toString())};
        case Service::SmsV1:
            address.setPath(basePath + QStringLiteral("/v1/v1.asmx"));
            // Lists the two names smsV1 answers. The spelling "GeCredit" is what smsV1 compares,
            // and the action check is exact.
            return {200,
                    "text/xml; charset=utf-8",
                    SimSoapMessage::description(kSmsV1Namespace,
                                                QStringLiteral("SmsV1"),
                                                QStringLiteral("SmsV1Soap"),
                                                {QStringLiteral("SendMessage"), QStringLiteral("GeCredit")},
                                                address.toString())};
        default:
            address.setPath(basePath + QStringLiteral("/Api/ProfileService.asmx"));
            Q_UNUSED(request);
            return {200,
                    "text/xml; charset=utf-8",
                    SimSoapMessage::description(kProfileNamespace,
                                                QStringLiteral("ProfileService"),
                                                QStringLiteral("ProfileServiceSoap"),
                                                {QStringLiteral("GetCredit")},
                                                address.toString())};
        }
    }

    // Builds one record with ID, From, Date and Body children. With a message, all four come from
    // it. Without one, the ID is failedId, From is empty with its flag set, Date is the current
    // time and Body carries the error text.
    QList<SimSoapValue> GatewaySimulator::record(const QString& resultName,
                                                 const SimInboundMessage* message,
                                                 const QString& error,
                                                 int failedId)
    {
        // The service's failure form: ID 0 and the description in Body.
        SimSoapValue rec{resultName, {}, {}, false};
        const QDateTime date = message ? message->date : QDateTime::currentDateTime();
        const QString body = message ? message->body : error;
        rec.children = {
            value(QStringLiteral("ID"), message ? message->id : failedId),
            SimSoapValue{
                QStringLiteral("From"), message ? message->from : QString(), {}, !message || message->from.isEmpty()},
            value(QStringLiteral("Date"), date.toString(Qt::ISODate)),
            SimSoapValue{QStringLiteral("Body"), body, {}, body.isEmpty()},
        };
        return {rec};
    }

    // Answers the main service's ten operations. All but ChargeTransfer first run check on
    // UserName and Password, which gives 1 on success and a negative code otherwise. The codes
    // -4000 and -5000 are treated separately below. On success, a points to the account.
    QList<SimSoapValue> GatewaySimulator::serviceSoap(const SimSoapRequest& r, const SimFault& fault, bool* known)
    {
        const bool fewerIds = fault.kind == SimFault::Kind::FewerIds;
        *known = true;
        const QString op = r.operation;
        const QString result = op + QStringLiteral("Result");
        SimAccount* a = nullptr;
        // ChargeTransfer skips this check because it authenticates two accounts of its own.
        const int login = op == QLatin1String("ChargeTransfer")
                              ? 0
                              : check(r.text(QStringLiteral("UserName")), r.text(QStringLiteral("Password")), &a);

        if (op == QLatin1String("UserLogIn")) {
            // Only a successful login updates lastConnect, written as year/month/day hour:minute.
            if (login == 1) {
                a->lastConnect = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
            }
            const QString description = login == 1 ? QStringLiteral("ورود موفق")
                                        : login == -5000 ? QStringLiteral("شارژ سالیانه حساب پایان یافته است")
                                                         : QStringLiteral("نام کاربری یا رمز عبور اشتباه است");
            return {value(result, login), value(QStringLiteral("Description"), description)};
        }
        if (op == QLatin1String("GetUserInfo")) {
            // Details are withheld only for login -4000. For any other code, such as -5000, the
            // account is looked up by name, so its details still appear next to the failure code.
            SimAccount* info = login == -4000 ? nullptr : account(r.text(QStringLiteral("UserName")));
            auto fact = [info](const QString& text) { return info ? text : QString(); };
            return {
                value(result, login),
                value(QStringLiteral("InternetLineNumber"), fact(info ? info->lineNumber : QString())),
                value(QStringLiteral("LastConnect"), fact(info ? info->lastConnect : QString())),
                value(QStringLiteral("RegisterDate"), fact(info ? info->registerDate : QString())),
                value(QStringLiteral("AppChargeDate"), fact(info ? info->appChargeDate : QString())),
                value(QStringLiteral("Shared"), fact(info ? info->shared : QString())),
                value(QStringLiteral("FarsiSMSPrice"), fact(info ? info->farsiPrice : QString())),
                value(QStringLiteral("EnglishSMSPrice"), fact(info ? info->englishPrice : QString())),
                value(QStringLiteral("SendedSMSCount"), fact(info ? QString::number(info->sendedCount) : QString())),
                value(QStringLiteral("RecivedSMSCount"), fact(info ? QString::number(info->recivedCount) : QString())),
            };
        }
        if (op == QLatin1String("GetRemainingCredit")) {
            // On failure the login code takes the place of the credit; the credit itself is
            // truncated to an int.
            return {value(result, login == 1 ? int(a->credit) : login)};
        }
        if (op == QLatin1String("SendBulkSMS")) {
            const QStringList numbers = r.list(QStringLiteral("MobNum"));
            const QString text = r.text(QStringLiteral("SMS"));
            QString error;
            QStringList ids;
            // The call is logged before any check, so failed sends are recorded as well.
            m_sendCalls.append({op, numbers, {text}});
            qsizetype reachable = 0;
            for (const auto& number : numbers) {
                reachable += deliverable(number) ? 1 : 0;
            }
            // Only deliverable numbers are charged: with two numbers, one deliverable, and a
            // 200-character Latin text, the cost is kPartPrice × 2 × 1.
            const double cost = kPartPrice * double(partsOf(text)) * double(reachable);
            // The first failing condition sets the error, checked in order: login, then an empty
            // number list, then credit.
            if (login != 1) {
                error = login == -5000 ? QStringLiteral("شارژ سالیانه حساب پایان یافته است")
                                       : QStringLiteral("نام کاربری یا رمز عبور اشتباه است");
            } else if (numbers.isEmpty()) {
                error = QStringLiteral("شماره ای داده نشده است");
            } else if (a->credit < cost) {
                error = QStringLiteral("اعتبار کافی نیست");
            } else {
                a->credit -= cost;
                a->sendedCount += int(reachable);
                for (const auto& number : numbers) {
                    const QString id = nextMessageId();
                    // Every number gets an identifier, undeliverable ones included, stored with
                    // the third field set from !deliverable; sendedCount grows only by the
                    // deliverable count.
                    m_sent.insert(id, {number, nowMs(), !deliverable(number)});
                    ids.append(id);
                }
                // A failed send returns no identifiers at all, so FewerIds only trims successful
                // sends.
                if (fewerIds) {
                    ids.removeLast();
                }
            }
            return {SimSoapValue::items(result, QStringLiteral("string"), ids), value(QStringLiteral("Error"), error)};
        }
        if (op == QLatin1String("GetSMSStatus")) {
            QStringList statuses;
            QString error;
            // An injected ErrorCode fault takes precedence over the login result.
            if (fault.kind == SimFault::Kind::ErrorCode) {
                error = fault.text;
            } else if (login != 1) {
                error = QStringLiteral("نام کاربری یا رمز عبور اشتباه است");
            } else {
                // One status per requested identifier, in request order, taken from askStatus.
                for (const auto& id : r.list(QStringLiteral("SMSIDs"))) {
                    statuses.append(askStatus(id));
                }
                // The emptiness guard keeps removeLast from running on an empty list.
                if (fewerIds && !statuses.isEmpty()) {
                    statuses.removeLast();
                }
            }
            return {SimSoapValue::items(result, QStringLiteral("string"), statuses),
                    value(QStringLiteral("Error"), error)};
        }
        if (op == QLatin1String("GetFirstRec") || op == QLatin1String("GetLastRec")
            || op == QLatin1String("GetNextRecWithID")) {
            // Fault kinds are checked before the login, so they apply even with wrong credentials.
            if (fault.kind == SimFault::Kind::ErrorCode) {
                return record(result, nullptr, fault.text);
            }
            if (fault.kind == SimFault::Kind::NegativeId) {
                // NegativeId puts the fault's code in the record's ID.
                return record(result, nullptr, fault.text, fault.code);
            }
            if (login == -4000) {
                return record(result, nullptr, QStringLiteral("نام کاربری یا رمز عبور اشتباه است"));
            }
            // Received messages stay readable after the yearly charge has ended.
            if (!a) {
                a = account(r.text(QStringLiteral("UserName")));
            }
            // operator[] inserts an empty queue for a user who has none; that empty queue then
            // leads to the no-message record.
            const QList<SimInboundMessage>& queue = m_inbound[a->user];
            if (op == QLatin1String("GetNextRecWithID")) {
                bool ok = false;
                // An SMSID that is not a number produces the invalid-ID record rather than a
                // search from zero.
                const int after = r.text(QStringLiteral("SMSID")).trimmed().toInt(&ok);
                if (!ok) {
                    return record(result, nullptr, QStringLiteral("شناسه پیام معتبر نیست"));
                }
                for (const auto& message : queue) {
                    // Returns the first message, in queue order, whose ID is greater than after.
                    // With RepeatRecord equality also counts, so asking after ID 5 returns message
                    // 5 again while it is queued.
                    if (fault.kind == SimFault::Kind::RepeatRecord ? message.id >= after : message.id > after) {
                        return record(result, &message);
                    }
                }
                return record(result, nullptr, QStringLiteral("پیام بعدی وجود ندارد"));
            }
            if (queue.isEmpty()) {
                return record(result, nullptr, QStringLiteral("پیامی دریافت نشده است"));
            }
            // GetFirstRec reads the front of the queue and GetLastRec the back.
            return record(result, op == QLatin1String("GetFirstRec") ? &queue.first() : &queue.last());
        }
        if (op == QLatin1String("GetRecSMSCount")) {
            const QString user = r.text(QStringLiteral("UserName"));
            const QString password = r.text(QStringLiteral("Password"));
            if (fault.kind == SimFault::Kind::ErrorCode) {
                return {value(result, fault.code)};
            }
            // Codes are chosen in this order: empty user -1, empty password -2, either longer than
            // 100 characters -3, and login -4000 gives -4. Other login failures, such as -5000,
            // still get a count.
            const int code = user.isEmpty()                               ? -1
                             : password.isEmpty()                         ? -2
                             : user.size() > 100 || password.size() > 100 ? -3
                             : login == -4000                             ? -4
                                                                          : 0;
            if (code != 0) {
                return {value(result, code)};
            }
            // The count is looked up by the user name as sent; value() on an unknown name gives an
            // empty list, so the count is 0.
            return {value(result, int(m_inbound.value(user).size()))};
        }
        if (op == QLatin1String("ChargeTransfer")) {
            SimAccount* from = nullptr;
            SimAccount* to = nullptr;
            // Both accounts must pass check with 1, so an account that fails check with any code
            // can neither give nor receive.
            const bool fromOk =
                check(r.text(QStringLiteral("FromUserName")), r.text(QStringLiteral("FromPassword")), &from) == 1;
            const bool toOk =
                check(r.text(QStringLiteral("ToUserName")), r.text(QStringLiteral("ToPassword")), &to) == 1;
            bool valueOk = false;
            const int amount = r.text(QStringLiteral("TransferChargeValue")).toInt(&valueOk);
            // Every rejection gives the same code -1000. That covers a transfer to the same
            // account, an amount that is not a positive integer, and an amount above the sender's
            // credit.
            if (!fromOk || !toOk || from == to || !valueOk || amount <= 0 || from->credit < amount) {
                return {value(result, -1000)};
            }
            from->credit -= amount;
            to->credit += amount;
            return {value(result, 1)};
        }
        *known = false;
        return {};
    }

    // Answers the second service's two operations. Its field names (Username, PassWord,
    // MessageBodie) differ from the main service's and must match what clients send.
    QList<SimSoapValue> GatewaySimulator::smsV1(const SimSoapRequest& r, bool fewerIds, bool* known)
    {
        *known = true;
        const QString op = r.operation;
        const QString result = op + QStringLiteral("Result");
        SimAccount* a = nullptr;
        const int login = check(r.text(QStringLiteral("Username")), r.text(QStringLiteral("PassWord")), &a);
        if (op == QLatin1String("SendMessage")) {
            const QStringList numbers = r.list(QStringLiteral("RecipientNumbers"));
            // Unlike SendBulkSMS, the cost is parts times every number, with no part price and no
            // deliverability check: 3 numbers and a 2-part text cost 6.
            const double cost = double(partsOf(r.text(QStringLiteral("MessageBodie")))) * double(numbers.size());
            QStringList ids;
            m_sendCalls.append({op, numbers, {r.text(QStringLiteral("MessageBodie"))}});
            // Any failure returns an empty identifier list with no error text, so the caller sees
            // only the missing identifiers.
            if (login == 1 && !numbers.isEmpty() && a->credit >= cost) {
                a->credit -= cost;
                a->sendedCount += int(numbers.size());
                for (const auto& number : numbers) {
                    const QString id = nextMessageId();
                    m_sent.insert(id, {number, nowMs()});
                    ids.append(id);
                }
                if (fewerIds) {
                    ids.removeLast();
                }
            }
            return {SimSoapValue::items(result, QStringLiteral("long"), ids)};
        }
        if (op == QLatin1String("GeCredit")) {
            // Credit is printed with 17 significant digits so the double reads back exactly; a
            // failed login returns its code as text.
            return {value(result, login == 1 ? QString::number(a->credit, 'g', 17) : QString::number(login))};
        }
        *known = false;
        return {};
    }

    QList<SimSoapValue> GatewaySimulator::profile(const SimSoapRequest& r, bool* known)
    {
        *known = r.operation == QLatin1String("GetCredit");
        if (!*known) {
            return {};
        }
        const QString signature = r.text(QStringLiteral("signature"));
        // The signature is tried first as a password and then as a user name; if neither matches,
        // the reply is "-1".
        const SimAccount* a = accountByPassword(signature);
        if (!a) {
            a = account(signature);
        }
        return {
            value(QStringLiteral("GetCreditResult"), a ? QString::number(a->credit, 'g', 17) : QStringLiteral("-1"))};
    }

} // namespace venor
