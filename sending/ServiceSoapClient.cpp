/*
 * Wraps each ServiceSoap operation as a synchronous call. request() starts an envelope for the
 * operation, the add calls append its elements in the service's order, and call() sends it and
 * returns the response element. The result is read from the child named after the operation plus
 * "Result". In/out parameters are sent with the caller's values and then overwritten from the
 * response. The three record operations share readRec, which turns the result element into a
 * RecSMSType and rejects a missing element or an unreadable date. GetUserInfo drives its nine
 * fields through a table of member pointers rather than nine pairs of lines.
 */
#include "ServiceSoapClient.h"

#include "Error.h"

namespace venor
{

    const QString ServiceSoapClient::kNamespace = QStringLiteral("http://tempuri.org/");

    namespace
    {
        // Every instance shares this contract: SOAP 1.2, the service's namespace, and the service
        // and port names.
        const SoapClient::Contract kContract{SoapVersion::Soap12,
                                             ServiceSoapClient::kNamespace,
                                             QStringLiteral("Service"),
                                             QStringLiteral("ServiceSoap12")};
    } // namespace

    ServiceSoapClient::ServiceSoapClient(const QUrl& endpoint, Mode mode)
        : SoapClient(kContract, endpoint, mode)
    {
    }

    int ServiceSoapClient::UserLogIn(const QString& UserName, const QString& Password, QString& Description)
    {
        // Description is sent with the caller's value and is replaced by the response's, whatever
        // result code comes back.
        SoapRequest req = request(QStringLiteral("UserLogIn"));
        req.addString(QStringLiteral("UserName"), UserName)
            .addString(QStringLiteral("Password"), Password)
            .addString(QStringLiteral("Description"), Description);
        const SoapElement response = call(req);
        const int result = response.childInt(QStringLiteral("UserLogInResult"));
        Description = response.childText(QStringLiteral("Description"));
        return result;
    }

    int ServiceSoapClient::GetUserInfo(const QString& UserName, const QString& Password, UserInfo& info)
    {
        // fields[i] and names[i] describe one element, so both arrays must keep the same order and
        // length. The loops below assume 9 entries, so adding a field means changing the two
        // arrays and both loop bounds.
        QString UserInfo::*const fields[] = {
            &UserInfo::InternetLineNumber,
            &UserInfo::LastConnect,
            &UserInfo::RegisterDate,
            &UserInfo::AppChargeDate,
            &UserInfo::Shared,
            &UserInfo::FarsiSMSPrice,
            &UserInfo::EnglishSMSPrice,
            &UserInfo::SendedSMSCount,
            &UserInfo::RecivedSMSCount,
        };
        const QString names[] = {
            QStringLiteral("InternetLineNumber"),
            QStringLiteral("LastConnect"),
            QStringLiteral("RegisterDate"),
            QStringLiteral("AppChargeDate"),
            QStringLiteral("Shared"),
            QStringLiteral("FarsiSMSPrice"),
            QStringLiteral("EnglishSMSPrice"),
            QStringLiteral("SendedSMSCount"),
            QStringLiteral("RecivedSMSCount"),
        };
        SoapRequest req = request(QStringLiteral("GetUserInfo"));
        req.addString(QStringLiteral("UserName"), UserName).addString(QStringLiteral("Password"), Password);
        for (int i = 0; i < 9; ++i) {
            // Each field is sent with the value it holds now, in the order of names[].
            req.addString(names[i], info.*fields[i]);
        }
        const SoapElement response = call(req);
        const int result = response.childInt(QStringLiteral("GetUserInfoResult"));
        for (int i = 0; i < 9; ++i) {
            // Every field is overwritten from the response child with the same name.
            info.*fields[i] = response.childText(names[i]);
        }
        return result;
    }

    int ServiceSoapClient::GetRemainingCredit(const QString& UserName, const QString& Password)
    {
        SoapRequest req = request(QStringLiteral("GetRemainingCredit"));
        req.addString(QStringLiteral("UserName"), UserName).addString(QStringLiteral("Password"), Password);
        // The remaining credit is the result element read as an integer.
        return call(req).childInt(QStringLiteral("GetRemainingCreditResult"));
    }

    QStringList ServiceSoapClient::SendBulkSMS(const QString& UserName,
                                               const QString& Password,
                                               const QStringList& MobNum,
                                               const QString& SMS,
                                               QString& Error)
    {
        SoapRequest req = request(QStringLiteral("SendBulkSMS"));
        req.addString(QStringLiteral("UserName"), UserName)
            .addString(QStringLiteral("Password"), Password)
            .addStringArray(QStringLiteral("MobNum"), MobNum)
            .addString(QStringLiteral("SMS"), SMS)
            .addString(QStringLiteral("Error"), Error);
        const SoapElement response = call(req);
        // Error is replaced before the ids are returned. The list is passed back as it is, so a
        // caller must compare its length with MobNum to notice numbers that got no id.
        Error = response.childText(QStringLiteral("Error"));
        return response.childItems(QStringLiteral("SendBulkSMSResult"));
    }

