/*
 * Implements the send subcommand. It splits the command line into send options and list options,
 * checks them, then reads the rows by running the list command and parsing its tab-separated
 * output. After opening the database on its named connection and loading the company's gateway
 * settings, it takes one of three paths. A dated send through a gateway that does not hold dates
 * is stored as a schedule. A gateway served by the companion program gets a handoff. Any other
 * send goes through SendCore, with CliObserver reporting each batch. The outcome becomes exit code
 * 0, 1 or 2, with counts on out and progress on err.
 */
#include "SendCommand.h"

#include "CliArguments.h"
#include "CompanionHandoff.h"
#include "CompanySettings.h"
#include "DataModule.h"
#include "Database.h"
#include "GatewayEndpoints.h"
#include "GatewaySession.h"
#include "GatewaySignIn.h"
#include "Jalali.h"
#include "ListCommand.h"
#include "Platform.h"
#include "RuntimeSettings.h"
#include "ScheduleCommand.h"
#include "SendRows.h"

#include <QCoreApplication>
#include <QSqlDatabase>

namespace venor::cli
{

    namespace
    {

        // The same name is given to runOnConnection in sendCommand and to openDatabase inside run.
        const QString kConnection = QStringLiteral("venor-cli-send");
        // Options of send itself; everything else belongs to the list.
        const QSet<QString> kSendValues{QStringLiteral("number"),
                                        QStringLiteral("date"),
                                        QStringLiteral("time"),
                                        QStringLiteral("gateways")};
        // Send options that stand alone; run moves only the option word itself.
        const QSet<QString> kSendFlags{QStringLiteral("skip-sent"),
                                       QStringLiteral("resend"),
                                       QStringLiteral("dry-run"),
                                       QStringLiteral("yes")};

        // Turns the escapes \n, \r and \t in a field of the list output back into the characters
        // they stand for. Any other backslash pair is kept as is. For example, a\nb (four
        // characters) becomes a, newline, b (three).
        QString unescaped(const QString& field)
        {
            QString text;
            text.reserve(field.size());
            for (qsizetype i = 0; i < field.size(); ++i) {
                const QChar c = field.at(i);
                // The bound check keeps a backslash that ends the field as a literal backslash.
                if (c == u'\\' && i + 1 < field.size()) {
                    const QChar n = field.at(i + 1);
                    if (n == u'n' || n == u'r' || n == u't') {
                        text += n == u'n' ? u'\n' : n == u'r' ? u'\r' : u'\t';
                        // Also steps over the escape letter, which has already been consumed.
                        ++i;
                        continue;
                    }
                }
                text += c;
            }
            return text;
        }

        // The rows of the list, read from the list command's own output (the same statements).
        QList<SendRow> listRows(const QStringList& listArgs)
        {
            QString text;
            {
                // The stream lives only in this block. Destroying it flushes what listCommand
                // wrote into text before the split below.
                QTextStream stream(&text);
                listCommand(listArgs, stream);
            }
            QList<SendRow> rows;
            const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
            for (qsizetype i = 1; i < lines.size(); ++i) { // the first line holds the column names
                // A line needs at least five tab-separated fields, or it is skipped without
                // notice. Only fields 1, 3 and 4 are used, in the order of SendRow's members, and
                // a non-numeric field 4 converts to 0.
                const QStringList f = lines.at(i).split(u'\t');
                if (f.size() < 5) {
                    continue;
                }
                rows.append({unescaped(f.at(1)), unescaped(f.at(3)), f.at(4).toInt()});
            }
            return rows;
        }

        // Maps the criterion word to a send mode. Any word not named here, including a misspelt
        // one, falls through to Parties.
        SendMode modeOf(const QString& criterion)
        {
            if (criterion == QLatin1String("other-group")) {
                return SendMode::OtherGroup;
            }
            if (criterion == QLatin1String("instalments")) {
                return SendMode::Instalments;
            }
            if (criterion == QLatin1String("advanced")) {
                return SendMode::Advanced;
            }
            if (criterion == QLatin1String("range")) {
                return SendMode::NumberRange;
            }
            return SendMode::Parties;
        }

        // Stands in for the window's prompts. It never asks anyone: it prints batch contents only
        // in a dry run and writes one progress line to err after each batch.
        class CliObserver : public SendObserver
        {
        public:
            CliObserver(QTextStream& out, QTextStream& err, bool dryRun, int total)
                : m_out(out)
                , m_err(err)
                , m_dryRun(dryRun)
                , m_total(total)
            {
            }
            // Stays -1 until askDuplicates is called; run prints it in the Cancelled case.
            int duplicates = -1;

