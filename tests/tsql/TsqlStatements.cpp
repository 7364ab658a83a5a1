// tsql_statements OUT_DIR: writes statements in their SQL Server form, one file per statement, for
// the T-SQL parser: every statement a feature renders from a function of its own. Each recipient
// criterion with its options under both message structures and each list's count, the black list,
// the number range, the party search and the other groups with the grid's edits; the data
// module's datasets, keys and settings row; the send ledger's, the sent log's, scheduled sends'
// and the companion outbox's; the inbox's, the opt-outs' and the automatic replies'; the sent
// history's, the status update's and follow-up's, the polls', competitions', campaigns' and
// reports'; each reminder criterion's list and the reminders' own; the text library's. Bound
// values are written as @NAME, as SQL Server names its parameters.
#include "AdvancedQuery.h"
#include "AutoResponseRepository.h"
#include "BlackList.h"
#include "CampaignReport.h"
#include "CompanionHandoff.h"
#include "DataModule.h"
#include "DateWindow.h"
#include "DeliveryStatusUpdate.h"
#include "InboxRepository.h"
#include "InstalmentQuery.h"
#include "ListCounter.h"
#include "NumberRange.h"
#include "OccasionQueries.h"
#include "OptOut.h"
#include "OtherGroups.h"
#include "PartyPicker.h"
#include "PolicyQueries.h"
#include "PollStore.h"
#include "ReminderQueries.h"
#include "ReminderStore.h"
#include "ReportQueries.h"
#include "ScheduleStore.h"
#include "SendLedger.h"
#include "SentHistory.h"
#include "SentLog.h"
#include "TextLibrary.h"
#include "WinnerDraw.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <cstdio>

using namespace venor;

namespace
{

    // Turns a statement written with Qt placeholders into SQL Server's form in two passes. First,
    // :NAME becomes @NAME. The lookbehind skips a colon that follows another colon or a word
    // character, so :: and text like a:b stay unchanged. Then every ? becomes a numbered parameter
    // in the order it appears, so "where a = ? and b = ?" becomes "where a = @p1 and b = @p2".
    QString tsql(const QString& sql)
    {
        // The expression is static, so it is compiled once for all the statements.
        static const QRegularExpression named(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
        QString text = sql;
        text.replace(named, QStringLiteral("@\\1"));
        // Positional markers become numbered parameters, as the ODBC driver sends them.
        int position = 0;
        // After each replacement, i moves past the inserted @pN, so the next search starts at the
        // following character.
        for (qsizetype i = text.indexOf(u'?'); i >= 0; i = text.indexOf(u'?', i)) {
            // The pre-increment numbers the parameters from 1.
            const QString parameter = QStringLiteral("@p%1").arg(++position);
            text.replace(i, 1, parameter);
            i += parameter.size();
        }
        return text;
    }

} // namespace

int main(int argc, char* argv[])
{
    // The program takes exactly one argument. It exits with 2 on a usage error, 1 when the folder
    // or a file cannot be written, and 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tsql_statements OUT_DIR\n");
        return 2;
    }
    // The argument is decoded in the local 8-bit encoding so that non-ASCII paths survive.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") creates OUT_DIR and any missing parents, and it also succeeds when the folder
    // already exists.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    // written counts every attempt, including failed ones. A failure stops nothing, so every
    // statement is still tried, and the exit code reports the failure at the end.
    int written = 0;
    bool failed = false;
    // Each statement goes to statement-NAME.sql in UTF-8 with a trailing newline. WriteOnly
    // truncates any existing file, so names must be unique, or a later write replaces an earlier
    // file while both are still counted.
    auto write = [&](const QString& name, const QString& sql) {
        QFile file(out.filePath(QStringLiteral("statement-") + name + QStringLiteral(".sql")));
        if (!file.open(QIODevice::WriteOnly) || file.write(tsql(sql).toUtf8() + '\n') < 0) {
            failed = true;
        }
        ++written;
    };

