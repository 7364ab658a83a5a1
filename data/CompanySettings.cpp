/*
 * Fills the gateway account fields of RuntimeSettings from the first COMPANY row through QCompany.
 * When that row is missing or has no user name, it writes defaults into the row, or into a new
 * row, and then reopens QCompany so it shows them.
 */
#include "CompanySettings.h"

#include "DataModule.h"
#include "RuntimeSettings.h"

namespace venor::company
{

    void load(DataModule& data, RuntimeSettings& settings)
    {
        // Set first because the default path returns before En_MsgTextLimit is read, so a row
        // without a user name gives 1 whatever it holds.
        settings.sms_text_limit = 1;
        Dataset& q = *data.QCompany;
        q.open(data.database(), DataModule::companySql(data.dialect()));
        const bool hasRow = q.rowCount() > 0;

        // hasRow is tested first so that no value is read from an empty dataset.
        if (!hasRow || q.value(0, QStringLiteral("sms_user")).toString().isEmpty()) {
            settings.sms_user = QStringLiteral("bwmhp_") + settings.CustomerCode;
            // Example: customer code 123 gives user bwmhp_123 and password bwmhp_123#.
            settings.sms_pass = settings.sms_user + u'#';
            settings.sms_company = QStringLiteral("zerev");
            if (data.database().readOnly()) {
                return; // the defaults hold for this run; a read-only database keeps its row as it is
            }
            const QVariantMap binds{{QStringLiteral(":sms_user"), settings.sms_user},
                                    {QStringLiteral(":sms_pass"), settings.sms_pass},
                                    {QStringLiteral(":sms_company"), settings.sms_company}};
            if (hasRow) {
                // Only the first row is the settings row; any other row is left as it is.
                data.database().exec(
                    DataModule::updateCompanySql(
                        data.dialect(),
                        QStringLiteral("sms_user = :sms_user, sms_pass = :sms_pass, sms_company = :sms_company")),
                    binds);
            } else {
                data.database().exec(
                    DataModule::insertCompanySql(
                        {QStringLiteral("sms_user"), QStringLiteral("sms_pass"), QStringLiteral("sms_company")}),
                    binds);
            }
            // Reopened so that QCompany holds the row as written.
            q.open(data.database(), DataModule::companySql(data.dialect()));
            return;
        }

        settings.sms_user = q.value(0, QStringLiteral("sms_user")).toString();
        settings.sms_pass = q.value(0, QStringLiteral("sms_pass")).toString();
        settings.sms_company = q.value(0, QStringLiteral("sms_company")).toString();
        settings.sms_sender = q.value(0, QStringLiteral("sms_sender")).toString();
        // companySql has already turned a NULL into 1.
        settings.sms_text_limit = q.value(0, QStringLiteral("En_MsgTextLimit")).toInt();
        if (settings.sms_company.isEmpty()) {
            settings.sms_company = QStringLiteral("zerev");
        }
    }

} // namespace venor::company
