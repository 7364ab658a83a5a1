/*
 * Runs one credit check against the session's gateway, turns the reading into an outcome and
 * balloon text, and keeps a replaceable support line for the balloon's last line. run(session)
 * writes the credit into the session only for a reading that was asked and not refused.
 * run(settings) wraps it in a session built from RuntimeSettings and publishes that session back
 * on success and on failure alike.
 */
#include "CreditCheck.h"

#include "GatewaySession.h"
#include "RuntimeSettings.h"
#include "ZerevGateway.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace venor
{

    namespace
    {
        // Process-wide default that lasts until setSupportLine or loadSupportLine replaces it.
        QString g_supportLine = QStringLiteral("پشتیبانی: با شرکت ارائه دهنده سامانه پیامک تماس بگیرید");
    } // namespace

    const QString CreditCheck::kRefusedCodeText = QStringLiteral("کد اعتباری غیر معتبر است");

    QString CreditCheckResult::balloonText() const
    {
        switch (outcome) {
        case Outcome::LowCredit:
            // Two text lines and a blank line, then the support line, all separated by carriage
            // returns.
            return QStringLiteral("     کاربر گرامی موجودی حساب شما رو به اتمام است") + u'\r'
                   + QStringLiteral(".برای افزایش اعتبار می توانید در بخش تنظیمات ،فرم شارژ حساب مراجعه نمایید") + u'\r'
                   + u'\r' + CreditCheck::supportLine();
        case Outcome::RefusedCode:
            return CreditCheck::kRefusedCodeText;
        case Outcome::Ok:
            break;
        }
        return {};
    }

    double CreditCheck::messagesForCredit(int credit)
    {
        return ZerevGateway::messagesForCredit(credit);
    }

    CreditCheckResult CreditCheck::run(GatewaySession& session)
    {
        CreditCheckResult result;
        const CreditReading reading = session.gateway().credit(session);
        // Not asked: the result is Ok, and the session's credit and creditKnown stay as they were.
        if (!reading.asked) {
            return result;
        }
        // Returns before the credit is written, so the previous figure stays.
        if (reading.refusedCode) {
            result.outcome = CreditCheckResult::Outcome::RefusedCode;
            return result;
        }
        session.credit = reading.messages;
        session.creditKnown = true;
        // The credit is stored whether or not it is low; low only changes the outcome.
        if (reading.low) {
            result.outcome = CreditCheckResult::Outcome::LowCredit;
        }
        return result;
    }

    CreditCheckResult CreditCheck::run(RuntimeSettings& settings)
    {
        GatewaySession session = GatewaySession::fromSettings(settings);
        try {
            const CreditCheckResult result = run(session);
            session.publish(settings);
            return result;
        } catch (...) {
            session.publish(settings); // the clients made before the failure are kept
            throw;
        }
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
        // Only the first line is read; a missing file or a blank first line keeps the current
        // support line.
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty()) {
            g_supportLine = line;
        }
    }

} // namespace venor