    // Every builder given ms renders the SQL Server dialect. Builders without a dialect argument
    // produce one text for every dialect.
    const SqlDialect ms(SqlDialect::Kind::SqlServer);
    // A fixed date instead of the clock makes every run write the same statements.
    const JalaliToday today = JalaliToday::fromText(QStringLiteral("1402/05/10"));
    // statisticsSql is given only column names. The fields have no types or values.
    QSqlRecord columns;
    for (const char* column : {"NTH", "MOB", "TT", "ParamText", "BlockSts"}) {
        columns.append(QSqlField(QString::fromLatin1(column)));
    }
    // A list and its count.
    auto list = [&](const QString& name, const RecipientQuery& q) {
        write(name, q.sql());
        write(name + QStringLiteral("-count"), statisticsSql(ms, q.sql(), columns));
    };

    // Every recipient criterion below is rendered under both message structures, each with the
    // text x. The file names are prefixed fixed- or param-.
    const struct
    {
        const char* name;
        MessageSpec message;
    } structures[] = {
        {"fixed", {MessageStructure::Fixed, QStringLiteral("x")}},
        {"param", {MessageStructure::Parametric, QStringLiteral("x")}},
    };
    for (const auto& s : structures) {
        const QString p = QString::fromLatin1(s.name) + u'-';
        const MessageSpec& m = s.message;
        using occasion::Direction;
        using OMode = occasion::Mode;
        // Birthdays in both directions and both modes, with day counts of 3, 7, 2 and 30.
        list(p + QStringLiteral("birthday-ahead-exactly"),
             occasion::birthday(ms, m, today, Direction::Ahead, OMode::Exactly, 3));
        list(p + QStringLiteral("birthday-ahead-less"),
             occasion::birthday(ms, m, today, Direction::Ahead, OMode::LessThan, 7));
        list(p + QStringLiteral("birthday-past-exactly"),
             occasion::birthday(ms, m, today, Direction::Past, OMode::Exactly, 2));
        list(p + QStringLiteral("birthday-past-less"),
             occasion::birthday(ms, m, today, Direction::Past, OMode::LessThan, 30));
        // The file names label the two flag combinations passed to partyGroup.
        list(p + QStringLiteral("group-insured"), occasion::partyGroup(ms, m, true, false, false));
        list(p + QStringLiteral("group-both"), occasion::partyGroup(ms, m, false, false, true));
        // One named group, g, and the builder's item for all groups.
        list(p + QStringLiteral("other-group-one"), occasion::otherGroup(ms, m, QStringLiteral("g")));
        list(p + QStringLiteral("other-group-all"), occasion::otherGroup(ms, m, occasion::allGroupsItem()));
        list(p + QStringLiteral("expiry-exactly"), policy::expiry(ms, m, today, policy::Mode::Exactly, 30, {}, false));
        list(p + QStringLiteral("expiry-less-line-no-life"),
             policy::expiry(ms, m, today, policy::Mode::LessThan, 30, QStringLiteral("1"), true));
        list(p + QStringLiteral("issue"), policy::issue(ms, m, today, 30));
        // Each criterion starts from a default instalment::Criterion and changes only the fields
        // set here. instalments-all sets only unitIndex.
        instalment::Criterion exactly;
        exactly.kind = 1;
        exactly.state = 1;
        list(p + QStringLiteral("instalments-exactly"), instalment::query(ms, m, exactly));
        instalment::Criterion less;
        less.mode = instalment::Mode::LessThan;
        less.unitIndex = 2;
        less.zarib = 7;
        less.kind = 3;
        less.state = 3;
        less.startDate = QStringLiteral("1402/01/01");
        list(p + QStringLiteral("instalments-less-from"), instalment::query(ms, m, less));
        instalment::Criterion all;
        all.unitIndex = 0;
        list(p + QStringLiteral("instalments-all"), instalment::query(ms, m, all));
        // One criterion with every filter empty and one with every filter filled.
        list(p + QStringLiteral("advanced-all"), advanced::query(ms, m, advanced::Criterion{0, {}, {}, {}, {}}));
        list(p + QStringLiteral("advanced-every-filter"),
             advanced::query(
                 ms,
                 m,
                 advanced::Criterion{
                     2, QStringLiteral("s"), QStringLiteral("زن"), QStringLiteral("r"), QStringLiteral("1")}));
    }
    // The single-number list is rendered once, with the fixed structure only.
    write(QStringLiteral("single-number"), occasion::singleNumber(ms, structures[0].message).sql());
    write(QStringLiteral("group-names"), occasion::groupNamesSql());
    write(QStringLiteral("policy-lines"), policy::linesSql(ms));
    write(QStringLiteral("sub-groups"), advanced::subGroupsSql());
    write(QStringLiteral("regions"), advanced::regionsSql());
    // A party search with every argument filled.
    write(QStringLiteral("party-search"),
          picker::search(ms, QStringLiteral("2"), QStringLiteral("n"), QStringLiteral("c")).sql());
    write(QStringLiteral("black-list-insert"), blacklist::insertSql(ms));
    write(QStringLiteral("black-list-remove"), blacklist::removeSql());
    write(QStringLiteral("black-list"), blacklist::listSql());
    write(QStringLiteral("number-range-fill"), range::fillSql(ms));
    write(QStringLiteral("number-range"), range::showSql());
    write(QStringLiteral("data-insert-sent"), SentLog::insertSendedMsgSql(ms));
    write(QStringLiteral("data-insert-received"), InboxRepository::insertSql(ms));
    write(QStringLiteral("data-insert-auto-response"), AutoResponseRepository::linkSql(ms));
    write(QStringLiteral("data-company"), DataModule::companySql(ms));
    write(QStringLiteral("data-update-company"),
          DataModule::updateCompanySql(ms, QStringLiteral("sms_user = :sms_user")));
    write(QStringLiteral("data-insert-company"),
          DataModule::insertCompanySql({QStringLiteral("sms_user"),
                                        QStringLiteral("sms_pass"),
                                        QStringLiteral("sms_company"),
                                        QStringLiteral("sms_sender")}));
    // One file is written per name returned by datasetNames, so the number of files follows that
    // list.
    for (const QString& name : DataModule::datasetNames()) {
        write(QStringLiteral("data-dataset-") + name, DataModule::datasetSql(name));
    }
    write(QStringLiteral("data-last-auto-response-id"), DataModule::lastAutoResponseIdSql());
    write(QStringLiteral("data-last-vote-id"), DataModule::lastVoteIdSql());
    write(QStringLiteral("data-last-vote-dt-id"), DataModule::lastVoteDtIdSql());

