/*
 * Builds the SQL text and bind maps for the poll and competition feature, and runs the few writes
 * that need checks first. The read statements come back as SqlStatement values for callers to
 * execute, while createHeader, addOption, the deletes and hasCorrectOption run against a Database
 * directly. Vote counting rests on firstAnswerIds, which both the results and the
 * winner-eligibility statements use, so both see the same single first answer per number. Refusals
 * use the message texts defined here and are thrown as venor::Error by the writers.
 */
#include "PollStore.h"

#include "Database.h"
#include "Error.h"
#include "Jalali.h"

namespace venor::polls
{

    namespace
    {

        // The numbers' first answers (lowest inbox row) within the period of the header voteIdExpr
        // names, among the messages whose text is one of its answer texts: one row per number.
        QString firstAnswerIds(const QString& voteIdExpr)
        {
            // An empty or null BEGIN_DT or END_DT leaves that side of the period open. min(a.ID)
            // picks the lowest inbox row per FROM_NUM: if one number sent option A as row 7 and
            // option B as row 9 inside the period, only row 7 counts for that number. Messages
            // whose text matches no option synonym never join, so they never count as a first
            // answer.
            return QStringLiteral("select min(a.ID) as FIRST_ID\r\n"
                                  " from T_Sms_Vote h\r\n"
                                  " join T_Sms_Vote_Dt s on s.VOTE_ID = h.VOTE_ID\r\n"
                                  " join T_sms_Inbox a on a.SMS_TEXT = s.SMS_OPTION_SYNONYM\r\n"
                                  " where h.VOTE_ID = ")
                   + voteIdExpr
                   + QStringLiteral("\r\n"
                                    " and (coalesce(h.BEGIN_DT, '') = '' or a.Receive_DT >= h.BEGIN_DT)\r\n"
                                    " and (coalesce(h.END_DT, '') = '' or a.Receive_DT <= h.END_DT)\r\n"
                                    " group by a.FROM_NUM");
        }

        // voteIdA feeds the first-answer subquery and voteIdB selects the options. Callers pass
        // either two placeholders bound to the same id or the same SQL expression twice.
        QString resultsSql(const QString& voteIdA, const QString& voteIdB)
        {
            // The left join keeps options nobody chose, and count(f.ID) counts only matched first
            // answers, so such options show 0 votes. Grouping by every selected option column
            // gives one row per option, ordered by ID.
            return QStringLiteral(
                       "select o.ID, o.SMS_OPTION, o.SMS_OPTION_SYNONYM, o.IS_Correct, count(f.ID) as VOTES\r\n"
                       "from T_Sms_Vote_Dt o\r\n"
                       "left join (select i.ID, i.SMS_TEXT from T_sms_Inbox i\r\n"
                       " join (")
                   + firstAnswerIds(voteIdA)
                   + QStringLiteral(") x on x.FIRST_ID = i.ID) f on f.SMS_TEXT = o.SMS_OPTION_SYNONYM\r\n"
                                    "where o.VOTE_ID = ")
                   + voteIdB
                   + QStringLiteral("\r\n"
                                    "group by o.ID, o.SMS_OPTION, o.SMS_OPTION_SYNONYM, o.IS_Correct\r\n"
                                    "order by o.ID");
        }

    } // namespace

    QString titleEmptyMessage()
    {
        return QStringLiteral(".عنوان نظر سنجی نمی تواند خالی باشد");
    }

    QString startAfterEndMessage()
    {
        return QStringLiteral(".تاریخ شروع نمی تواند بزرگتر از تاریخ پایان باشد");
    }

    QString periodRequiredMessage()
    {
        return QStringLiteral(".ثبت بازه زمانی نظر سنجی ضروری می باشد");
    }

    QString answerTakenMessage()
    {
        return QStringLiteral(".در بازه زمانی نظر سنجی ، پاسخ متناظر فوق وجود دارد");
    }

