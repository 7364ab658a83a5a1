#pragma once

#include "Account.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace venor
{

    class ServiceSoapClient;
    class SmsV1SoapClient;

    // The process-wide record of the gateway account and of the running process, kept for the windows
    // that read it. Start-up fills it from COMPANY and the gateway's sign-in; the account settings
    // window updates the account fields. The send path does not work in it: it is handed an Account
    // and a gateway session (sending/GatewaySession.h), which are made from this record and written
    // back to it.
    struct RuntimeSettings
    {
        QString sms_company; // ProviderKey, compared exactly; "zerev" when the column is empty
        QString sms_user;
        QString sms_pass;
        QString sms_sender;
        int sms_text_limit = 1; // 1: texts limited to 252 characters; anything else: no limit
        QString CustomerCode = QStringLiteral("0000");
        QString ver_num = QStringLiteral("22.10.012");
        int user_sts = 0; // 1 signed in, -4000 wrong user/password, -5000 yearly charge ended
        double Etebar = 1.0; // remaining credit, in messages
        bool creditKnown = false; // Etebar holds a figure a gateway gave (not the start value)

        // Account facts returned by GetUserInfo at sign-in (zerev only).
        QString InternetLineNumber;
        QString LastConnect;
        QString RegisterDate;
        QString AppChargeDate;
        QString Shared;
        QString FarsiSMSPrice;
        QString EnglishSMSPrice;
        QString SendedSMSCount;
        QString RecivedSMSCount;

        // The clients a gateway session made, kept for the next session of this process: sms for the
        // zerev service (inbox, statuses, charge and transfer use it whatever the key), smsV1 for
        // payamresan's sends; none until made.
        std::shared_ptr<ServiceSoapClient> sms;
        std::shared_ptr<SmsV1SoapClient> smsV1;

        // A copy for another thread: without the clients, which belong to the thread that made them
        // (that thread makes its own).
        RuntimeSettings withoutClients() const
        {
            RuntimeSettings copy = *this;
            copy.dropClients();
            return copy;
        }
        void dropClients()
        {
            sms.reset();
            smsV1.reset();
        }

        // Counts under the ready-to-send list: rows, invalid mobiles, black-listed rows.
        std::array<int, 3> list_statistic{0, 0, 0};

        // The account fields as one value.
        Account account() const
        {
            return {sms_company, sms_user, sms_pass, sms_sender, CustomerCode, sms_text_limit};
        }

        // The maximum length of a message text in the editor; 0 means no limit.
        int messageMaxLength() const
        {
            return sms_text_limit == 1 ? 252 : 0;
        }

        static RuntimeSettings& instance();
        // Back to the values of a fresh start (tests).
        static void reset();
    };

} // namespace venor
