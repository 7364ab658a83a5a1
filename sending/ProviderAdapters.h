#pragma once

#include "Account.h"
#include "Error.h"

#include <QString>
#include <QStringList>

namespace venor
{

    // A failure part-way through a list of per-number posts: the ids of the numbers posted before it
    // (those messages were sent), at the positions of their numbers.
    class PartialSendError : public Error
    {
    public:
        PartialSendError(const QString& message, QStringList ids)
            : Error(message)
            , m_ids(std::move(ids))
        {
        }
        const QStringList& ids() const
        {
            return m_ids;
        }

    private:
        QStringList m_ids;
    };

    // What an adapter hands back to the send: one entry per number at the same position (empty
    // for the adapters that send nothing), and the notices the window shows, in order.
    struct AdapterResult
    {
        QStringList ids;
        QStringList notices;
    };

    // The gateways reached by plain HTTP form posts, one request per number, and the two that send
    // nothing. They are handed the account and read the hosts from GatewayEndpoints.
    class ProviderAdapters
    {
    public:
        // The fixed AtlasSoft form fields, the same for every installation.
        static const QString kAtlasSoftUserName;
        static const QString kAtlasSoftPassword;

        // One post per number to "/sms1.aspx", or "/sms2.aspx" with date=yyyy-mm-dd when send_date
        // (yyyy/mm/dd) is given; each id is getRefId of the answer page. A failed request ends the
        // list with PartialSendError, which carries the ids of the numbers posted before it.
        static AdapterResult SendSms_AtlasSoft(const Account& account,
                                               const QStringList& texts,
                                               const QStringList& numbers,
                                               const QString& send_date);
        // The reference id of an AtlasSoft answer page: the text after value=" (found within the 70
        // characters from name="txtName") up to its closing quote, kept up to the log's 50
        // characters. "-1" when there is no such field or no value within reach; empty when the value
        // has no closing quote.
        static QString getRefId(const QString& page);
        // One post per number; each entry is the gateway's whole answer ("User_NoCredit",
        // "NotSend" or a message id), or for a failed request the failure's text (without the
        // password) together with a notice naming it. Never throws for a single number's failure.
        static AdapterResult SendSms_ParsGreen(const Account& account, const QString& text, const QStringList& numbers);
        // Sends nothing: no entries and the notice "تعداد 0 پیام ، با موفقیت ارسال شد".
        static AdapterResult SendSmsPGreen(const QString& text, const QStringList& numbers, bool flash);
        // Sends nothing, shows nothing.
        static AdapterResult
        SendVoice_ZarinCall(const QString& text, const QStringList& numbers, const QString& send_date);

        // A value placed in a URL query: left as it is unless it holds characters that would change
        // the URL's meaning ("&", "#", "+", space, "%", non-ASCII ...), which are percent-encoded.
        static QByteArray queryValue(const QString& value);
    };

} // namespace venor
