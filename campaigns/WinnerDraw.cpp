/*
 * Draws the winners of a competition from a seed and records them. eligible reads the candidates
 * and sorts them by their number text. pick turns a seed into distinct indices into that sorted
 * list. draw checks the request, maps the indices to candidates and inserts one row per winner
 * inside a database transaction. The parse functions turn the operator's typed count and seed into
 * values, the message functions give the texts the window shows, and the SQL functions return the
 * statements that draw and the winners list run.
 */
#include "WinnerDraw.h"

#include "Clock.h"
#include "Database.h"
#include "DigitFolding.h"
#include "Error.h"
#include "Jalali.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <numeric>
#include <random>

namespace venor::winners
{

    namespace
    {

        // A uniform value in [0, bound) from the generator's raw output, by rejection: the standard
        // distributions may differ between library implementations, this one does not.
        quint64 uniformBelow(std::mt19937_64& gen, quint64 bound)
        {
            // limit is the largest multiple of bound that does not exceed the maximum, and values
            // at or above it are drawn again so every remainder is equally likely. For bound 3,
            // the maximum % 3 is 0, so limit is the maximum itself. Only that one value is
            // rejected, leaving 2^64-1 values, which is a multiple of 3.
            const quint64 limit = std::numeric_limits<quint64>::max() - std::numeric_limits<quint64>::max() % bound;
            quint64 value = 0;
            do {
                value = gen();
            } while (value >= limit);
            return value % bound;
        }

    } // namespace

    QList<int> pick(quint32 seed, int population, int k)
    {
        // Nothing is drawn for an empty population or for a count of zero or less. A count above
        // the population is cut down to the population.
        if (population <= 0 || k <= 0) {
            return {};
        }
        k = std::min(k, population);
        std::mt19937_64 gen(seed);
        // order starts as 0..population-1. Each step swaps the chosen index into position i, so
        // that index is never chosen again.
        std::vector<int> order(static_cast<size_t>(population));
        std::iota(order.begin(), order.end(), 0);
        QList<int> chosen;
        chosen.reserve(k);
        // Partial Fisher-Yates: position i takes a uniformly chosen remaining index.
        for (int i = 0; i < k; ++i) {
            // j lies in [i, population). For population 5 and k 2, the first j is 0..4 and the
            // second is 1..4, ranging over the four indices still unchosen.
            const int j = i + int(uniformBelow(gen, quint64(population - i)));
            std::swap(order[size_t(i)], order[size_t(j)]);
            chosen.append(order[size_t(i)]);
        }
        return chosen;
    }

