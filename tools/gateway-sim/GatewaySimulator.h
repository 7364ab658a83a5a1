#pragma once

#include "SimHttpServer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace venor
{

    struct SimSoapRequest;
    struct SimSoapValue;

    // One gateway account as the simulated services see it.
    struct SimAccount
    {
        QString user;
        QString password;
        double credit = 0; // messages
        QString lineNumber;
        QString shared = QStringLiteral("اختصاصی");
        QString lastConnect;
        QString registerDate = QStringLiteral("1401/01/15");
        QString appChargeDate = QStringLiteral("1404/01/15");
        QString farsiPrice = QStringLiteral("125");
        QString englishPrice = QStringLiteral("290");
        int sendedCount = 0;
        int recivedCount = 0;
        bool chargeEnded = false; // UserLogIn answers -5000
    };

    // A message that reached the account's line.
    struct SimInboundMessage
    {
        int id = 0;
        QString from; // empty: the answer leaves the element out
        QDateTime date;
        QString body; // empty: the answer leaves the element out
    };

    // A deliberate misbehaviour for the next matching requests.
    struct SimFault
    {
        enum class Kind
        {
            None,
            Http500, // HTTP 500 with a plain-text body
            SoapFault, // HTTP 500 with a SOAP fault carrying text (form gateways: like Http500)
            Delay, // the normal answer, delayMs later
            TruncatedBody, // half the normal body, with an honest length
            DropConnection, // announces the whole body, sends half and closes the connection
            FewerIds, // SendBulkSMS, GetSMSStatus, SendMessage: the last item left out
            ErrorCode, // GetRecSMSCount answers code; GetFirstRec, GetLastRec, GetNextRecWithID
                       // answer ID 0 with text as Body (the service's own error form)
            RepeatRecord, // GetNextRecWithID answers the message asked about instead of the next one
            NegativeId, // GetFirstRec, GetLastRec, GetNextRecWithID answer ID code (an expired
                        // account's -5000) with text as Body
        };

        Kind kind = Kind::None;
        QString target; // a SOAP operation or a form path such as "/sms1.aspx"; empty: every request
        int count = 1; // how many requests it hits; 0 or less: until cleared
        int delayMs = 0; // Delay
        int code = -5; // ErrorCode, NegativeId
        QString text = QStringLiteral("Server was unable to process request.");
        int after = 0; // matching requests answered normally before it starts

        static Kind kindFromName(const QString& name, bool* ok);
    };

    // One send request as the gateway read it: the operation ("SendBulkSMS", "SendMessage",
    // "/sms1.aspx", "/sms2.aspx", "/UrlService/sendSMS.ashx"), its numbers and texts.
    struct SimSendCall
    {
        QString operation;
        QStringList numbers;
        QStringList texts;
    };

    // Every request the simulator received (control requests under /sim/ excepted).
    struct SimLoggedRequest
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const;
    };

    // Our stand-in for the SMS gateways: the ServiceSoap, SmsV1Soap and ProfileServiceSoap services
    // (SOAP 1.1 and 1.2, with ?wsdl) and the AtlasSoft and ParsGreen form gateways, on 127.0.0.1
    // only. Tests drive it in-process; the same controls exist over HTTP under /sim/:
    //   POST /sim/inbound     form user, from, body, date (ISO 8601, with its zone: "+03:30", "Z"; absent:
    //                         now): queues a received message, answers its id
    //   POST /sim/inbound/bulk form user, count, from, body: queues count messages (from and body
    //                         get the message's number appended), answers "first last"
    //   POST /sim/fault       form kind (none|http500|soapfault|delay|truncated|drop|fewerids|
    //                         errorcode|repeat|negativeid), target, count, after, delay, text, code;
    //                         errorcode on GetSMSStatus: an empty result with text as Error
    //   GET  /sim/log         the request log as JSON; POST /sim/log/clear empties it
    //   GET  /sim/accounts    accounts and credit as JSON
    //   POST /sim/credit      form user, credit: sets an account's credit
    //   POST /sim/block       form number: the number is blocked (as a destination that refuses SMS)
    //   GET  /sim/sends       the send calls as JSON: operation and count of numbers of each;
    //                         POST /sim/sends/clear empties them
    //   POST /sim/status      form id, words (comma-separated status words): the id's schedule of
    //                         answers, one word per GetSMSStatus that asks about it, the last kept
    //   GET  /sim/status?id=  how many times GetSMSStatus asked about the id
    //
    // Credit. ServiceSoap's credit is money: SendBulkSMS charges kPartPrice per part of the text for
    // every number it can deliver, so GetRemainingCredit / 16.9 (the messages-left figure of the
    // status bar) falls by one per message. Numbers it cannot deliver (empty, masked with "***", not
    // 10 or 11 digits, blocked) are not charged; their ids report FailedToMobile. The other gateways
    // count credit in messages.
    class GatewaySimulator : public QObject
    {
        Q_OBJECT

    public:
        // Service namespaces, as their descriptions declare them.
        static const QString kServiceNamespace;
        static const QString kSmsV1Namespace;
        static const QString kProfileNamespace;
        // The fixed AtlasSoft form login.
        static const QString kAtlasSoftUser;
        static const QString kAtlasSoftPassword;
        // Status words of GetSMSStatus.
        static const QStringList kStatusWords;

        explicit GatewaySimulator(QObject* parent = nullptr);
        ~GatewaySimulator() override;

        // Starts listening on 127.0.0.1; port 0 picks a free one. Returns the port; 0 on failure.
        quint16 start(quint16 port = 0);
        // The same over TLS with the given certificate and key (PEM); baseUrl() is then https.
        quint16 startTls(quint16 port, const QByteArray& certificatePem, const QByteArray& keyPem);
        quint16 port() const
        {
            return m_port;
        }
        QUrl baseUrl() const;

        // Accounts. A demo account exists from the start: bwmhp_0000 / bwmhp_0000#, 100000
        // messages, plus "shared_user"/"shared_pass" on a shared line, "dazovoviruz"/"dazovoviruz#" on
        // a shared line too (the one account that may receive there) and "expired_user"/"expired_pass"
        // whose yearly charge has ended, and the supplier's account kSupplierUser / kSupplierPassword,
        // which the [Supplier] section written by the program's --write-config names.
        //
        // Received messages: a failed GetFirstRec, GetLastRec or GetNextRecWithID answers ID 0 with
        // the error's description in Body (also when there is no such message); GetRecSMSCount
        // answers -1 empty user name, -2 empty password, -3 a parameter over 100 characters, -4 wrong
        // user name or password, -5 system error (only through the errorcode fault).
        static constexpr const char* kSupplierUser = "venor_supplier";
        static constexpr const char* kSupplierPassword = "supplier#sim";
        static constexpr const char* kSupplierSupportNumber = "09120009990";
        void addAccount(const SimAccount& account);
        SimAccount* account(const QString& user);
        QList<SimAccount> accounts() const
        {
            return m_accounts;
        }

        // Queues a received message for user's line; returns its id (ids only grow).
        int injectInbound(const QString& user,
                          const QString& from,
                          const QString& body,
                          const QDateTime& date = QDateTime::currentDateTime());
        // Queues count messages at once (from and body followed by each message's number); returns
        // the first id, or 0 for an unknown user or a count below 1.
        int injectInboundBulk(const QString& user,
                              int count,
                              const QString& from,
                              const QString& body,
                              const QDateTime& date = QDateTime::currentDateTime());
        // Price of one part of a message, in ServiceSoap's credit.
        static constexpr double kPartPrice = 16.9;

        // A blocked destination: ParsGreen answers "NotSend", AtlasSoft an error page, ServiceSoap an
        // id that ends in FailedToMobile; none of them charges.
        void blockNumber(const QString& number)
        {
            m_blocked.insert(number);
        }
        // True for a number a message can reach: 10 or 11 digits, not blocked.
        bool deliverable(const QString& number) const;

        // The send calls received, in order.
        QList<SimSendCall> sendCalls() const
        {
            return m_sendCalls;
        }
        void clearSendCalls()
        {
            m_sendCalls.clear();
        }

        void setFault(const SimFault& fault)
        {
            m_fault = fault;
        }
        void clearFault()
        {
            m_fault = {};
        }

        // Delivery statuses move one step every statusStepMs of the simulator's clock.
        void setStatusStepMs(int ms)
        {
            m_statusStepMs = ms;
        }
        // Moves the simulator's clock forward without waiting.
        void advanceClock(qint64 ms)
        {
            m_clockOffsetMs += ms;
        }
        // A fixed course for one id, whatever the clock: the first ask answers words[0], the second
        // words[1] and so on; once past the end, the last word. Works for any id, sent or not.
        void setStatusSchedule(const QString& id, const QStringList& words)
        {
            m_schedules.insert(id, words);
        }
        // How many times GetSMSStatus asked about the id (ids of every request counted).
        int statusAsks(const QString& id) const
        {
            return m_statusAsks.value(id);
        }
        void clearStatusAsks()
        {
            m_statusAsks.clear();
        }

        // Descriptions name this base instead of the simulator itself (to prove a client follows them).
        void setDescribedBase(const QUrl& base)
        {
            m_describedBase = base;
        }

        QList<SimLoggedRequest> requests() const
        {
            return m_log;
        }
        void clearRequests()
        {
            m_log.clear();
        }

    private:
        struct Answer
        {
            int status = 200;
            QByteArray contentType = "text/plain; charset=utf-8";
            QByteArray body;
        };
        struct SentMessage
        {
            QString number;
            qint64 sentAtMs = 0;
            bool undeliverable = false;
        };
        enum class Service
        {
            None,
            Service,
            SmsV1,
            Profile
        };

        void handle(const SimHttpRequest& request, SimHttpResponder responder);
        void deliver(const Answer& answer, const SimFault& fault, SimHttpResponder responder);
        Answer control(const SimHttpRequest& request);
        // Takes the fault meant for the operation and applies what belongs to SOAP (faults, fewer ids).
        Answer soap(Service service, const SimHttpRequest& request, SimFault* fault);
        Answer description(Service service, const SimHttpRequest& request);
        Answer atlasSoft(const SimHttpRequest& request, bool dated);
        Answer parsGreen(const SimHttpRequest& request);

        QList<SimSoapValue> serviceSoap(const SimSoapRequest& request, const SimFault& fault, bool* known);
        QList<SimSoapValue> smsV1(const SimSoapRequest& request, bool fewerIds, bool* known);
        QList<SimSoapValue> profile(const SimSoapRequest& request, bool* known);
        QList<SimSoapValue> record(const QString& resultName,
                                   const SimInboundMessage* message,
                                   const QString& error = QString(),
                                   int failedId = 0);

        // 1 valid, -4000 unknown user or wrong password, -5000 charge ended.
        int check(const QString& user, const QString& password, SimAccount** found = nullptr);
        SimAccount* accountByPassword(const QString& password);
        QString nextMessageId();
        qint64 nowMs() const
        {
            return m_clock.elapsed() + m_clockOffsetMs;
        }
        QString statusOf(const QString& id) const;
        // The answer to one ask about id: its schedule's next word, or statusOf.
        QString askStatus(const QString& id);
        bool takeFault(const QString& target, SimFault* fault);

        std::unique_ptr<SimHttpServer> m_server;
        quint16 m_port = 0;
        bool m_tls = false;
        QList<SimAccount> m_accounts;
        QHash<QString, QList<SimInboundMessage>> m_inbound; // by user
        int m_nextInboundId = 1001;
        qint64 m_nextMessageId = 500000001;
        int m_nextAtlasId = 100001;
        QHash<QString, SentMessage> m_sent; // by message id
        QSet<QString> m_blocked;
        QList<SimSendCall> m_sendCalls;
        SimFault m_fault;
        QElapsedTimer m_clock;
        qint64 m_clockOffsetMs = 0;
        int m_statusStepMs = 5000;
        QHash<QString, QStringList> m_schedules; // by id
        QHash<QString, int> m_statusAsks; // by id
        QUrl m_describedBase;
        QList<SimLoggedRequest> m_log;
    };

} // namespace venor
