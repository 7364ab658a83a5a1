/*
 * Maps the provider list shown to the operator onto stored provider keys and back, decides whether
 * an edit of the four gateway account values needs saving, and writes them to the first COMPANY
 * row. current() feeds the editor and check() compares the edited values with RuntimeSettings.
 * save() runs an update, falls back to an insert when no row was touched, copies the values into
 * RuntimeSettings and then reopens QCompany. providerKey() and listText() are inverses for two
 * items and pass every other text through unchanged, so a typed key survives a round trip as
 * typed.
 */
#include "AccountSettings.h"

#include "DataModule.h"
#include "RuntimeSettings.h"

namespace venor
{

    // Item 0 is the prompt, and check() refuses it as a provider, so it has to stay first.
    const QStringList AccountSettings::kProviderItems{
        QStringLiteral("انتخاب نمایید.."),
        QStringLiteral("Zerev"),
        QStringLiteral("Payamresan"),
        QStringLiteral("SaavAlaan"),
        QStringLiteral("AtlasSoft"),
        QStringLiteral("ParsGreen"),
        QStringLiteral("Ghasedak"),
        QStringLiteral("Sms-ir"),
        QStringLiteral("Asanak"),
        QStringLiteral("SignalAds"),
        QStringLiteral("Trez"),
        QStringLiteral("Negar"),
        QStringLiteral("PayamResanUrl"),
        QStringLiteral("FarazSms"),
        QStringLiteral("MaxSms"),
    };
    const QString AccountSettings::kNoChange = QStringLiteral("!!..مقادیر جدیدی وارد نشده است");
    const QString AccountSettings::kChooseProvider =
        QStringLiteral(".لطفا نام شرکت ارائه دهنده پیامک را انتخاب نمایید");
    const QString AccountSettings::kConfirm =
        QStringLiteral("آیا برای به روزرسانی نام کاربری و رمز کاربری ، مطمئن هستید؟");
    const QString AccountSettings::kSaved = QStringLiteral("تغییرات با موفقیت ذخیره گردید.");

    QString AccountSettings::providerKey(const QString& listText)
    {
        // Only these two items are renamed; any other listed or typed text becomes the stored key
        // exactly as it stands.
        if (listText == QLatin1String("Zerev")) {
            return QStringLiteral("zerev");
        }
        if (listText == QLatin1String("Payamresan")) {
            return QStringLiteral("payamresan");
        }
        return listText;
    }

    QString AccountSettings::listText(const QString& providerKey)
    {
        if (providerKey == QLatin1String("zerev")) {
            return QStringLiteral("Zerev");
        }
        if (providerKey == QLatin1String("payamresan")) {
            return QStringLiteral("Payamresan");
        }
        return providerKey;
    }

    AccountValues AccountSettings::current(const RuntimeSettings& settings)
    {
        return {settings.sms_user, settings.sms_pass, listText(settings.sms_company), settings.sms_sender};
    }

    AccountSettings::Check AccountSettings::check(const AccountValues& edited, const RuntimeSettings& settings)
    {
        // The provider counts as unchanged in either spelling: with a lower-case key stored, both
        // its capitalised list item and the same key typed by hand match.
        if (edited.user == settings.sms_user && edited.pass == settings.sms_pass
            && (providerKey(edited.company) == settings.sms_company || edited.company == listText(settings.sms_company))
            && edited.sender == settings.sms_sender) {
            return Check::NoChange;
        }
        // Saving the prompt (or nothing) as the provider would leave the next start without a gateway.
        if (edited.company.trimmed().isEmpty() || edited.company == kProviderItems.first()) {
            return Check::NoProvider;
        }
        return Check::AskToConfirm;
    }

    void AccountSettings::save(DataModule& data, const AccountValues& edited, RuntimeSettings& settings)
    {
        // Mapped once, so the row and the settings receive the same key.
        const QString key = providerKey(edited.company);
        const QVariantMap binds{{QStringLiteral(":sms_user"), edited.user},
                                {QStringLiteral(":sms_pass"), edited.pass},
                                {QStringLiteral(":sms_company"), key},
                                {QStringLiteral(":sms_sender"), edited.sender}};
        // The first COMPANY row is the agency's settings row; start-up made sure it exists.
        QSqlQuery update = data.database().exec(
            DataModule::updateCompanySql(data.dialect(),
                                         QStringLiteral("sms_user = :sms_user, sms_pass = :sms_pass, "
                                                        "sms_company = :sms_company, sms_sender = :sms_sender")),
            binds);
        // No row updated means there is no settings row yet; the insert reuses the same binds, so
        // both paths write identical values.
        if (update.numRowsAffected() == 0) {
            data.database().exec(DataModule::insertCompanySql({QStringLiteral("sms_user"),
                                                               QStringLiteral("sms_pass"),
                                                               QStringLiteral("sms_company"),
                                                               QStringLiteral("sms_sender")}),
                                 binds);
        }
        // Reached only when neither statement threw, so a failed write leaves the settings as they
        // were.
        settings.sms_user = edited.user;
        settings.sms_pass = edited.pass;
        settings.sms_company = key;
        settings.sms_sender = edited.sender;
        // The row is written: the settings follow it even if showing it again fails.
        data.QCompany->open(data.database(), DataModule::companySql(data.dialect()));
    }

} // namespace venor
