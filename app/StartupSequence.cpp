/*
 * Prepares the program before any window is shown. It reads the command line for help, version or
 * a configuration folder, opens the database from that folder's configuration, and runs the
 * account, sign-in and credit steps of the first showing. createDataModule, resetCredit and
 * loadAccountAndSignIn write into the RuntimeSettings passed in, while configFolder and
 * informationRequested are static and touch none of it. Failures of the first showing come back as
 * StartupMessage entries in the order they arose, and a failing step ends the run so that later
 * steps are skipped.
 */
#include "StartupSequence.h"

#include "CompanySettings.h"
#include "DataModule.h"
#include "Database.h"
#include "Error.h"
#include "GatewayEndpoints.h"
#include "GatewaySignIn.h"
#include "RuntimeSettings.h"
#include "StartupConfig.h"

#include <QDir>
#include <QFileInfo>

namespace venor
{

    StartupSequence::StartupSequence(RuntimeSettings& settings)
        : m_settings(settings)
    {
    }

    QString StartupSequence::usage()
    {
        return QStringLiteral("usage: venor-sms [--config DIR]");
    }

    QString StartupSequence::informationRequested(const QStringList& arguments)
    {
        // Every argument after the program name is scanned, and the first help or version flag
        // decides the result. Other arguments are ignored here and left for configFolder to
        // reject.
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            const QString& arg = arguments.at(i);
            if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
                return usage()
                       + QStringLiteral(
                           "\n  --config DIR   the folder of ServerName.txt, MSG2.txt and Gateways.ini "
                           "(default: the program's folder when it holds ServerName.txt, else ~/.config/venor-sms, "
                           "else /etc/venor-sms)\n  --version      the version\n  --help, -h     this text");
            }
            if (arg == QLatin1String("--version")) {
                // The version comes from a default-constructed RuntimeSettings, not from the one
                // this sequence holds.
                return QStringLiteral("venor-sms ") + RuntimeSettings{}.ver_num;
            }
        }
        return {};
    }

    QString StartupSequence::configFolder(const QStringList& arguments, const QString& applicationDir)
    {
        QString folder;
        bool given = false;
        // arguments[0] is the program itself.
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            const QString& arg = arguments.at(i);
            if (arg == QLatin1String("--config")) {
                // When --config is the last argument there is no folder to take, so an Error is
                // thrown. When --config appears twice, the later folder wins.
                if (i + 1 >= arguments.size()) {
                    throw Error(QStringLiteral("--config: پوشه تنظیمات مشخص نشده است\n") + usage());
                }
                folder = arguments.at(++i);
                given = true;
            } else if (arg.startsWith(QLatin1String("--config="))) {
                // Nine characters is the length of --config=, so --config=conf yields conf.
                folder = arg.mid(9);
                given = true;
            } else {
                throw Error(QStringLiteral("گزینه ناشناخته: ") + arg + u'\n' + usage());
            }
        }
        if (!given) {
            folder = ConfigSearch::standard(applicationDir).folder();
        }
        if (!QFileInfo(folder).isDir()) {
            throw Error(QStringLiteral("پوشه تنظیمات یافت نشد: ") + folder);
        }
        // A relative folder is resolved against the current directory at this point.
        return QDir(folder).absolutePath();
    }

    std::unique_ptr<DataModule> StartupSequence::createDataModule(const QString& folder, const QString& connectionName)
    {
        const ConnectionConfig config = ConnectionConfig::read(folder);
        // The customer code reaches the settings before the database opens, so it is already set
        // even when Database::open throws.
        m_settings.CustomerCode = config.customerCode;
        GatewayEndpoints::load(folder);
        CreditCheck::loadSupportLine(folder);
        // A named connection, never Qt's default one: a model built on a worker thread (the reminders'
        // round) would otherwise look the default connection up from that thread.
        Database db = Database::open(config, connectionName.isEmpty() ? QStringLiteral("venor") : connectionName);
        return std::make_unique<DataModule>(std::move(db));
    }

    void StartupSequence::resetCredit()
    {
        m_settings.Etebar = 1.0;
        m_settings.creditKnown = false;
    }

    FirstShowResult StartupSequence::loadAccountAndSignIn(DataModule* data)
    {
        FirstShowResult result;
        // The limit is set before any early return, so a null data module still yields the
        // editor's limit. It is read again after the company row has been loaded, because that row
        // may change it.
        result.messageMaxLength = m_settings.messageMaxLength();
        if (!data) {
            return result;
        }

        try {
            company::load(*data, m_settings);
        } catch (const Error& e) {
            result.messages.append({StartupMessage::Kind::Error, e.message()});
            return result;
        }
        result.messageMaxLength = m_settings.messageMaxLength();

        const SignInOutcome signIn = GatewaySignIn::run(m_settings);
        // A warning or an error from sign-in ends the steps without a credit check; an information
        // box or no box lets them carry on.
        switch (signIn.box) {
        case SignInOutcome::Box::Warning:
            result.messages.append({StartupMessage::Kind::Warning, signIn.text});
            return result;
        case SignInOutcome::Box::Error:
            result.messages.append({StartupMessage::Kind::Error, signIn.text});
            return result;
        case SignInOutcome::Box::Information:
        case SignInOutcome::Box::None:
            break;
        }

        if (signIn.runCreditCheck) {
            try {
                result.credit = CreditCheck::run(m_settings);
            } catch (const Error& e) {
                result.messages.append({StartupMessage::Kind::Error, e.message()});
                return result;
            }
        }
        // The information box is queued after the credit check, and only when that check did not
        // throw.
        if (signIn.box == SignInOutcome::Box::Information) {
            result.messages.append({StartupMessage::Kind::Information, signIn.text});
        }
        return result;
    }

} // namespace venor
