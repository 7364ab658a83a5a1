/*
 * Carries out the ParsGreen gateway's steps for its three generations, chosen by m_generation.
 * Current marks the session as signed in locally, reads credit from a fresh profile client and
 * sends through the ParsGreen adapter one number at a time. Old asks for no credit, and its send
 * returns an empty answer. Answers are then sorted by their text: all digits, a known word, or
 * anything else.
 */
#include "ParsGreenGateway.h"

#include "GatewaySession.h"
#include "ProfileServiceSoapClient.h"
#include "ProviderAdapters.h"
#include "SendCore.h"
#include "SentLog.h"

#include <cmath>

namespace venor
{

    QString ParsGreenGateway::noListSend() const
    {
        return QStringLiteral(".هیچ پیامی ارسال نشد: درگاه %1 ارسال به لیست ندارد").arg(key());
    }

    void ParsGreenGateway::signIn(GatewaySession& session)
    {
        // Only Current changes the session; CreditOnly and Old leave signInState and lineNumber as
        // they were.
        if (m_generation == Generation::Current) {
            session.signInState = 1;
            session.lineNumber = QStringLiteral("1000");
        }
    }

    CreditReading ParsGreenGateway::credit(GatewaySession& session)
    {
        CreditReading reading;
        if (m_generation == Generation::Old) {
            return reading;
        }
        // The profile client is made for each check and reads the service description first.
        ProfileServiceSoapClient profile;
        // Rounding first makes the comparison exact for a non-integral answer: -63.6 rounds to -64
        // and counts as a refused signature.
        const double credit = std::nearbyint(profile.GetCredit(session.account().user));
        reading.asked = true;
        if (credit == kRefusedSignature) {
            reading.refusedCode = true;
        } else {
            reading.messages = credit;
        }
        return reading;
    }

    GatewayAnswer ParsGreenGateway::send(GatewaySession& session, const GatewayBatch& batch)
    {
        // Old never reaches the network, so no reference or id comes back.
        if (m_generation == Generation::Old) {
            // The old adapter sends nothing; its "0 messages sent" notice would precede the failure
            // box as if something had gone, so only the failure is shown.
            ProviderAdapters::SendSmsPGreen(batch.texts.value(0), batch.numbers, false);
            return {};
        }
        const AdapterResult result =
            ProviderAdapters::SendSms_ParsGreen(session.account(), batch.texts.value(0), batch.numbers);
        // Only the first text is sent, to every number; ids come one per number and the third
        // member stays empty.
        return {result.ids, result.notices, {}};
    }

    IdKind ParsGreenGateway::idKind(const QString& id) const
    {
        // Blank gives Missing, all digits gives Confirmed (" 12345 " trims to digits), and any
        // other character gives NotConfirmed.
        const QString t = id.trimmed();
        if (t.isEmpty()) {
            return IdKind::Missing;
        }
        for (const QChar c : t) {
            if (!c.isDigit()) {
                return IdKind::NotConfirmed;
            }
        }
        return IdKind::Confirmed;
    }

    SentBy ParsGreenGateway::sentBy(const GatewaySession& session) const
    {
        return {session.account().user, SentLog::kParsGreenUser};
    }

    QString ParsGreenGateway::singleSentNotice(const QString& id) const
    {
        // These two words are checked before idKind, which would otherwise file them as
        // NotConfirmed ids.
        if (id == QLatin1String("User_NoCredit")) {
            return SendCore::kNoCredit;
        }
        if (id == QLatin1String("NotSend")) {
            return SendCore::kBlocked;
        }
        return idKind(id) == IdKind::NotConfirmed ? SendCore::notConfirmedNotice(id) : SendCore::successNotice(id);
    }

} // namespace venor
