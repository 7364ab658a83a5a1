/*
 * Hands a send list to a companion program through the T_Outbox table instead of sending it. run()
 * turns the mode's text and numbers into pairs. If any pair would not fit the outbox columns, or
 * still has an unfilled placeholder, the whole list is refused. Otherwise Add2Outbox checks that
 * this workstation has nothing pending today and inserts every pair in one transaction. Unless a
 * refusal or an error returned early, the companion program is then started and waited for. The
 * pair count and start result go back in a HandoffResult.
 */
#include "CompanionHandoff.h"

#include "DataModule.h"
#include "Database.h"
#include "Error.h"
#include "Platform.h"
#include "SendRows.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace venor
{

    const QString CompanionHandoff::kPending =
        QStringLiteral("شما از قبل لیست در انتظار ارسال دارید.ابتدا آنها را تعیین تکلیف نمایید.");
    const QString CompanionHandoff::kStartFailed = QStringLiteral("خطا در فراخوانی برنامه جانبی..!");

    // The two names differ only in the executable extension.
    QString CompanionHandoff::programName()
    {
#ifdef Q_OS_WIN
        return QStringLiteral("VenorSmsUrl.exe");
#else
        return QStringLiteral("VenorSmsUrl");
#endif
    }

    CompanionHandoff::CompanionHandoff(DataModule& data)
        : m_data(data)
    {
    }

    // Maps a mode to the MsgType stored with each queued row. The number range gets none, since
    // run() never queues for it. The final return covers a value outside the enum.
    QString CompanionHandoff::kindFor(SendMode mode)
    {
        switch (mode) {
        case SendMode::Single:
            return QStringLiteral("SingleMsg");
        case SendMode::OtherGroup:
            return QStringLiteral("OtherMsg");
        case SendMode::Instalments:
            return QStringLiteral("AqsatMsg");
        case SendMode::Advanced:
            return QStringLiteral("AdvMsg");
        case SendMode::NumberRange:
            return {};
        case SendMode::Parties:
            return QStringLiteral("NormalMsg");
        }
        return {};
    }

    OutboxPair CompanionHandoff::pairFor(const SendRow& row)
    {
        // A row whose own text came out empty is queued as one that cannot be sent.
        if (row.blockSts != 1 && row.mob.size() >= 10 && !row.paramText.isEmpty()) {
            return {row.paramText, row.mob};
        }
        // Any failed condition gives an empty pair: blockSts of 1, a number under 10 characters (a
        // 9-digit number, say) or an empty text. run() still appends it like any other pair.
        return {};
    }

    QString CompanionHandoff::pendingSql(const SqlDialect& d)
    {
        // The server's date with its slashes removed. insertSql stamps InsDate the same way, which
        // lets this query match rows queued today.
        const QString today = QStringLiteral("replace(") + d.serverToday() + QStringLiteral(",'/','')");
        // Pending means not sent (SendSts null or 0) and still marked queued (MsgSts 1), queued
        // today by the given workstation.
        return QStringLiteral("select * from T_Outbox WHERE 1=1 \r\n and ")
               + d.isNull(QStringLiteral("SendSts"), QStringLiteral("0")) + QStringLiteral("=0 and ")
               + d.isNull(QStringLiteral("MsgSts"), QStringLiteral("0")) + QStringLiteral("=1 \r\n and InsDate=")
               + today + QStringLiteral(" \r\n and InsUser=:p1");
    }

    QString CompanionHandoff::insertSql(const SqlDialect& d)
    {
        // MsgID is computed inside the insert as the table's highest MsgID plus one, so an empty
        // table gives 1. MsgSts is bound as 1, so new rows count as pending.
        return QStringLiteral(
                   "insert into t_outbox (MsgID,MsgText,MsgMobNum,MsgType,MsgSts,InsDate,InsUser)\r\nselect  ")
               + d.isNull(QStringLiteral("max(MsgID)"), QStringLiteral("0"))
               + QStringLiteral("+1 ,:MsgText,:MsgMobNum,:MsgType,:MsgSts,replace(") + d.serverToday()
               + QStringLiteral(",'/',''),:InsUser from t_outbox");
    }

    bool CompanionHandoff::hasPending(const QString& workstation) const
    {
        const Database& db = m_data.database();
        QSqlQuery query = db.exec(pendingSql(db.dialect()), {{QStringLiteral(":p1"), workstation}});
        // One matching row is enough; no row is read.
        return query.next();
    }

    bool CompanionHandoff::Add2Outbox(const QList<OutboxPair>& rows, const QString& kind, const QString& workstation)
    {
        // The check runs before the transaction. An unfinished list from today blocks every new
        // one from this workstation until its rows leave the pending state or the date changes.
        if (hasPending(workstation)) {
            return false;
        }
        Database& db = m_data.database();
        // All inserts share one transaction. An Error thrown by prepare or exec reaches run(),
        // which reports it as Failed.
        db.transaction([&] {
            // The statement is prepared once and re-bound for each pair. An empty list prepares,
            // inserts nothing and returns true.
            QSqlQuery query(db.db());
            if (!query.prepare(insertSql(db.dialect()))) {
                throw Error(Database::errorText(query.lastError()));
            }
            for (const OutboxPair& pair : rows) {
                query.bindValue(QStringLiteral(":MsgText"), pair.text);
                query.bindValue(QStringLiteral(":MsgMobNum"), pair.number);
                query.bindValue(QStringLiteral(":MsgType"), kind);
                query.bindValue(QStringLiteral(":MsgSts"), 1);
                query.bindValue(QStringLiteral(":InsUser"), workstation);
                if (!query.exec()) {
                    throw Error(Database::errorText(query.lastError()));
                }
            }
        });
        return true;
    }

    bool CompanionHandoff::OpenPrgNew(const QString& folder, const QString& fileName)
    {
        const QString program = QDir(folder).filePath(fileName);
        // A missing program file returns false without an attempt to start it.
        if (!QFileInfo(program).isFile()) {
            return false;
        }
        // Only a -1 from the platform call counts as not started; any other value counts as
        // started.
        return Platform::instance().startProcessAndWait(program, {}) != -1;
    }

    HandoffResult CompanionHandoff::run(SendMode mode,
                                        const QString& text,
                                        const QString& singleNumber,
                                        RowSource* rows,
                                        const QString& workstation,
                                        const QString& programFolder)
    {
        HandoffResult result;
        QList<OutboxPair> pairs;
        const QString kind = kindFor(mode);
        try {
            if (mode == SendMode::Single) {
                // A single send queues exactly one pair, the text and number as given. pairFor's
                // block, length and empty-text rules are not applied.
                pairs.append({text, singleNumber});
            } else if (mode == SendMode::NumberRange) {
                // The number range is reported at once and never queued. It still falls through to
                // start the program, with a progress of 0.
                result.outcome = HandoffResult::Outcome::NumberRange;
                result.messages << SendCore::kNumberRange;
            } else {
                // Every list mode needs a row source. Without one, the Error becomes a Failed
                // result before anything is queued.
                if (!rows) {
                    throw Error(QStringLiteral(".لیستی برای ارسال باز نیست"));
                }
                pairs.reserve(rows->count());
                rows->rewind();
                SendRow row;
                while (rows->next(row)) {
                    pairs.append(pairFor(row));
                }
            }
            // What T_Outbox cannot hold, or a text with a placeholder left unfilled, is refused
            // before anything is queued; a text is never cut.
            for (qsizetype i = 0; i < pairs.size(); ++i) {
                const OutboxPair& pair = pairs.at(i);
                // Positions are shown 1-based, so the pair at index 2 reads as row 3.
                const QString where = QStringLiteral("\n(ردیف %1، شماره %2)").arg(i + 1).arg(pair.number);
                // Checks run in order (text length, number length, placeholder), and the first
                // failing pair stops the scan. A 251-character text at index 4 refuses the list as
                // row 5, and nothing reaches Add2Outbox.
                if (pair.text.size() > kTextLength) {
                    result.outcome = HandoffResult::Outcome::Refused;
                    result.error = QStringLiteral(".متن پیام %1 نویسه دارد و صف برنامه جانبی بیش از %2 نویسه را نگه "
                                                  "نمی دارد؛ هیچ پیامی در صف قرار نگرفت")
                                       .arg(pair.text.size())
                                       .arg(kTextLength)
                                   + where;
                    return result;
                }
                if (pair.number.size() > kNumberLength) {
                    result.outcome = HandoffResult::Outcome::Refused;
                    result.error = QStringLiteral(".شماره %1 بیش از %2 نویسه دارد و در صف برنامه جانبی جا نمی گیرد؛ "
                                                  "هیچ پیامی در صف قرار نگرفت")
                                       .arg(pair.number)
                                       .arg(kNumberLength);
                    return result;
                }
                if (const QString placeholder = SendCore::unfilledPlaceholder(pair.text); !placeholder.isEmpty()) {
                    result.outcome = HandoffResult::Outcome::Refused;
                    result.error = QStringLiteral(".متن پیام جای خالی «%1» را پر نشده دارد؛ هیچ پیامی در صف قرار نگرفت")
                                       .arg(placeholder)
                                   + where;
                    return result;
                }
            }
            // For the number range the pair list is empty and this step is skipped.
            if (mode != SendMode::NumberRange) {
                // False means a list is still pending. Nothing is queued and queued stays 0, yet
                // the program is still started below.
                if (Add2Outbox(pairs, kind, workstation)) {
                    result.queued = int(pairs.size());
                } else {
                    result.outcome = HandoffResult::Outcome::Pending;
                    result.messages << kPending;
                }
            }
        } catch (const Error& e) {
            // A database error or a missing row source returns here, before the program is
            // started.
            result.outcome = HandoffResult::Outcome::Failed;
            result.error = e.message();
            return result;
        }
        // Reached for Queued, Pending and NumberRange alike. The call blocks until the program
        // ends.
        result.programStarted = OpenPrgNew(programFolder, programName());
        if (!result.programStarted) {
            result.messages << kStartFailed;
        }
        // Progress is the pair count even when nothing was queued because a list was pending.
        result.progress = mode == SendMode::NumberRange ? 0 : int(pairs.size());
        return result;
    }

} // namespace venor
