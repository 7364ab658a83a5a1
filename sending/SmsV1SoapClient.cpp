/*
 * Wraps the two SmsV1 operations, SendMessage and GeCredit, as synchronous SOAP 1.2 calls on the
 * shared SoapClient. Each one builds a request with the service's own element spellings, sends it
 * with call(), and reads the result element named after the operation plus "Result". SendMessage
 * turns the returned array into numbers, and any item that is not a number fails the whole call.
 */
#include "SmsV1SoapClient.h"

#include "Error.h"

namespace venor
{

    // No trailing slash: the SOAPAction puts one between it and the operation.
    const QString SmsV1SoapClient::kNamespace = QStringLiteral("http://payamresan.com/v1");

    namespace
    {
        // Every instance shares this contract: SOAP 1.2, the namespace above, and the service and
        // port names.
        const SoapClient::Contract kContract{SoapVersion::Soap12,
                                             SmsV1SoapClient::kNamespace,
                                             QStringLiteral("SmsV1"),
                                             QStringLiteral("SmsV1Soap12")};
    } // namespace

    SmsV1SoapClient::SmsV1SoapClient(const QUrl& endpoint, Mode mode)
        : SoapClient(kContract, endpoint, mode)
    {
    }

    QList<qint64> SmsV1SoapClient::SendMessage(const QString& Username,
                                               const QString& PassWord,
                                               const QString& MessageBodie,
                                               const QStringList& RecipientNumbers,
                                               const QString& SenderNumber,
                                               int Type,
                                               int AllowedDelay)
    {
        SoapRequest req = request(QStringLiteral("SendMessage"));
        req.addString(QStringLiteral("Username"), Username)
            .addString(QStringLiteral("PassWord"), PassWord)
            .addString(QStringLiteral("MessageBodie"), MessageBodie)
            .addStringArray(QStringLiteral("RecipientNumbers"), RecipientNumbers)
            .addString(QStringLiteral("SenderNumber"), SenderNumber)
            .addInt(QStringLiteral("Type"), Type)
            .addInt(QStringLiteral("AllowedDelay"), AllowedDelay);
        const SoapElement response = call(req);
        QList<qint64> ids;
        for (const QString& text : response.childItems(QStringLiteral("SendMessageResult"))) {
            bool ok = false;
            // Surrounding whitespace is trimmed first. An empty or non-numeric item throws, so a
            // partly parsed list is never returned.
            const qint64 id = text.trimmed().toLongLong(&ok);
            if (!ok) {
                throw Error(QStringLiteral(".شناسه پیام در پاسخ سرور عدد نیست: %1").arg(text));
            }
            ids.append(id);
        }
        return ids;
    }

    double SmsV1SoapClient::GeCredit(const QString& Username, const QString& PassWord)
    {
        SoapRequest req = request(QStringLiteral("GeCredit"));
        req.addString(QStringLiteral("Username"), Username).addString(QStringLiteral("PassWord"), PassWord);
        // The credit is the GeCreditResult element read as a double.
        return call(req).childDouble(QStringLiteral("GeCreditResult"));
    }

} // namespace venor
