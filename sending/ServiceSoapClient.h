#pragma once

#include "GatewayEndpoints.h"
#include "RecSMSType.h"
#include "SoapClient.h"

#include <QStringList>

namespace venor {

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
    // One message id per number of MobNum, at the same position. An answer that does not hold
    // exactly one id per number cannot be matched to the numbers and fails with the service's
    // Error text (or, without one, a text saying so) instead of being half used.
    QStringList SendBulkSMS(const QString& UserName, const QString& Password, const QStringList& MobNum,
                            const QString& SMS, QString& Error);
    // One status word per id, with the same guarantee as SendBulkSMS.
    QStringList GetSMSStatus(const QString& UserName, const QString& Password, const QStringList& SMSIDs,
                             QString& Error);
    RecSMSType GetFirstRec(const QString& UserName, const QString& Password);
    RecSMSType GetLastRec(const QString& UserName, const QString& Password);
    RecSMSType GetNextRecWithID(const QString& UserName, const QString& Password, const QString& SMSID);
    int GetRecSMSCount(const QString& UserName, const QString& Password);
    int ChargeTransfer(const QString& FromUserName, const QString& FromPassword, int FVer,
                       const QString& ToUserName, const QString& ToPassword, int TVer, int TransferChargeValue,
                       double FarsiSMSPrice, double EnglishSMSPrice);

    // The text raised when an answer holds a different number of items than were asked for.
    static QString countMismatchMessage(int asked, int answered);

private:
    RecSMSType readRec(const QString& operation, const SoapRequest& request);
};

} // namespace venor