    // Sending: the ledger's claims, the sent log, scheduled sends and the companion's outbox.
    write(QStringLiteral("ledger-claim"), SendLedger::claimSql(ms));
    // The ledger's and sent log's statements, rendered one by one.
    write(QStringLiteral("ledger-claim-moment"), SendLedger::claimMomentSql(ms));
    // The sent log's rows, with 3 passed as the numeric argument.
    write(QStringLiteral("sent-log-rows"), SentLog::logRowsSql(ms, 3));
    write(QStringLiteral("sent-log-day"), SentLog::todaySql(ms));
    write(QStringLiteral("ledger-supersede"), SendLedger::supersedeSql());
    write(QStringLiteral("ledger-campaign"), SendLedger::campaignSql(ms));
    write(QStringLiteral("ledger-sent-today"), SendLedger::sentTodaySql(ms));
    write(QStringLiteral("ledger-uncertain"), SendLedger::uncertainSql(ms));
    write(QStringLiteral("ledger-mark-sent"), SendLedger::markSentSql());
    // The same builder gives both files: false for set-state and true for release.
    write(QStringLiteral("ledger-set-state"), SendLedger::setStateSql(false));
    write(QStringLiteral("ledger-release"), SendLedger::setStateSql(true));
    write(QStringLiteral("sent-log-last-id"), SentLog::lastIdSql());
    write(QStringLiteral("sent-log-today"), SentLog::sentTodaySql(ms));
    write(QStringLiteral("ledger-replies-today"), SendLedger::repliesTodaySql(ms));
    // replyClaimedCondition returns only a condition. It is wrapped in a select over T_sms_Inbox
    // with the alias i, so the parser receives a whole statement.
    write(QStringLiteral("ledger-reply-claimed"),
          QStringLiteral("select i.ID from T_sms_Inbox i where ")
              + SendLedger::replyClaimedCondition(ms, QStringLiteral("i.ID")));
    // The scheduled sends' statements.
    write(QStringLiteral("schedule-due"), ScheduleStore::dueSql(ms));
    write(QStringLiteral("schedule-rows"), ScheduleStore::rowsSql());
    write(QStringLiteral("schedule-insert"), ScheduleStore::insertSql());
    write(QStringLiteral("schedule-new-id"), ScheduleStore::newIdSql(ms));
    write(QStringLiteral("schedule-insert-row"), ScheduleStore::insertRowSql());
    write(QStringLiteral("schedule-all"), ScheduleStore::allSql());
    write(QStringLiteral("schedule-find"), ScheduleStore::findSql());
    write(QStringLiteral("schedule-claim"), ScheduleStore::claimSql());
    write(QStringLiteral("schedule-cancel"), ScheduleStore::cancelSql());
    write(QStringLiteral("schedule-move"), ScheduleStore::moveSql());
    write(QStringLiteral("schedule-finish"), ScheduleStore::finishSql());
    // The companion outbox's statements.
    write(QStringLiteral("companion-pending"), CompanionHandoff::pendingSql(ms));
    write(QStringLiteral("companion-insert"), CompanionHandoff::insertSql(ms));

