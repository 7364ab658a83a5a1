#pragma once

#include <QString>
#include <QStringList>

namespace venor
{

    class DataModule;
    struct RuntimeSettings;

    // The four gateway account values that the settings group of the ribbon edits.
    struct AccountValues
    {
        QString user;
        QString pass;
        QString company; // as the provider list shows it ("Zerev", a typed key, ...)
        QString sender;

        bool operator==(const AccountValues&) const = default;
    };

    // Saving the account settings of COMPANY. The window asks the operator; this class decides
    // whether there is anything to ask about and writes the row.
    class AccountSettings
    {
    public:
        enum class Check
        {
            NoChange, // nothing differs from the settings in force: tell the operator so
            NoProvider, // the list still shows its prompt item: nothing sensible to save
            AskToConfirm, // ask the Yes/No question, then save()
        };

        // The provider list, in its order; the first item is the prompt.
        static const QStringList kProviderItems;
        static const QString kNoChange;
        static const QString kChooseProvider;
        static const QString kConfirm;
        static const QString kSaved;

        // The ProviderKey a list text stands for. The list offers "Zerev" and "Payamresan" while
        // start-up, the credit check and sending compare exactly against "zerev" and "payamresan",
        // so those two are stored in that spelling; every other text is stored as it stands.
        static QString providerKey(const QString& listText);
        // The list text to show for a stored key ("zerev" shows as "Zerev").
        static QString listText(const QString& providerKey);

        // The values in force, as the editor shows them.
        static AccountValues current(const RuntimeSettings& settings);
        static Check check(const AccountValues& edited, const RuntimeSettings& settings);

        // Writes the four values into the COMPANY row (the provider mapped by providerKey), reopens
        // QCompany, and only then copies them into settings. Does not sign in again and does not
        // touch the gateway clients: a changed provider takes full effect at the next start.
        // Throws venor::Error with the database's text; settings are then left as they were.
        static void save(DataModule& data, const AccountValues& edited, RuntimeSettings& settings);
    };

} // namespace venor