            // Records how many numbers already got the text and always answers Cancel. run turns
            // that outcome into exit code 2 with a hint to pass --skip-sent or --resend.
            DuplicateChoice askDuplicates(const DuplicateCount& count) override
            {
                duplicates = count.alreadySent;
                return DuplicateChoice::Cancel;
            }
            void notice(const QString& text) override
            {
                m_err << text << Qt::endl;
            }
            void batchStarting(const SendBatch& batch) override
            {
                if (!m_dryRun) {
                    return;
                }
                m_out << "batch " << batch.index << '/' << batch.count << '\n';
                for (qsizetype i = 0; i < batch.numbers.size(); ++i) {
                    // With one text per number (parametric), each number shows its own text.
                    // Otherwise the first text is shown for every number, or an empty string if
                    // texts is empty.
                    const QString& text =
                        batch.texts.size() == batch.numbers.size() ? batch.texts.at(i) : batch.texts.value(0);
                    // Newlines are printed as \n, so each number stays on one line of the dry-run
                    // output.
                    m_out << batch.numbers.at(i) << '\t' << QString(text).replace(u'\n', QStringLiteral("\\n")) << '\n';
                }
            }
            bool batchDone(const SendBatch& batch, int rowsDone, const SendSummary& s) override
            {
                // For example: "batch 2/5: 100 numbers, 200/480 rows, 195 handed over".
                m_err << "batch " << batch.index << '/' << batch.count << ": " << batch.numbers.size() << " numbers, "
                      << rowsDone << '/' << m_total << " rows, " << s.reached() << " handed over" << Qt::endl;
                return true;
            }

        private:
            QTextStream& m_out;
            QTextStream& m_err;
            bool m_dryRun;
            int m_total;
        };

        // Writes one "label: count" line per counter of the summary, then one tab-separated line
        // per uncertain number, and flushes out at the end.
        void printSummary(const SendSummary& s, QTextStream& out)
        {
            out << "handed over: " << s.handedOver << '\n'
                << "skipped as already sent: " << s.skipped << '\n'
                << "without id: " << s.withoutId << '\n'
                << "not confirmed: " << s.notConfirmed << '\n'
                << "refused: " << s.refused << '\n'
                << "masked (black list): " << s.masked << '\n'
                << "empty slots (short numbers): " << s.emptySlots << '\n'
                << "empty texts: " << s.emptyTexts << '\n'
                << "repeated in the list: " << s.repeated << '\n'
                << "claimed by another send: " << s.claimedElsewhere << '\n'
                << "resent on purpose: " << s.resent << '\n'
                << "logged: " << s.logged << '\n'
                << "uncertain: " << s.uncertain.size() << '\n';
            for (const QString& number : s.uncertain) {
                out << "uncertain\t" << number << '\n';
            }
            out.flush();
        }

