#pragma once

#include "CreditCheck.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace venor
{

    class DataModule;
    struct RuntimeSettings;

    // A box that start-up wants shown, in the order it arose.
    struct StartupMessage
    {
        enum class Kind
        {
            Information,
            Warning,
            Error
        };

        Kind kind = Kind::Information;
        QString text;

        bool operator==(const StartupMessage&) const = default;
    };

    // What the first showing of the main window has to present once its steps have run.
    struct FirstShowResult
    {
        QList<StartupMessage> messages;
        std::optional<CreditCheckResult> credit; // set when the credit check ran and answered
        int messageMaxLength = 252; // the editor's limit; 0: none
    };

    // The start-up of the program without any window: the configuration folder, the data module
    // (connection and datasets), and the steps of the main window's first showing that load the
    // account, sign in and check the credit. It shows nothing: every failure comes back as a message
    // carrying the database's or the gateway's own text, and the steps after it are skipped, so the
    // window stays usable. The internet check goes through Platform, "today" through Clock; tests
    // replace both.
    class StartupSequence
    {
    public:
        explicit StartupSequence(RuntimeSettings& settings);

        // The folder of ServerName.txt, MSG2.txt and Gateways.ini: "--config DIR" on the command line,
        // otherwise the first found of ConfigSearch::standard(applicationDir). Throws venor::Error for
        // an option without its folder, an unknown option or a folder that does not exist.
        static QString configFolder(const QStringList& arguments, const QString& applicationDir);
        static QString usage();
        // The text to print for --help / -h or --version (the program then ends with code 0); empty
        // when the command line asks for neither.
        static QString informationRequested(const QStringList& arguments);

        // Creating the data module: reads the configuration files (the customer code into the
        // settings), where the gateways live, and opens the one connection. Throws venor::Error with
        // the driver's or the configuration's own text.
        std::unique_ptr<DataModule> createDataModule(const QString& folder, const QString& connectionName = {});

        // Step 6 of the first showing: the credit shown until the check answers.
        void resetCredit();
        // Steps 8 to 15: the COMPANY row into the settings, the editor's limit, the internet check,
        // the sign-in, the credit check and the sign-in messages. data may be null when the
        // connection could not be opened; nothing of these steps runs then.
        FirstShowResult loadAccountAndSignIn(DataModule* data);

    private:
        RuntimeSettings& m_settings;
    };

} // namespace venor