    // Inbound: the inbox and the automatic replies.
    write(QStringLiteral("inbox-position"), InboxRepository::positionSql());
    write(QStringLiteral("inbox-count"), InboxRepository::countSql());
    // The inbox list with its default filter, then with 7 days, with a date range, and with a
    // start date only. Only the .sql text is written; the bound values are left out.
    write(QStringLiteral("inbox-list-all"), InboxRepository::listStatement(InboxFilter{}, ms).sql);
    write(QStringLiteral("inbox-list-days"), InboxRepository::listStatement(InboxFilter{7, false, {}, {}}, ms).sql);
    write(QStringLiteral("inbox-list-dates"),
          InboxRepository::listStatement(
              InboxFilter{0, true, QStringLiteral("1402/01/01"), QStringLiteral("1402/02/01")}, ms)
              .sql);
    write(QStringLiteral("inbox-list-from"),
          InboxRepository::listStatement(InboxFilter{0, true, QStringLiteral("1402/01/01"), {}}, ms).sql);
    // Rules with both filters empty, then with both filled.
    write(QStringLiteral("auto-rules-all"), AutoResponseRepository::rulesStatement({}, {}).sql);
    write(QStringLiteral("auto-rules-filtered"),
          AutoResponseRepository::rulesStatement(QStringLiteral("1"), QStringLiteral("s")).sql);
    write(QStringLiteral("auto-replies"), AutoResponseRepository::repliesStatement(1).sql);
    write(QStringLiteral("auto-active-rules"), AutoResponseRepository::activeRulesSql(ms));
    // true gives the exact-match form, false the contains form.
    write(QStringLiteral("auto-unanswered-exact"), AutoResponseRepository::unansweredSql(true, ms));
    write(QStringLiteral("auto-unanswered-contains"), AutoResponseRepository::unansweredSql(false, ms));
    write(QStringLiteral("auto-log-reply"), AutoResponseRepository::logReplySql(ms));
    write(QStringLiteral("auto-replies-today"), AutoResponseRepository::repliesTodaySql(ms));
    write(QStringLiteral("auto-last-rule-id"), AutoResponseRepository::lastRuleIdSql());
    write(QStringLiteral("auto-insert-rule"), AutoResponseRepository::insertRuleSql());
    write(QStringLiteral("auto-update-rule"), AutoResponseRepository::updateRuleSql());
    write(QStringLiteral("auto-delete-rule"), AutoResponseRepository::deleteRuleSql());
    // The extra true argument gives the opt-out form of the 7-day list.
    write(QStringLiteral("inbox-list-opt-out"),
          InboxRepository::listStatement(InboxFilter{7, false, {}, {}}, ms, true).sql);
    write(QStringLiteral("opt-out-candidates"), OptOut::candidatesSql(ms));
    write(QStringLiteral("opt-out-insert"), OptOut::insertSql());
    write(QStringLiteral("opt-out-black-listed"), OptOut::blackListedSql());

