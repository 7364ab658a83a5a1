/*
 * Sends the account charge request as a text message and runs a credit transfer between two
 * gateway accounts, both through ServiceSoapClient. charge::send picks the sending account from a
 * sign-in and a credit probe, then claims the request in SendLedger before sending. According to
 * the gateway's answer it marks the claim sent, uncertain or released, and logs a sent message
 * through SentLog only on success. transfer::run checks the boxes, converts the amount and prices
 * with the C locale after typedNumber, and only then calls ChargeTransfer; resultMessage turns the
 * returned code into text.
 */
#include "ChargeAndTransfer.h"

#include "DataModule.h"
#include "DigitFolding.h"
#include "Error.h"
#include "GatewayEndpoints.h"
#include "Platform.h"
#include "RuntimeSettings.h"
#include "SendLedger.h"
#include "SentLog.h"
#include "ServiceSoapClient.h"
#include "Supplier.h"

#include <QLocale>

namespace venor
{

    std::shared_ptr<ServiceSoapClient> zerevClientFor(const RuntimeSettings& settings)
    {
        // Reuses the client start-up created when there is one; otherwise each call gets a fresh
        // client.
        if (settings.sms) {
            return settings.sms;
        }
        return std::make_shared<ServiceSoapClient>(GatewayEndpoints::current().serviceSoapEndpoint());
    }

    namespace
    {
        // A typed amount or price as the C locale reads it: digits folded, the Arabic decimal separator
        // as a point, no spaces around it.
        QString typedNumber(const QString& text)
        {
            return foldDigits(text).replace(QChar(0x066B), u'.').trimmed();
        }
    } // namespace

    namespace charge
    {

        QString completenessRefusal(const QString& amount, const QString& card)
        {
            // Only amount and card are required; an empty payer still goes into the request text.
            if (amount.isEmpty() || card.isEmpty()) {
                return QStringLiteral(".لطفا اطلاعات مورد نظر را به طور کامل وارد نمایید");
            }
            return {};
        }

        QString
        requestText(const QString& amount, const QString& card, const QString& payer, const RuntimeSettings& settings)
        {
            // The "شماره:" label and the internet line number end up on separate lines, giving six
            // lines in all.
            return QStringList{QStringLiteral("مبلغ:") + amount,
                               QStringLiteral("کارت:") + card,
                               QStringLiteral("بنام:") + payer,
                               QStringLiteral("کاربری:") + settings.sms_user,
                               QStringLiteral("شماره:"),
                               settings.InternetLineNumber}
                .join(u'\r');
        }

        QString sentMessage()
        {
            return QStringLiteral(".کاربر گرامی درخواست شارژ شما ارسال گردید.حساب کاربری شما پس از مدتی شارژ خواهد شد");
        }