    QString optionEmptyMessage()
    {
        return QStringLiteral(".عنوان و پاسخ متناظر گزینه نمی تواند خالی باشد");
    }

    QString noHeaderMessage(CampaignKind kind)
    {
        // Only Competition gets its own wording; Poll uses the second text.
        return kind == CampaignKind::Competition ? QStringLiteral(".ابتدا مسابقه ای را از لیست انتخاب یا ثبت نمایید")
                                                 : QStringLiteral(".ابتدا نظر سنجی ای را از لیست انتخاب یا ثبت نمایید");
    }

    QString deleteHeaderQuestion()
    {
        return QStringLiteral("آیا برای حذف نظر سنجی مورد نظر مطمئن هستید؟\n"
                              ".هشدار:در صورت حذف ، گزینه های نظر سنجی نیز حذف خواهد شد");
    }

    QString deleteOptionQuestion()
    {
        return QStringLiteral("آیا برای حذف نظر سنجی مورد نظر مطمئن هستید؟");
    }

    Statement headerList(CampaignKind kind)
    {
        // The kind is bound as a bool compared with IS_COMPETITION.
        return {QStringLiteral("select * from T_Sms_Vote where IS_COMPETITION=:p1"),
                {{QStringLiteral(":p1"), kind == CampaignKind::Competition}}};
    }

    Statement options(qint64 voteId)
    {
        return {QStringLiteral("select * from T_Sms_Vote_Dt where vote_id=:p1"), {{QStringLiteral(":p1"), voteId}}};
    }

    Statement undatedAnswers(qint64 voteId)
    {
        // Unlike datedAnswers, this applies no period filter, so it returns messages carrying an
        // option's text from any date.
        return {
            QStringLiteral("select * from T_sms_Inbox where SMS_TEXT IN (select SMS_OPTION_SYNONYM from T_Sms_Vote_Dt "
                           "where vote_id=:p1)"),
            {{QStringLiteral(":p1"), voteId}}};
    }

    Statement datedAnswers(const Header& header)
    {
        Statement s;
        s.sql = QStringLiteral("select * from T_sms_Inbox \r\n"
                               "where SMS_TEXT IN (SELECT SMS_OPTION_SYNONYM FROM T_SMS_VOTE_DT WHERE VOTE_ID=:P1)");
        s.binds.insert(QStringLiteral(":P1"), header.voteId);
        // Each date condition and its bind are added only when that date is filled. A header with
        // only a begin date therefore gets a lower bound alone, and binds always hold exactly the
        // placeholders the text uses.
        if (!header.begin.isEmpty()) {
            s.sql += QStringLiteral("\r\nAND Receive_DT >= :P2 ");
            s.binds.insert(QStringLiteral(":P2"), header.begin);
        }
        if (!header.end.isEmpty()) {
            s.sql += QStringLiteral("\r\nAND Receive_DT <= :P3 ");
            s.binds.insert(QStringLiteral(":P3"), header.end);
        }
        return s;
    }

    Statement results(const SqlDialect&, qint64 voteId)
    {
        // Each occurrence of the id has its own placeholder, and both are bound to voteId.
        return {resultsSql(QStringLiteral(":P1"), QStringLiteral(":P2")),
                {{QStringLiteral(":P1"), voteId}, {QStringLiteral(":P2"), voteId}}};
    }

    Statement resultsOf(const SqlDialect&, const QString& voteIdExpr)
    {
        // The expression is pasted into the SQL text twice, so nothing is bound. It must yield a
        // single VOTE_ID.
        return {resultsSql(voteIdExpr, voteIdExpr), {}};
    }