    // Campaigns: the sent history and its status update, polls and competitions, the reports.
    const struct
    {
        // Five filter combinations for the sent history. Each gives both a sent-history file and a
        // status-update file.
        const char* name;
        sent::Filter filter;
    } histories[] = {
        {"all", {}},
        {"status-days", {QStringLiteral("SentToMobile"), 30, false, {}, {}}},
        {"today", {{}, 0, false, {}, {}}},
        {"dates", {QStringLiteral("Failed"), {}, true, QStringLiteral("1402/01/01"), QStringLiteral("1402/02/01")}},
        {"to-date", {{}, 7, true, {}, QStringLiteral("1402/02/01")}},
    };
    for (const auto& h : histories) {
        const QString name = QString::fromLatin1(h.name);
        write(QStringLiteral("sent-history-") + name, sent::search(ms, h.filter).sql);
        write(QStringLiteral("status-update-") + name, sent::updateSelection(ms, h.filter).sql);
    }
    // A header with both dates. The open variant below leaves both dates empty.
    polls::Header header{1, QStringLiteral("t"), QStringLiteral("1402/01/01"), QStringLiteral("1402/02/01")};
    write(QStringLiteral("poll-headers"), polls::headerList(CampaignKind::Poll).sql);
    write(QStringLiteral("competition-headers"), polls::headerList(CampaignKind::Competition).sql);
    write(QStringLiteral("poll-options"), polls::options(1).sql);
    write(QStringLiteral("poll-undated-answers"), polls::undatedAnswers(1).sql);
    write(QStringLiteral("poll-dated-answers"), polls::datedAnswers(header).sql);
    write(QStringLiteral("poll-dated-answers-open"),
          polls::datedAnswers(polls::Header{1, QStringLiteral("t"), {}, {}}).sql);
    // Poll results, eligible numbers and overlap counts, the last both with and without dates.
    write(QStringLiteral("poll-results"), polls::results(ms, 1).sql);
    write(QStringLiteral("poll-eligible"), polls::eligibleNumbers(1).sql);
    write(QStringLiteral("poll-overlap"),
          polls::overlapCount(ms, QStringLiteral("a"), QStringLiteral("1402/01/01"), QStringLiteral("1402/02/01")).sql);
    write(QStringLiteral("poll-overlap-open"), polls::overlapCount(ms, QStringLiteral("a"), {}, {}).sql);
    // The competition winners and the three reports.
    write(QStringLiteral("competition-winners"), winners::list(1).sql);
    write(QStringLiteral("report-sent-per-day"),
          reports::sentPerDay(QStringLiteral("1402/01/01"), QStringLiteral("1402/02/01")).sql);
    write(QStringLiteral("report-received-per-day"),
          reports::receivedPerDay(QStringLiteral("1402/01/01"), QStringLiteral("1402/02/01")).sql);
    write(QStringLiteral("report-top-rules"), reports::topRules(ms).sql);
    write(QStringLiteral("report-latest-poll"), reports::latestPollResults(ms).sql);
    write(QStringLiteral("report-latest-poll-title"), reports::latestPollTitle(ms).sql);
    write(QStringLiteral("status-write"), sent::statusWriteSql());
    // The condition is appended directly to the selection's text, with no separator added here, to
    // form one statement.
    write(QStringLiteral("status-update-not-given-up"),
          sent::updateSelection(ms, {}).sql + sent::notGivenUpCondition());
    // The follow-up and give-up statements, both with default FollowUpSettings.
    write(QStringLiteral("status-follow-up"), sent::followUpSelection(ms, sent::FollowUpSettings{}).sql);
    write(QStringLiteral("status-give-up"), sent::giveUpStatement(ms, sent::FollowUpSettings{}).sql);
    write(QStringLiteral("poll-next-header-id"), polls::nextHeaderIdSql());
    write(QStringLiteral("poll-insert-header"), polls::insertHeaderSql());
    write(QStringLiteral("poll-next-option-id"), polls::nextOptionIdSql());
    write(QStringLiteral("poll-insert-option"), polls::insertOptionSql());
    // deleteHeaderSql yields several statements. Each is written in order, numbered from 1.
    for (int i = 0; const QString& statement : polls::deleteHeaderSql()) {
        write(QStringLiteral("poll-delete-header-%1").arg(++i), statement);
    }
    // The poll and competition edit statements.
    write(QStringLiteral("poll-delete-option"), polls::deleteOptionSql());
    write(QStringLiteral("poll-delete-answer"), polls::deleteAnswerSql());
    write(QStringLiteral("poll-correct-options"), polls::correctOptionsSql());
    write(QStringLiteral("competition-last-draw"), winners::lastDrawIdSql());
    write(QStringLiteral("competition-last-winner"), winners::lastWinnerIdSql());
    write(QStringLiteral("competition-insert-winner"), winners::insertWinnerSql());
    // Campaign statements with a fixed date, once with std::nullopt and once with 30 days.
    write(QStringLiteral("campaign-headers-all"), campaigns::headerStatement(ms, std::nullopt, QDate(2023, 8, 1)).sql);
    write(QStringLiteral("campaign-headers-days"), campaigns::headerStatement(ms, 30, QDate(2023, 8, 1)).sql);
    write(QStringLiteral("campaign-counts-all"), campaigns::countsStatement(ms, std::nullopt, QDate(2023, 8, 1)).sql);
    write(QStringLiteral("campaign-counts-days"), campaigns::countsStatement(ms, 30, QDate(2023, 8, 1)).sql);
    write(QStringLiteral("campaign-messages"), campaigns::messagesStatement(1).sql);

