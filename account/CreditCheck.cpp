#include "CreditCheck.h"

#include "ProfileServiceSoapClient.h"
#include "RuntimeSettings.h"
#include "ServiceSoapClient.h"
#include "SmsV1SoapClient.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cmath>

namespace venor {

namespace {
QString g_supportLine = QStringLiteral("پشتیبانی: با شرکت ارائه دهنده سامانه پیامک تماس بگیرید");

// Halves go to the even neighbour (the default rounding mode of the floating-point unit).
double roundHalfEven(double value)
{
    return std::nearbyint(value);
}
} // namespace

const QString CreditCheck::kRefusedCodeText = QStringLiteral("کد اعتباری غیر معتبر است");

QString CreditCheckResult::balloonText() const
{
    switch (outcome) {
    case Outcome::LowCredit:
        return QStringLiteral("     کاربر گرامی موجودی حساب شما رو به اتمام است") + u'\r'
            + QStringLiteral(".برای افزایش اعتبار می توانید در بخش تنظیمات ،فرم شارژ حساب مراجعه نمایید") + u'\r' + u'\r'
            + CreditCheck::supportLine();
    case Outcome::RefusedCode:
        return CreditCheck::kRefusedCodeText;
    case Outcome::Ok:
        break;
    }
    return {};
}

double CreditCheck::messagesForCredit(int credit)
{
    const double value = credit <= 0 ? 1.0 : double(credit);
    return roundHalfEven(value / kCreditPerMessage);
}

CreditCheckResult CreditCheck::run(RuntimeSettings& settings)
{
    CreditCheckResult result;
    const QString& key = settings.sms_company;
    if (key == QLatin1String("zerev")) {
        if (!settings.sms) {
            settings.sms = std::make_shared<ServiceSoapClient>();
        }
        const int credit = settings.sms->GetRemainingCredit(settings.sms_user, settings.sms_pass);
        settings.Etebar = messagesForCredit(credit);
        settings.creditKnown = true;
        if (settings.Etebar < kLowCreditMessages) {
            result.outcome = CreditCheckResult::Outcome::LowCredit;
        }
    } else if (key == QLatin1String("payamresan")) {
        if (!settings.smsV1) {
            settings.smsV1 = std::make_shared<SmsV1SoapClient>();
        }
        settings.Etebar = settings.smsV1->GeCredit(settings.sms_user, settings.sms_pass);
        settings.creditKnown = true;
    } else if (key == QLatin1String("ParsGreen") || key == QLatin1String("parsgreen")) {
        // The profile client is made for each check and reads the service description first.
        ProfileServiceSoapClient profile;
        const double credit = roundHalfEven(profile.GetCredit(settings.sms_user));
        if (credit == kRefusedSignature) {
            result.outcome = CreditCheckResult::Outcome::RefusedCode;
        } else {
            settings.Etebar = credit;
            settings.creditKnown = true;
        }
    }
    return result;
}

QString CreditCheck::supportLine()
{
    return g_supportLine;
}

void CreditCheck::setSupportLine(const QString& line)
{
    g_supportLine = line;
}

void CreditCheck::loadSupportLine(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("Support.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    QTextStream in(&file);
    const QString line = in.readLine().trimmed();
    if (!line.isEmpty()) {
        g_supportLine = line;
    }
}

} // namespace venor