    Statement eligibleNumbers(qint64 voteId)
    {
        // The first answers come from the same firstAnswerIds the results use. Only those whose
        // text is a correct option's synonym remain, so a number whose first answer was wrong is
        // left out even if a later message was correct.
        return {QStringLiteral("select i.FROM_NUM, i.ID, i.SMS_TEXT, i.Receive_DT, i.Receive_SA\r\n"
                               "from T_sms_Inbox i\r\n"
                               "join (")
                    + firstAnswerIds(QStringLiteral(":P1"))
                    + QStringLiteral(
                        ") x on x.FIRST_ID = i.ID\r\n"
                        "where exists (select 1 from T_Sms_Vote_Dt c where c.VOTE_ID = :P2 and c.IS_Correct = 1\r\n"
                        " and c.SMS_OPTION_SYNONYM = i.SMS_TEXT)\r\n"
                        "order by i.FROM_NUM, i.ID"),
                {{QStringLiteral(":P1"), voteId}, {QStringLiteral(":P2"), voteId}}};
    }

    Statement overlapCount(const SqlDialect& d, const QString& synonym, const QString& begin, const QString& end)
    {
        // BEGIN_DT <= end together with END_DT >= begin means the two periods share at least one
        // day, which is why p2 takes end and p3 takes begin. Headers with null dates fail the
        // comparison and are not counted. The dialect's longText wraps the synonym placeholder
        // before it is compared with the column.
        return {QStringLiteral("select count(*) as my_id from T_Sms_Vote_Dt , T_Sms_Vote\r\n"
                               "where T_Sms_Vote_Dt.vote_id=T_Sms_Vote.vote_id\r\n"
                               "and SMS_OPTION_SYNONYM=")
                    + d.longText(QStringLiteral(":p1")) + QStringLiteral(" and (BEGIN_DT<=:p2 and END_DT>=:p3)"),
                {{QStringLiteral(":p1"), synonym}, {QStringLiteral(":p2"), end}, {QStringLiteral(":p3"), begin}}};
    }

    QString checkHeader(const QString& title, const QString& begin, const QString& end)
    {
        // The checks run in order and the first failure's text is returned. A title made only of
        // spaces counts as empty.
        if (title.trimmed().isEmpty()) {
            return titleEmptyMessage();
        }
        // Plain text comparison: a filled start with an empty end fails here.
        if (begin > end) {
            return startAfterEndMessage();
        }
        if (begin.isEmpty() || end.isEmpty()) {
            return periodRequiredMessage();
        }
        return {};
    }

    QString nextHeaderIdSql()
    {
        return QStringLiteral("select max(vote_id) as my_id from t_sms_vote where 1=1");
    }

    QString insertHeaderSql()
    {
        return QStringLiteral("insert into T_Sms_Vote (VOTE_ID, VOTE_TITLE, BEGIN_DT, END_DT, IS_COMPETITION) "
                              "values (:VOTE_ID, :VOTE_TITLE, :BEGIN_DT, :END_DT, :IS_COMPETITION)");
    }

    QString nextOptionIdSql()
    {
        return QStringLiteral("select max(id) as my_id from t_sms_vote_dt where 1=1");
    }

    QString insertOptionSql()
    {
        return QStringLiteral("insert into T_Sms_Vote_Dt (ID, VOTE_ID, SMS_OPTION, SMS_OPTION_SYNONYM, IS_Correct) "
                              "values (:ID, :VOTE_ID, :SMS_OPTION, :SMS_OPTION_SYNONYM, :IS_Correct)");
    }

    QStringList deleteHeaderSql()
    {
        // Both statements share the :p1 bind, and the options are deleted before their header.
        return {QStringLiteral("delete from t_sms_vote_dt where vote_id=:p1"),
                QStringLiteral("delete from t_sms_vote where vote_id=:p1")};
    }

    QString deleteOptionSql()
    {
        return QStringLiteral("delete from t_sms_vote_dt where id=:p1");
    }

    QString deleteAnswerSql()
    {
        return QStringLiteral("delete from T_sms_Inbox where ID=:p1");
    }