        int run(const QStringList& args, QTextStream& out, QTextStream& err)
        {
            // Split the options of send from those of the list.
            QStringList listArgs;
            QStringList sendArgs;
            // Routes each word by name. For example, parties --text hi --yes --gateways dir gives
            // sendArgs [--yes, --gateways, dir] and listArgs [parties, --text, hi]. The criterion
            // and every unknown option stay in listArgs, in their order.
            for (qsizetype i = 0; i < args.size(); ++i) {
                const QString& word = args.at(i);
                const QString name = word.startsWith(QLatin1String("--")) ? word.mid(2) : QString();
                if (kSendFlags.contains(name)) {
                    sendArgs << word;
                } else if (kSendValues.contains(name)) {
                    sendArgs << word;
                    // A value option that ends args is kept with no value.
                    if (i + 1 < args.size()) {
                        sendArgs << args.at(++i);
                    }
                } else {
                    listArgs << word;
                }
            }
            const CliArguments s(sendArgs, kSendValues, kSendFlags);
            // The list's own options, read again for what send needs of them.
            const CliArguments l(listArgs.mid(1), listValueOptions(), listFlags());
            const bool single = s.has(QStringLiteral("number"));
            // Without --number, the first list word must be the criterion, not an option. Even
            // with --number, listArgs may not be empty, because --text and --structure are read
            // from it.
            if (listArgs.isEmpty() || (listArgs.first().startsWith(QLatin1String("--")) && !single)) {
                throw UsageError(QStringLiteral("send needs a criterion (try --help)"));
            }
            const QString text = l.value(QStringLiteral("text"));
            // --structure must be present and be exactly "1" or "2". It is checked before --text.
            if (!l.has(QStringLiteral("structure"))
                || (l.value(QStringLiteral("structure")) != QLatin1String("1")
                    && l.value(QStringLiteral("structure")) != QLatin1String("2"))) {
                throw UsageError(QStringLiteral("--structure 1 (fixed) or 2 (parametric) is required"));
            }
            if (text.isEmpty()) {
                throw UsageError(QStringLiteral("--text is required and may not be empty"));
            }
            const int structure = l.value(QStringLiteral("structure")).toInt();
            // checkText judges the text against the chosen structure; a non-empty answer is the
            // refusal shown to the user.
            if (const QString refusal = SendCore::checkText(text, structure); !refusal.isEmpty()) {
                throw UsageError(refusal);
            }
            if (s.has(QStringLiteral("skip-sent")) && s.has(QStringLiteral("resend"))) {
                throw UsageError(QStringLiteral("--skip-sent and --resend exclude each other"));
            }
            QString date;
            if (s.has(QStringLiteral("date"))) {
                // normalDate gives an empty string for a date it cannot read, which is reported
                // with the word as typed.
                date = normalDate(s.value(QStringLiteral("date")));
                if (date.isEmpty()) {
                    throw UsageError(QStringLiteral("--date must be a Jalali date YYYY/MM/DD: %1")
                                         .arg(s.value(QStringLiteral("date"))));
                }
            }
            if (s.has(QStringLiteral("time")) && date.isEmpty()) {
                throw UsageError(QStringLiteral("--time needs --date"));
            }
            const bool dryRun = s.has(QStringLiteral("dry-run"));
            // A real send needs --yes; --dry-run alone is enough to proceed.
            if (!dryRun && !s.has(QStringLiteral("yes"))) {
                throw UsageError(
                    QStringLiteral("nothing sent: add --yes to send for real (or --dry-run to see the batches)"));
            }
            // With --number, the criterion word is ignored and the mode is Single.
            const SendMode mode = single ? SendMode::Single : modeOf(listArgs.first());
            if (mode == SendMode::NumberRange) {
                throw UsageError(QStringLiteral("the number range cannot be sent (err!!)"));
            }
            // Compared as strings, so the order holds only when normalDate and todayJalali give
            // the same zero-padded YYYY/MM/DD form.
            if (!date.isEmpty() && date < todayJalali()) {
                throw UsageError(QStringLiteral("--date may not be before today: %1").arg(date));
            }

            QList<SendRow> rows;
            // A list send reads its rows here, through the list command, before this function
            // opens the database. A single send reads no rows but must still name a database.
            if (!single) {
                rows = listRows(listArgs);
            } else if (!l.has(QStringLiteral("db")) && !l.has(QStringLiteral("config"))) {
                throw UsageError(
                    QStringLiteral("name the database with --db PATH (SQLite) or --config DIR (ServerName.txt)"));
            }
            // Endpoints come from --gateways if given, otherwise from the settings folder derived
            // from the list options.
            GatewayEndpoints::load(s.has(QStringLiteral("gateways")) ? s.value(QStringLiteral("gateways"))
                                                                     : settingsFolder(l));

            Database db = openDatabase(l, kConnection);
            int code = 0;
            {
                DataModule data(db);
                RuntimeSettings& settings = RuntimeSettings::instance();
                company::load(data, settings); // zerev when the office names no gateway
                GatewaySession session(settings.account());
                // A dated send through a gateway without holdsDatedSends stops here with
                // storeSchedule's exit code. No sign-in takes place, and this applies in a dry run
                // too.
                if (!date.isEmpty() && !session.gateway().holdsDatedSends()) {
                    // The program holds the list and sends it when it is due (schedule run, or the window).
                    return storeSchedule(data,
                                         settings,
                                         date,
                                         s.value(QStringLiteral("time")),
                                         text,
                                         structure == 2,
                                         s.value(QStringLiteral("number")),
                                         rows,
                                         dryRun,
                                         out,
                                         err);
                }
                const bool viaCompanion = session.gateway().viaCompanion();
                // A dry run never signs in. A real send signs in unless the companion program
                // sends, and an Error or Warning box aborts with its text.
                if (dryRun) {
                    session.signInState = 1; // nothing reaches the gateway
                } else if (!viaCompanion) {
                    const SignInOutcome signIn = GatewaySignIn::run(session);
                    if (signIn.box == SignInOutcome::Box::Error || signIn.box == SignInOutcome::Box::Warning) {
                        throw Error(signIn.text);
                    }
                }

                if (viaCompanion) {
                    // A companion dry run only reports how many rows would be queued, counting 1
                    // for --number.
                    if (dryRun) {
                        out << "the companion program sends for " << settings.sms_company << ": "
                            << (single ? 1 : rows.size()) << " rows would be queued" << Qt::endl;
                        return 0;
                    }
                    ListRowSource source(rows);
                    const HandoffResult r = CompanionHandoff(data).run(mode,
                                                                       text,
                                                                       s.value(QStringLiteral("number")),
                                                                       &source,
                                                                       Platform::instance().computerName(),
                                                                       QCoreApplication::applicationDirPath());
                    for (const QString& m : r.messages) {
                        err << m << Qt::endl;
                    }
                    out << "queued for the companion program: " << r.queued << Qt::endl;
                    if (r.outcome == HandoffResult::Outcome::Failed) {
                        throw Error(r.error);
                    }
                    // Exit 0 only when the rows were queued and the program was started. Every
                    // other outcome that is not Failed gives 2.
                    return r.outcome == HandoffResult::Outcome::Queued && r.programStarted ? 0 : 2;
                }

                ListRowSource source(rows);
                SendRequest request;
                request.mode = mode;
                request.text = text;
                request.singleNumber = s.value(QStringLiteral("number"));
                request.scheduledDate = date;
                request.rows = &source;
                request.parametric = structure == 2;
                request.dryRun = dryRun;
                // --skip-sent maps to SkipSent and --resend to SendAll. With neither, the choice
                // is Ask, which CliObserver answers with Cancel.
                request.duplicates = s.has(QStringLiteral("skip-sent")) ? DuplicateChoice::SkipSent
                                     : s.has(QStringLiteral("resend"))  ? DuplicateChoice::SendAll
                                                                        : DuplicateChoice::Ask;
                // The total in the progress lines is 1 for a single number, otherwise the row
                // count.
                CliObserver observer(out, err, dryRun, single ? 1 : int(rows.size()));
                const SendSummary summary = SendCore(data, session).send(request, observer);
                // After a real dated send that got at least one batch out, the send is also listed
                // as a schedule held by the gateway.
                if (!date.isEmpty() && !dryRun && summary.batchesSent > 0) {
                    listGatewaySchedule(
                        data, settings, date, text, summary.rows, summary.reached()); // the gateway holds it
                }
                switch (summary.outcome) {
                case SendSummary::Outcome::Cancelled:
                    err << "venor-sms-cli: " << observer.duplicates
                        << " numbers of the list already received this text today; give --skip-sent or --resend"
                        << Qt::endl;
                    code = 2;
                    break;
                case SendSummary::Outcome::Refused:
                case SendSummary::Outcome::NothingSent:
                    err << "venor-sms-cli: " << summary.error << Qt::endl;
                    code = 2;
                    break;
                case SendSummary::Outcome::Failed:
                    // Newlines become spaces, so the failure stays on one stderr line; the summary
                    // still shows how far the send got.
                    err << "venor-sms-cli: " << QString(SendCore::failureMessage(summary)).replace(u'\n', u' ')
                        << Qt::endl;
                    printSummary(summary, out);
                    code = 1;
                    break;
                default:
                    for (const QString& m : summary.messages) {
                        err << m << Qt::endl;
                    }
                    printSummary(summary, out);
                    // For example, 0 not confirmed and 3 refused gives exit 1; only 0 and 0 gives
                    // 0.
                    code = summary.notConfirmed + summary.refused > 0 ? 1 : 0;
                    break;
                }
            }
            return code;
        }

    } // namespace

    QString sendUsage()
    {
        return QStringLiteral(
            "  send CRITERION [the options of list] --text TEXT --structure 1|2 [--number MOBILE]\n"
            "       [--date YYYY/MM/DD [--time HH:MM]] [--skip-sent | --resend] [--dry-run] [--yes] [--gateways DIR]\n"
            "                               sends the list (or --number) through the account of COMPANY; without\n"
            "                               --yes nothing is sent; --dry-run prints the batches; progress on stderr,\n"
            "                               the counts on stdout; exit 0 all handed over, 1 failure, 2 refused;\n"
            "                               with --date a gateway that takes no date sends nothing now: the list is\n"
            "                               stored as a schedule (see schedule run); AtlasSoft holds the date "
            "itself\n");
    }

    // The whole of run, including the early returns, executes inside runOnConnection under
    // kConnection.
    int sendCommand(const QStringList& args, QTextStream& out, QTextStream& err)
    {
        return runOnConnection(kConnection, [&] { return run(args, out, err); });
    }

} // namespace venor::cli
