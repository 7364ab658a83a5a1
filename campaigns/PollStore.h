#pragma once

#include "SqlStatement.h"

#include <QString>

namespace venor
{

    class Database;
    class SqlDialect;

    // Polls and competitions share their tables: a header (T_Sms_Vote) with a period, its options
    // (T_Sms_Vote_Dt) each with the exact answer text a customer sends, and the received messages
    // (T_sms_Inbox) whose whole text equals one of those answer texts. IS_COMPETITION tells the two
    // kinds apart. Every statement of the feature is here; values are always bound.
    enum class CampaignKind
    {
        Poll,
        Competition
    };

    namespace polls
    {

        using Statement = SqlStatement;

        // The header currently selected, as its row holds it.
        struct Header
        {
            qint64 voteId = 0;
            QString title;
            QString begin; // Jalali yyyy/mm/dd, may be empty in old rows
            QString end;
        };

        // Messages to the operator.
        QString titleEmptyMessage(); // ".عنوان نظر سنجی نمی تواند خالی باشد"
        QString startAfterEndMessage(); // ".تاریخ شروع نمی تواند بزرگتر از تاریخ پایان باشد"
        QString periodRequiredMessage(); // ".ثبت بازه زمانی نظر سنجی ضروری می باشد"
        QString answerTakenMessage(); // ".در بازه زمانی نظر سنجی ، پاسخ متناظر فوق وجود دارد"
        QString optionEmptyMessage(); // ".عنوان و پاسخ متناظر گزینه نمی تواند خالی باشد"
        QString noHeaderMessage(CampaignKind kind);
        QString deleteHeaderQuestion();
        QString deleteOptionQuestion();

        // The header list of one kind, the options of a header, and its answers: undated (every stored
        // answer of any date) or within the header's period where its dates are not empty.
        Statement headerList(CampaignKind kind);
        Statement options(qint64 voteId);
        Statement undatedAnswers(qint64 voteId);
        Statement datedAnswers(const Header& header);

        // Votes per option of a header: every option with the number of numbers whose first answer
        // (the earliest stored) within the header's period chose it; a number votes once. voteIdExpr is
        // the header's VOTE_ID as an SQL expression (":VOTE_ID" binds voteId; a subquery picks one).
        Statement results(const SqlDialect& d, qint64 voteId);
        Statement resultsOf(const SqlDialect& d, const QString& voteIdExpr);
        // The numbers whose first answer within the period is a correct option, one row each (FROM_NUM,
        // ID, SMS_TEXT, Receive_DT, Receive_SA), ordered by number.
        Statement eligibleNumbers(qint64 voteId);
        // Counts the options, of any header of either kind, that use answer text synonym and whose
        // header's period overlaps begin..end (the header being edited included).
        Statement overlapCount(const SqlDialect& d, const QString& synonym, const QString& begin, const QString& end);

        // The statements that store and delete headers, options and answers (:p1 the key), and the count
        // of a header's correct options.
        QString nextHeaderIdSql();
        QString insertHeaderSql();
        QString nextOptionIdSql();
        QString insertOptionSql();
        QStringList deleteHeaderSql(); // its options first, then the header
        QString deleteOptionSql();
        QString deleteAnswerSql();
        QString correctOptionsSql();

        // Checks of a new header, in order; empty text when it may be stored. begin and end are taken
        // in normal form.
        QString checkHeader(const QString& title, const QString& begin, const QString& end);
        // Stores a new header (key: largest present plus 1) after the checks; returns its VOTE_ID.
        // Throws venor::Error with the refusal or the database's text.
        qint64
        createHeader(Database& db, CampaignKind kind, const QString& title, const QString& begin, const QString& end);

        // Checks and stores an option of header (which must be a stored header: voteId > 0); returns its
        // ID. Throws venor::Error with the refusal or the database's text.
        qint64 addOption(Database& db,
                         CampaignKind kind,
                         const Header* header,
                         const QString& option,
                         const QString& synonym,
                         bool correct);

        // Deletes a header with its options, in one transaction; its answers stay in T_sms_Inbox.
        void deleteHeader(Database& db, qint64 voteId);
        void deleteOption(Database& db, qint64 optionId);
        // Deletes one received message (its inbox row).
        void deleteAnswer(Database& db, qint64 inboxId);

        // True when the header has at least one option marked correct.
        bool hasCorrectOption(Database& db, qint64 voteId);

    } // namespace polls
} // namespace venor
