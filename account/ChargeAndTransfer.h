#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace venor
{

    class DataModule;
    class ServiceSoapClient;
    struct RuntimeSettings;
    struct Supplier;

    // The zerev client the charge and transfer windows call: the one start-up created, or else a new
    // one on the ServiceSoap address of Gateways.ini (created on demand, not kept in the settings, so
    // nothing else starts using zerev because a window was opened).
    std::shared_ptr<ServiceSoapClient> zerevClientFor(const RuntimeSettings& settings);

    // The charge request: a text message to the supplier's support number with the payment details.
    namespace charge
    {

        QString completenessRefusal(const QString& amount, const QString& card);
        // The request's lines, separated by carriage returns.
        QString
        requestText(const QString& amount, const QString& card, const QString& payer, const RuntimeSettings& settings);
        QString sentMessage();

        struct Outcome
        {
            bool fromSupplierAccount = false;
            QStringList ids;
        };

        // Signs in with the operator's account; with the sign-in accepted and more than 15 messages of
        // credit the request goes from that account, otherwise from the supplier's. Either way it is
        // recorded in the sent-message log under sms_user. A failing call, or a request the gateway
        // refuses (no message id), throws venor::Error with the gateway's text and records nothing.
        Outcome send(ServiceSoapClient& sms,
                     DataModule& data,
                     const RuntimeSettings& settings,
                     const Supplier& supplier,
                     const QString& amount,
                     const QString& card,
                     const QString& payer);

    } // namespace charge

    // The credit transfer between two gateway accounts.
    namespace transfer
    {

        struct Input
        {
            QString user1;
            QString pass1;
            QString user2;
            QString pass2;
            QString amount;
            QString farsiPrice;
            QString englishPrice;
        };

        // 0 without a call when a box is empty; otherwise the service's result. The amount (a whole
        // number of 32 bits) and the two prices (decimal numbers) are converted before any call: a
        // conversion error throws venor::ConversionError with a Persian message and the text. Persian
        // and Arabic-Indic digits count as digits.
        int run(ServiceSoapClient* sms, const Input& input);
        bool hasEmptyBox(const Input& input);
        QString resultMessage(int result);

    } // namespace transfer
} // namespace venor