    // Reminders: each criterion's list for a day, under both structures, and its count.
    const QDate day(2023, 8, 1);
    // Structure 1 is fixed and 2 is parametric, matching the prefixes of the earlier lists.
    for (int structure : {1, 2}) {
        const QString p = structure == 1 ? QStringLiteral("fixed-") : QStringLiteral("param-");
        // One Reminder is reused and changed step by step, so each list keeps the earlier
        // settings. The expiry-line list keeps daysAhead 3. The lineCode of 1 is still set for the
        // instalment and group lists, and kind 3 with state 1 is still set for both group lists.
        Reminder r;
        r.structure = structure;
        r.text = QStringLiteral("x");
        r.daysAhead = 3;
        r.criterion = ReminderCriterion::Birthday;
        list(p + QStringLiteral("reminder-birthday"), reminder::listQuery(ms, r, day));
        r.criterion = ReminderCriterion::PolicyExpiry;
        list(p + QStringLiteral("reminder-expiry-all"), reminder::listQuery(ms, r, day));
        r.lineCode = QStringLiteral("1");
        list(p + QStringLiteral("reminder-expiry-line"), reminder::listQuery(ms, r, day));
        r.criterion = ReminderCriterion::Instalments;
        list(p + QStringLiteral("reminder-instalments-all"), reminder::listQuery(ms, r, day));
        r.instalmentKind = 3;
        r.instalmentState = 1;
        list(p + QStringLiteral("reminder-instalments-kind-state"), reminder::listQuery(ms, r, day));
        r.criterion = ReminderCriterion::OtherGroupBirthday;
        list(p + QStringLiteral("reminder-other-groups"), reminder::listQuery(ms, r, day));
        r.group = QStringLiteral("g");
        // The group g narrows the reminder to one group.
        list(p + QStringLiteral("reminder-other-group"), reminder::listQuery(ms, r, day));
    }