    QString correctOptionsSql()
    {
        return QStringLiteral("select count(*) from T_Sms_Vote_Dt where VOTE_ID=:p1 and IS_Correct = 1");
    }

    qint64 createHeader(Database& db, CampaignKind kind, const QString& title, const QString& begin, const QString& end)
    {
        // Dates are trimmed and passed through normalDate before checking and storing, so the
        // checks and the stored BEGIN_DT and END_DT see the same form.
        const QString from = normalDate(begin.trimmed());
        const QString to = normalDate(end.trimmed());
        const QString refusal = checkHeader(title, from, to);
        if (!refusal.isEmpty()) {
            throw Error(refusal);
        }
        qint64 voteId = 0;
        // The largest key is read and the insert made inside one db.transaction call. voteId is
        // assigned inside the lambda and returned after it.
        db.transaction([&] {
            voteId = db.maxId(nextHeaderIdSql()) + 1;
            db.exec(insertHeaderSql(),
                    {{QStringLiteral(":VOTE_ID"), voteId},
                     {QStringLiteral(":VOTE_TITLE"), title.trimmed()},
                     {QStringLiteral(":BEGIN_DT"), from},
                     {QStringLiteral(":END_DT"), to},
                     {QStringLiteral(":IS_COMPETITION"), kind == CampaignKind::Competition}});
        });
        return voteId;
    }

    qint64 addOption(Database& db,
                     CampaignKind kind,
                     const Header* header,
                     const QString& option,
                     const QString& synonym,
                     bool correct)
    {
        // Without a stored header the option would belong to no poll.
        if (!header || header->voteId <= 0) {
            throw Error(noHeaderMessage(kind));
        }
        const QString title = option.trimmed();
        const QString answer = synonym.trimmed();
        // The overlap check uses the header's stored period and runs before the emptiness check. A
        // query that returns no row counts as no overlap.
        const Statement overlap = overlapCount(db.dialect(), answer, header->begin, header->end);
        QSqlQuery q = db.exec(overlap.sql, overlap.binds);
        if (q.next() && q.value(0).toLongLong() > 0) {
            throw Error(answerTakenMessage());
        }
        if (title.isEmpty() || answer.isEmpty()) {
            throw Error(optionEmptyMessage());
        }
        qint64 id = 0;
        // As in createHeader, the new ID is the largest stored option ID plus one, read and used
        // inside one transaction.
        db.transaction([&] {
            id = db.maxId(nextOptionIdSql()) + 1;
            db.exec(insertOptionSql(),
                    {{QStringLiteral(":ID"), id},
                     {QStringLiteral(":VOTE_ID"), header->voteId},
                     {QStringLiteral(":SMS_OPTION"), title},
                     {QStringLiteral(":SMS_OPTION_SYNONYM"), answer},
                     {QStringLiteral(":IS_Correct"), correct}});
        });
        return id;
    }

    void deleteHeader(Database& db, qint64 voteId)
    {
        // Runs the statements of deleteHeaderSql in their order inside one db.transaction call.
        db.transaction([&] {
            for (const QString& statement : deleteHeaderSql()) {
                db.exec(statement, {{QStringLiteral(":p1"), voteId}});
            }
        });
    }

    void deleteOption(Database& db, qint64 optionId)
    {
        // A single statement keyed by the option's ID, run without a transaction; deleteAnswer
        // below works the same way on the inbox row.
        db.exec(deleteOptionSql(), {{QStringLiteral(":p1"), optionId}});
    }

    void deleteAnswer(Database& db, qint64 inboxId)
    {
        db.exec(deleteAnswerSql(), {{QStringLiteral(":p1"), inboxId}});
    }

    bool hasCorrectOption(Database& db, qint64 voteId)
    {
        QSqlQuery q = db.exec(correctOptionsSql(), {{QStringLiteral(":p1"), voteId}});
        // No row, or a zero count, gives false.
        return q.next() && q.value(0).toLongLong() > 0;
    }

} // namespace venor::polls
