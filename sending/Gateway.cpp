/*
 * Picks the Gateway subclass for a provider key and supplies the base class's defaults.
 * makeGateway compares keys exactly, case included, so three spellings of one name give three
 * ParsGreen generations. An unknown key gets a gateway that overrides nothing. The base send()
 * throws the no-single-send error, and an id is missing when blank and confirmed otherwise.
 */
#include "Gateway.h"

#include "AtlasSoftGateway.h"
#include "CompanionGateway.h"
#include "Error.h"
#include "ParsGreenGateway.h"
#include "PayamresanGateway.h"
#include "SendCore.h"
#include "ZerevGateway.h"

#include <QSet>

namespace venor
{

    namespace
    {
        // A key no provider answers to: nothing is signed in, asked or sent.
        class SilentGateway : public Gateway
        {
        public:
            explicit SilentGateway(QString key)
                : Gateway(std::move(key))
            {
            }
        };
    } // namespace

    std::unique_ptr<Gateway> makeGateway(const QString& key)
    {
        // A static, so the set is built once, on the first call.
        static const QSet<QString> companionKeys{QStringLiteral("Sms-ir"),
                                                 QStringLiteral("Asanak"),
                                                 QStringLiteral("Ghasedak"),
                                                 QStringLiteral("SignalAds"),
                                                 QStringLiteral("Trez"),
                                                 QStringLiteral("Negar"),
                                                 QStringLiteral("PayamResanUrl"),
                                                 QStringLiteral("FarazSms"),
                                                 QStringLiteral("MaxSms")};
        if (key == QLatin1String("zerev")) {
            return std::make_unique<ZerevGateway>(key);
        }
        if (key == QLatin1String("payamresan")) {
            return std::make_unique<PayamresanGateway>(key);
        }
        if (key == QLatin1String("AtlasSoft")) {
            return std::make_unique<AtlasSoftGateway>(key);
        }
        if (key == QLatin1String("ParsGreen")) {
            return std::make_unique<ParsGreenGateway>(key, ParsGreenGateway::Generation::Current);
        }
        // Differs from the key above only in case, yet selects the credit-only generation.
        if (key == QLatin1String("parsgreen")) {
            return std::make_unique<ParsGreenGateway>(key, ParsGreenGateway::Generation::CreditOnly);
        }
        if (key == QLatin1String("ParsGreen_old")) {
            return std::make_unique<ParsGreenGateway>(key, ParsGreenGateway::Generation::Old);
        }
        if (companionKeys.contains(key)) {
            // Of the companion's gateways only Ghasedak counts as signed in at start-up.
            return std::make_unique<CompanionGateway>(key, key == QLatin1String("Ghasedak"));
        }
        // The silent gateway keeps every base default. It offers neither single nor list sends,
        // and its send() throws.
        return std::make_unique<SilentGateway>(key);
    }

    QString Gateway::noListSend() const
    {
        // Names the key so the operator can correct the setting. Subclasses may override this
        // text.
        return QStringLiteral(".هیچ پیامی ارسال نشد: درگاه «%1» شناخته نیست؛ نام درگاه را در تنظیمات بررسی کنید")
            .arg(m_key);
    }

    QString Gateway::noSingleSend() const
    {
        return QStringLiteral(".پیام ارسال نشد: درگاه «%1» ارسال به یک شماره ندارد").arg(m_key);
    }

    GatewayAnswer Gateway::send(GatewaySession&, const GatewayBatch&)
    {
        // A gateway that does not override send() refuses with an Error naming its key, rather
        // than quietly sending nothing.
        throw Error(noSingleSend());
    }

    IdKind Gateway::idKind(const QString& id) const
    {
        // Whitespace alone counts as missing: "  " is Missing, "123" is Confirmed.
        return id.trimmed().isEmpty() ? IdKind::Missing : IdKind::Confirmed;
    }

    QString Gateway::singleSentNotice(const QString&) const
    {
        return SendCore::kSingleSent;
    }

} // namespace venor