        Outcome send(ServiceSoapClient& sms,
                     DataModule& data,
                     const RuntimeSettings& settings,
                     const Supplier& supplier,
                     const QString& amount,
                     const QString& card,
                     const QString& payer)
        {
            const QString text = requestText(amount, card, payer, settings);
            const QStringList recipients{supplier.supportNumber};
            QString description;
            // Because of &&, the credit is only asked for after a sign-in result of exactly 1. A
            // credit of exactly 15, or any failed sign-in, sends from the supplier's fallback
            // account.
            bool ownAccount = sms.UserLogIn(settings.sms_user, settings.sms_pass, description) == 1;
            ownAccount = ownAccount && sms.GetRemainingCredit(settings.sms_user, settings.sms_pass) > 15;
            Outcome outcome;
            outcome.fromSupplierAccount = !ownAccount;
            // The request is claimed in the send ledger before it leaves: the same request goes to the
            // supplier at most once a day, also after a lost answer or from a second workstation.
            SendLedger ledger(data.database(), Platform::instance().computerName());
            const qint64 campaign =
                ledger.openCampaign(SendLedger::CampaignKind::Charge, QStringLiteral("charge"), text, 1);
            // One item to the support number carrying the same text as the campaign.
            const ClaimResult claim = ledger.claim(campaign, {{supplier.supportNumber, text, {}}});
            // Refusal happens before any gateway call, so no Outcome is returned and nothing is
            // logged.
            if (!claim.isClaimed(0)) {
                throw Error(QStringLiteral(
                    ".همین درخواست شارژ امروز یک بار فرستاده شده است (یا پاسخ آن نرسیده است)؛ دوباره فرستاده نشد"));
            }
            QString error;
            try {
                outcome.ids =
                    ownAccount
                        ? sms.SendBulkSMS(settings.sms_user, settings.sms_pass, recipients, text, error)
                        : sms.SendBulkSMS(supplier.fallbackUser, supplier.fallbackPassword, recipients, text, error);
            } catch (const Error&) {
                // A call that threw may or may not have delivered, so the claim is marked
                // uncertain instead of released before the error is passed on.
                ledger.markUncertain(claim.claimIds);
                throw;
            }
            if (outcome.ids.isEmpty()) {
                // Refused by the gateway: nothing went, so nothing is recorded or reported as sent.
                ledger.release(claim.claimIds);
                throw Error(QStringLiteral(".درخواست شارژ ارسال نشد") + (error.isEmpty() ? QString() : u'\n' + error));
            }
            // The gateway's ids are attached to the claim. The sent log records sms_user even when
            // the supplier's account did the sending.
            ledger.markSent(claim.claimIds, outcome.ids);
            SentLog(data).insert_sended_msg0(
                settings.InternetLineNumber, recipients, text, settings.sms_user, outcome.ids);
            return outcome;
        }

    } // namespace charge

    namespace transfer
    {

        bool hasEmptyBox(const Input& input)
        {
            // The two prices are not checked here; an empty price fails its conversion in run()
            // instead.
            for (const QString* box : {&input.user1, &input.pass1, &input.user2, &input.pass2, &input.amount}) {
                if (box->isEmpty()) {
                    return true;
                }
            }
            return false;
        }

        int run(ServiceSoapClient* sms, const Input& input)
        {
            if (hasEmptyBox(input)) {
                // 0 means no call was made; resultMessage shows it as "0".
                return 0;
            }
            bool ok = false;
            const QString amountText = typedNumber(input.amount);
            // toInt fails on a fraction or on a value beyond 32 bits, e.g. "12.5" or "2147483648",
            // and the ConversionError carries the original text.
            const int amount = amountText.toInt(&ok);
            if (!ok) {
                throw ConversionError(QStringLiteral(".مبلغ انتقال باید عدد صحیح باشد\n")
                                      + notAWholeNumber(input.amount).message());
            }
            // The C locale reads the same text the same way whatever the system locale is.
            const QLocale c = QLocale::c();
            const double farsi = c.toDouble(typedNumber(input.farsiPrice), &ok);
            if (!ok) {
                throw ConversionError(
                    QStringLiteral(".قیمت پیام فارسی باید عدد باشد\n'%1' is not a valid floating point value")
                        .arg(input.farsiPrice));
            }
            const double english = c.toDouble(typedNumber(input.englishPrice), &ok);
            if (!ok) {
                throw ConversionError(
                    QStringLiteral(".قیمت پیام انگلیسی باید عدد باشد\n'%1' is not a valid floating point value")
                        .arg(input.englishPrice));
            }
            // The conversions run first, so a bad number is reported even when there is no client.
            if (!sms) {
                throw Error(QStringLiteral(".سرویس پیام کوتاه در دسترس نیست"));
            }
            return sms->ChargeTransfer(
                input.user1, input.pass1, 1, input.user2, input.pass2, 1, amount, farsi, english);
        }

        QString resultMessage(int result)
        {
            // Code 1 is success and -1000 means transfer is disabled for the account; any other
            // code is shown as its number, e.g. -5 as "-5".
            if (result == 1) {
                return QStringLiteral(".عملیات انتقال با موفقیت انجام شد");
            }
            if (result == -1000) {
                return QStringLiteral(".امکان انتقال برای حساب کاربری شماغیر فعال می باشد");
            }
            return QString::number(result);
        }

    } // namespace transfer
} // namespace venor