    QStringList ServiceSoapClient::GetSMSStatus(const QString& UserName,
                                                const QString& Password,
                                                const QStringList& SMSIDs,
                                                QString& Error)
    {
        SoapRequest req = request(QStringLiteral("GetSMSStatus"));
        req.addString(QStringLiteral("UserName"), UserName)
            .addString(QStringLiteral("Password"), Password)
            .addStringArray(QStringLiteral("SMSIDs"), SMSIDs)
            .addString(QStringLiteral("Error"), Error);
        const SoapElement response = call(req);
        Error = response.childText(QStringLiteral("Error"));
        // Status word i belongs to SMSIDs[i]; the list's length is not checked here.
        return response.childItems(QStringLiteral("GetSMSStatusResult"));
    }

    RecSMSType ServiceSoapClient::readRec(const QString& operation, const SoapRequest& req)
    {
        const SoapElement response = call(req);
        const QString resultName = operation + QStringLiteral("Result");
        const SoapElement* result = response.child(resultName);
        // A response without the result element throws rather than yielding an empty record.
        if (!result) {
            throw venor::Error(QStringLiteral(".پاسخ سرور عنصر %1 را ندارد").arg(resultName));
        }
        RecSMSType rec;
        rec.ID = result->childInt(QStringLiteral("ID"));
        rec.From = result->childText(QStringLiteral("From"));
        rec.Body = result->childText(QStringLiteral("Body"));
        // An empty or whitespace-only date leaves rec.Date null. Only a non-empty text that ISO
        // date-with-milliseconds parsing rejects throws.
        const QString date = result->childText(QStringLiteral("Date")).trimmed();
        rec.Date = QDateTime::fromString(date, Qt::ISODateWithMs);
        if (!date.isEmpty() && !rec.Date.isValid()) {
            throw venor::Error(QStringLiteral(".تاریخ پیام در پاسخ سرور معتبر نیست: %1").arg(date));
        }
        return rec;
    }

    RecSMSType ServiceSoapClient::GetFirstRec(const QString& UserName, const QString& Password)
    {
        SoapRequest req = request(QStringLiteral("GetFirstRec"));
        req.addString(QStringLiteral("UserName"), UserName).addString(QStringLiteral("Password"), Password);
        // readRec appends "Result" to req.operation(), so the element it looks up is named after
        // this request's operation.
        return readRec(req.operation(), req);
    }

    RecSMSType ServiceSoapClient::GetLastRec(const QString& UserName, const QString& Password)
    {
        SoapRequest req = request(QStringLiteral("GetLastRec"));
        req.addString(QStringLiteral("UserName"), UserName).addString(QStringLiteral("Password"), Password);
        return readRec(req.operation(), req);
    }

    RecSMSType
    ServiceSoapClient::GetNextRecWithID(const QString& UserName, const QString& Password, const QString& SMSID)
    {
        SoapRequest req = request(QStringLiteral("GetNextRecWithID"));
        req.addString(QStringLiteral("UserName"), UserName)
            .addString(QStringLiteral("Password"), Password)
            .addString(QStringLiteral("SMSID"), SMSID);
        return readRec(req.operation(), req);
    }

    int ServiceSoapClient::GetRecSMSCount(const QString& UserName, const QString& Password)
    {
        SoapRequest req = request(QStringLiteral("GetRecSMSCount"));
        req.addString(QStringLiteral("UserName"), UserName).addString(QStringLiteral("Password"), Password);
        // The count of received messages is read from the result element as an integer.
        return call(req).childInt(QStringLiteral("GetRecSMSCountResult"));
    }

    int ServiceSoapClient::ChargeTransfer(const QString& FromUserName,
                                          const QString& FromPassword,
                                          int FVer,
                                          const QString& ToUserName,
                                          const QString& ToPassword,
                                          int TVer,
                                          int TransferChargeValue,
                                          double FarsiSMSPrice,
                                          double EnglishSMSPrice)
    {
        SoapRequest req = request(QStringLiteral("ChargeTransfer"));
        // The versions and the charge value go as integers and the two prices as doubles, in the
        // service's element order.
        req.addString(QStringLiteral("FromUserName"), FromUserName)
            .addString(QStringLiteral("FromPassword"), FromPassword)
            .addInt(QStringLiteral("FVer"), FVer)
            .addString(QStringLiteral("ToUserName"), ToUserName)
            .addString(QStringLiteral("ToPassword"), ToPassword)
            .addInt(QStringLiteral("TVer"), TVer)
            .addInt(QStringLiteral("TransferChargeValue"), TransferChargeValue)
            .addDouble(QStringLiteral("FarsiSMSPrice"), FarsiSMSPrice)
            .addDouble(QStringLiteral("EnglishSMSPrice"), EnglishSMSPrice);
        return call(req).childInt(QStringLiteral("ChargeTransferResult"));
    }

} // namespace venor
