#include "GatewaySignIn.h"

#include "Error.h"
#include "Platform.h"
#include "RuntimeSettings.h"
#include "ServiceSoapClient.h"
#include "SmsV1SoapClient.h"

namespace venor {

const QString GatewaySignIn::kNoInternet =
    QStringLiteral(".خطا در برقراری ارتباط با سرور،لطفاوصل بودن اینترنت خود رابررسی نمایید");
const QString GatewaySignIn::kWrongUserOrPassword = QStringLiteral(".نام کاربر یا رمز عبور اشتباه است");
const QString GatewaySignIn::kChargeEnded = QStringLiteral(".شارژ سالیانه حساب کاربری پایان یافته است");
const QString GatewaySignIn::kPayamresanLineNumber = QStringLiteral("30005088001234");

SignInOutcome GatewaySignIn::run(RuntimeSettings& settings)
{
    settings.user_sts = 0;
    if (!Platform::instance().isInternetConnected()) {
        return {SignInOutcome::Box::Warning, kNoInternet, false};
    }

    const QString& key = settings.sms_company;
    try {
        if (key == QLatin1String("zerev")) {
            settings.sms = std::make_shared<ServiceSoapClient>();
            QString description;
            settings.user_sts = settings.sms->UserLogIn(settings.sms_user, settings.sms_pass, description);
            // The facts are asked for whatever the sign-in said; the result code is not used.
            ServiceSoapClient::UserInfo info;
            settings.sms->GetUserInfo(settings.sms_user, settings.sms_pass, info);
            settings.InternetLineNumber = info.InternetLineNumber;
            settings.LastConnect = info.LastConnect;
            settings.RegisterDate = info.RegisterDate;
            settings.AppChargeDate = info.AppChargeDate;
            settings.Shared = info.Shared;
            settings.FarsiSMSPrice = info.FarsiSMSPrice;
            settings.EnglishSMSPrice = info.EnglishSMSPrice;
            settings.SendedSMSCount = info.SendedSMSCount;
            settings.RecivedSMSCount = info.RecivedSMSCount;
        } else if (key == QLatin1String("payamresan")) {
            settings.smsV1 = std::make_shared<SmsV1SoapClient>();
            settings.user_sts = 1;
            settings.InternetLineNumber = kPayamresanLineNumber;
        } else if (key == QLatin1String("ParsGreen")) {
            settings.user_sts = 1;
            settings.InternetLineNumber = QStringLiteral("1000");
        } else if (key == QLatin1String("AtlasSoft") || key == QLatin1String("Ghasedak")) {
            settings.user_sts = 1;
        }
    } catch (const Error& e) {
        return {SignInOutcome::Box::Error, e.message(), false};
    }

    switch (settings.user_sts) {
    case 1:
        return {SignInOutcome::Box::None, {}, true};
    case -4000:
        return {SignInOutcome::Box::Information, kWrongUserOrPassword, false};
    case -5000:
        return {SignInOutcome::Box::Information, kChargeEnded, false};
    default:
        return {};
    }
}

} // namespace venor