    QList<Candidate> eligible(Database& db, qint64 voteId)
    {
        const polls::Statement s = polls::eligibleNumbers(voteId);
        QSqlQuery q = db.exec(s.sql, s.binds);
        QList<Candidate> list;
        while (q.next()) {
            list.append({q.value(0).toString(),
                         q.value(1).toLongLong(),
                         q.value(2).toString(),
                         q.value(3).toString(),
                         q.value(4).toString()});
        }
        // By the number's own text, whatever the server's collation orders.
        std::sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
            // Rows that share a number fall back to inboxId. This fixes the order completely, and
            // with it the candidates that pick's indices map to.
            return a.number == b.number ? a.inboxId < b.inboxId : a.number < b.number;
        });
        return list;
    }

    std::optional<int> parseCount(const QString& typed)
    {
        bool ok = false;
        // Whitespace is trimmed before the digits are folded. " 3 " gives 3, while "0", "-2" or
        // any text that toInt rejects gives nullopt.
        const int n = foldDigits(typed.trimmed()).toInt(&ok);
        if (!ok || n <= 0) {
            return std::nullopt;
        }
        return n;
    }

    std::optional<quint32> parseSeed(const QString& typed, bool* ok)
    {
        const QString text = foldDigits(typed.trimmed());
        // Empty text is not an error: it returns no value with ok true. Typed text that fails to
        // parse returns ok false instead.
        if (text.isEmpty()) {
            *ok = true;
            return std::nullopt;
        }
        bool parsed = false;
        const qulonglong value = text.toULongLong(&parsed);
        *ok = parsed && value <= 0xFFFFFFFFULL;
        if (!*ok) {
            return std::nullopt;
        }
        return quint32(value);
    }

    quint32 freshSeed()
    {
        // Comes from the system generator, so a fresh seed cannot itself be repeated. The draw
        // becomes repeatable once its seed is stored with the rows.
        return QRandomGenerator::system()->generate();
    }

    QString countInvalidMessage()
    {
        return QStringLiteral(".تعداد برندگان باید عددی بزرگتر از صفر باشد");
    }

    QString seedInvalidMessage()
    {
        return QStringLiteral(".کد قرعه کشی باید عددی بین 0 و 4294967295 باشد یا خالی بماند");
    }

    QString noCorrectOptionMessage()
    {
        return QStringLiteral(".برای این مسابقه هیچ گزینه ای به عنوان پاسخ صحیح ثبت نشده است");
    }

    QString tooFewMessage(int eligible, int wanted)
    {
        return QStringLiteral(".تعداد شرکت کنندگانی که پاسخ صحیح داده اند (%1) از تعداد برندگان درخواستی (%2) کمتر است")
            .arg(eligible)
            .arg(wanted);
    }

    QString drawnMessage(const Draw& draw)
    {
        return QStringLiteral(".قرعه کشی شماره %1 با کد %2 انجام شد و %3 برنده ثبت گردید")
            .arg(draw.drawId)
            .arg(draw.seed)
            .arg(draw.winners.size());
    }

    Draw draw(Database& db, qint64 voteId, int k, quint32 seed)
    {
        // Every check runs before anything is written: first the count, then a correct option for
        // the competition, then enough candidates.
        if (k <= 0) {
            throw Error(countInvalidMessage());
        }
        if (!polls::hasCorrectOption(db, voteId)) {
            throw Error(noCorrectOptionMessage());
        }
        const QList<Candidate> pool = eligible(db, voteId);
        if (pool.size() < k) {
            throw Error(tooFewMessage(int(pool.size()), k));
        }
        Draw result;
        result.seed = seed;
        // The indices are positions in the sorted pool, and winners keep the drawn order, so the
        // first index picked becomes rank 1.
        for (int index : pick(seed, int(pool.size()), k)) {
            result.winners.append(pool.at(index));
        }
        // Date and time are taken once, so every winner row of one draw carries the same DRAW_DT
        // and DRAW_SA.
        const QDateTime now = Clock::now();
        const QString date = AddZeroToDate(MiladiToShamsi(now.date()));
        const QString time = now.time().toString(QStringLiteral("HH:mm:ss"));
        db.transaction([&] {
            // Both keys are read inside the transaction, alongside the inserts that use them. The
            // draw number is one above the stored maximum DRAW_ID, and each row takes the next ID
            // after the stored maximum ID.
            result.drawId = db.maxId(lastDrawIdSql()) + 1;
            qint64 id = db.maxId(lastWinnerIdSql());
            int rank = 0;
            for (const Candidate& w : result.winners) {
                // The seed is stored as text in DRAW_SEED, and ranks start at 1.
                db.exec(insertWinnerSql(),
                        {{QStringLiteral(":ID"), ++id},
                         {QStringLiteral(":VOTE_ID"), voteId},
                         {QStringLiteral(":DRAW_ID"), result.drawId},
                         {QStringLiteral(":DRAW_SEED"), QString::number(seed)},
                         {QStringLiteral(":DRAW_DT"), date},
                         {QStringLiteral(":DRAW_SA"), time},
                         {QStringLiteral(":WIN_RANK"), ++rank},
                         {QStringLiteral(":FROM_NUM"), w.number},
                         {QStringLiteral(":Inbox_ID"), w.inboxId},
                         {QStringLiteral(":SMS_TEXT"), w.text},
                         {QStringLiteral(":Receive_DT"), w.receiveDate}});
            }
        });
        return result;
    }

    QString lastDrawIdSql()
    {
        return QStringLiteral("select max(DRAW_ID) as my_id from T_Sms_Vote_Winner where 1=1");
    }

    QString lastWinnerIdSql()
    {
        return QStringLiteral("select max(ID) as my_id from T_Sms_Vote_Winner where 1=1");
    }

    QString insertWinnerSql()
    {
        return QStringLiteral("insert into T_Sms_Vote_Winner (ID, VOTE_ID, DRAW_ID, DRAW_SEED, DRAW_DT, DRAW_SA,"
                              " WIN_RANK, FROM_NUM, Inbox_ID, SMS_TEXT, Receive_DT)"
                              " values (:ID, :VOTE_ID, :DRAW_ID, :DRAW_SEED, :DRAW_DT, :DRAW_SA,"
                              " :WIN_RANK, :FROM_NUM, :Inbox_ID, :SMS_TEXT, :Receive_DT)");
    }

    polls::Statement list(qint64 voteId)
    {
        // The \r\n sequences are only line breaks inside the statement text.
        return {QStringLiteral(
                    "select DRAW_ID, DRAW_SEED, DRAW_DT, DRAW_SA, WIN_RANK, FROM_NUM, SMS_TEXT, Receive_DT, VOTE_ID\r\n"
                    "from T_Sms_Vote_Winner where VOTE_ID=:p1\r\n"
                    "order by DRAW_ID desc, WIN_RANK"),
                {{QStringLiteral(":p1"), voteId}}};
    }

} // namespace venor::winners