    // Reminders: the saved reminders, the day's run and its claims in the ledger, and the move of
    // the previous version's record into the ledger.
    write(QStringLiteral("reminder-all"), ReminderStore::remindersSql());
    // true gives the day's run, and false gives all runs.
    write(QStringLiteral("reminder-run"), ReminderStore::runsSql(true));
    write(QStringLiteral("reminder-runs"), ReminderStore::runsSql(false));
    write(QStringLiteral("reminder-update"), ReminderStore::updateSql());
    write(QStringLiteral("reminder-insert"), ReminderStore::insertSql());
    write(QStringLiteral("reminder-last-id"), ReminderStore::lastIdSql());
    // removeSql yields several statements, numbered from 1 in order.
    for (int i = 0; const QString& statement : ReminderStore::removeSql()) {
        write(QStringLiteral("reminder-remove-%1").arg(++i), statement);
    }
    // The run's claims and the previous record's adoption.
    write(QStringLiteral("reminder-set-enabled"), ReminderStore::setEnabledSql());
    write(QStringLiteral("reminder-retake-run"), ReminderStore::retakeRunSql());
    write(QStringLiteral("reminder-claim-run"), ReminderStore::claimRunSql());
    write(QStringLiteral("reminder-release-run"), ReminderStore::releaseRunSql());
    write(QStringLiteral("reminder-finish-run"), ReminderStore::finishRunSql());
    write(QStringLiteral("reminder-claims-today"), ReminderStore::claimsTodaySql(ms));
    write(QStringLiteral("reminder-previous-record"), ReminderStore::previousRecordSql());
    write(QStringLiteral("reminder-adopt"), ReminderStore::adoptSql(ms));
    write(QStringLiteral("reminder-forget-previous"), ReminderStore::forgetPreviousSql());

    // Compose: the text library.
    QVariantMap binds;
    // The builders that take binds store their bound values in this one map, which is reused. Only
    // the statement text is written. types().value(0) gives the first type, or an empty string if
    // the list is empty.
    write(QStringLiteral("text-library-all"), textlibrary::listSql({}, &binds));
    write(QStringLiteral("text-library-type"), textlibrary::listSql(textlibrary::types().value(0), &binds));
    write(QStringLiteral("text-library-insert"), textlibrary::insertSql(ms));
    write(QStringLiteral("text-library-remove"), textlibrary::removeSql());

    // Recipients not covered above: other groups, and the columns of a list.
    write(QStringLiteral("other-group-names"), othergroups::groupNamesSql(false));
    write(QStringLiteral("other-group-names-no-domain"), othergroups::groupNamesSql(true));
    // All groups, the group g, and the new-group form with the first flag set.
    write(QStringLiteral("other-groups-all"), othergroups::listSql(false, {}, &binds));
    write(QStringLiteral("other-groups-one"), othergroups::listSql(false, QStringLiteral("g"), &binds));
    write(QStringLiteral("other-groups-new"), othergroups::listSql(true, {}, &binds));
    write(QStringLiteral("other-group-delete"), othergroups::deleteGroupSql());
    write(QStringLiteral("other-group-count"), othergroups::groupRowCountSql());
    write(QStringLiteral("other-group-insert-row"), othergroups::insertRowSql());
    // A row whose third value is a null QVariant, given to the update and delete builders that
    // take an old row.
    const othergroups::Row oldRow{
        QVariant(QStringLiteral("n")), QVariant(QStringLiteral("0912")), QVariant(), QVariant(QStringLiteral("g"))};
    write(QStringLiteral("other-group-update-row"), othergroups::updateRowSql(ms, oldRow, 1, &binds));
    write(QStringLiteral("other-group-delete-row"), othergroups::deleteRowSql(ms, oldRow, &binds));
    write(QStringLiteral("number-range-remove"), range::removeSql());
    // The column list is derived from the single-number list statement.
    write(QStringLiteral("list-columns"), columnsSql(occasion::singleNumber(ms, structures[0].message).sql()));

    // Any failed write makes the exit code 1, but only after every statement has been attempted.
    // Otherwise the number of files is printed.
    if (failed) {
        std::fprintf(stderr, "cannot write into %s\n", argv[1]);
        return 1;
    }
    std::printf("%d statements\n", written);
    return 0;
}
