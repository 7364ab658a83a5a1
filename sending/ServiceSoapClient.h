#pragma once

#include "GatewayEndpoints.h"
#include "RecSMSType.h"
#include "SoapClient.h"

#include <QStringList>

namespace venor
{

    // The zerev gateway's ServiceSoap contract (SOAP 1.2). One method per operation, named and
    // ordered as the service's elements; in/out parameters are references that are sent with their
    // current values and replaced by the values the service returns. Every call is synchronous and
    // throws venor::Error on a transport failure, an HTTP error or a SOAP fault.
    class ServiceSoapClient : public SoapClient
    {
    public:
        static const QString kNamespace;

        // The nine in/out texts of GetUserInfo, in the service's order.
        struct UserInfo
        {
            QString InternetLineNumber;
            QString LastConnect;
            QString RegisterDate;
            QString AppChargeDate;
            QString Shared;
            QString FarsiSMSPrice;
            QString EnglishSMSPrice;
            QString SendedSMSCount;
            QString RecivedSMSCount;
        };

        explicit ServiceSoapClient(const QUrl& endpoint = GatewayEndpoints::current().serviceSoapEndpoint(),
                                   Mode mode = Mode::Endpoint);

        // 1 signed in, -4000 wrong user name or password, -5000 yearly charge ended.
        int UserLogIn(const QString& UserName, const QString& Password, QString& Description);
        int GetUserInfo(const QString& UserName, const QString& Password, UserInfo& info);
        int GetRemainingCredit(const QString& UserName, const QString& Password);
        // The message ids as the service returns them: id i belongs to number i of MobNum. A short or
        // empty list comes back as it is (the service's reason, if any, in Error); the caller decides.
        QStringList SendBulkSMS(const QString& UserName,
                                const QString& Password,
                                const QStringList& MobNum,
                                const QString& SMS,
                                QString& Error);
        // The status words as the service returns them, word i for id i; a short list as it comes.
        QStringList
        GetSMSStatus(const QString& UserName, const QString& Password, const QStringList& SMSIDs, QString& Error);
        RecSMSType GetFirstRec(const QString& UserName, const QString& Password);
        RecSMSType GetLastRec(const QString& UserName, const QString& Password);
        RecSMSType GetNextRecWithID(const QString& UserName, const QString& Password, const QString& SMSID);
        int GetRecSMSCount(const QString& UserName, const QString& Password);
        int ChargeTransfer(const QString& FromUserName,
                           const QString& FromPassword,
                           int FVer,
                           const QString& ToUserName,
                           const QString& ToPassword,
                           int TVer,
                           int TransferChargeValue,
                           double FarsiSMSPrice,
                           double EnglishSMSPrice);

    private:
        RecSMSType readRec(const QString& operation, const SoapRequest& request);
    };

} // namespace venor
