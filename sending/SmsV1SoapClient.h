#pragma once

#include "GatewayEndpoints.h"
#include "SoapClient.h"

#include <QList>
#include <QStringList>

namespace venor
{

    // The payamresan gateway's SmsV1Soap contract (SOAP 1.2), with the service's own element
    // spellings (GeCredit, MessageBodie, PassWord). Synchronous; throws venor::Error on any failure.
    class SmsV1SoapClient : public SoapClient
    {
    public:
        static const QString kNamespace;

        explicit SmsV1SoapClient(const QUrl& endpoint = GatewayEndpoints::current().smsV1SoapEndpoint(),
                                 Mode mode = Mode::Endpoint);

        // The ids of the accepted messages (ArrayOfLong); callers only test it for being non-empty.
        QList<qint64> SendMessage(const QString& Username,
                                  const QString& PassWord,
                                  const QString& MessageBodie,
                                  const QStringList& RecipientNumbers,
                                  const QString& SenderNumber,
                                  int Type,
                                  int AllowedDelay);
        double GeCredit(const QString& Username, const QString& PassWord);
    };

} // namespace venor
