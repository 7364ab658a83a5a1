/*
 * Builds a small SQLite agency for the recipient tests and reads selections back out of it. Each
 * inserting helper writes one row through bound parameters on the fixture's own TempDatabase: a
 * party, a black-list entry, a policy or an instalment. rows, table and names run a
 * RecipientQuery's own SQL and binds and read its columns by name. A test inserts what it needs
 * first and then runs one reading helper. setToday sets a static clock, so the fixed date lasts
 * beyond the fixture that set it.
 */
#pragma once

#include "Clock.h"
#include "Jalali.h"
#include "RecipientQuery.h"
#include "TempDatabase.h"

#include <QSqlRecord>
#include <QTest>

// A small hand-made agency: each test adds the rows it needs and runs one selection on SQLite.
class RecipientFixture
{
public:
    // The connection every helper writes through; it is public so tests can use path() and
    // scalar() directly.
    TempDatabase t;

    venor::Database& db()
    {
        return t.db();
    }
    const venor::SqlDialect& dialect()
    {
        return t.db().dialect();
    }

    // Empty gender, subGroup or region strings are bound as NULL rather than as '', so a test that
    // leaves them out gets null columns. mob and tt are QVariant so a test can pass QVariant() for
    // a missing number or date.
    void party(int cg,
               int cth,
               const QString& name,
               const QVariant& mob,
               const QVariant& tt,
               const QString& gender = {},
               const QString& subGroup = {},
               const QString& region = {})
    {
        t.db().exec(QStringLiteral("INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT, Jensiat, Secondry_grp, Location) "
                                   "VALUES (:cg, :cth, :n, :m, :t, :g, :s, :l)"),
                    {{":cg", cg},
                     {":cth", cth},
                     {":n", name},
                     {":m", mob},
                     {":t", tt},
                     {":g", gender.isEmpty() ? QVariant() : gender},
                     {":s", subGroup.isEmpty() ? QVariant() : subGroup},
                     {":l", region.isEmpty() ? QVariant() : region}});
    }
    // The name and insert date are fixed; only the number and Sts vary, and Sts defaults to 1.
    void blackList(const QString& mob, int sts = 1)
    {
        t.db().exec(
            QStringLiteral("INSERT INTO T_SMS_BlackList (MOB, NTH, InsDate, Sts) VALUES (:m, 'x', '1402/01/01', :s)"),
            {{":m", mob}, {":s", sts}});
    }
    // Inserts one policy and returns the largest ID in SUDUR afterwards, so the result is this
    // row's ID only while each new row takes the largest ID. That value is what instalment()
    // expects as policyId.
    qint64 policy(int holder,
                  const QString& line,
                  const QVariant& shb,
                  const QVariant& issued,
                  const QVariant& ends,
                  const QVariant& lineName = QStringLiteral("بدنه"),
                  int marketer = 0,
                  int insurer = 0)
    {
        t.db().exec(
            QStringLiteral("INSERT INTO SUDUR (CTH, Pursant_Codu, INS_COM_CD, CB, SH_B, NB, TA_SUDUR, QURTULUSH) "
                           "VALUES (:h, :p, :i, :cb, :shb, :nb, :is, :en)"),
            {{":h", holder},
             {":p", marketer},
             {":i", insurer},
             {":cb", line},
             {":shb", shb},
             {":nb", lineName},
             {":is", issued},
             {":en", ends}});
        return t.scalar(QStringLiteral("SELECT max(ID) FROM SUDUR")).toLongLong();
    }
    // amount and remaining are QVariant, so a test can store a value that is not a number, such as
    // the "abc" remaining amount in TestListsAndEntries.
    void instalment(int cg,
                    int cth,
                    qint64 policyId,
                    const QVariant& due,
                    const QString& kind,
                    const QString& state,
                    const QVariant& amount = 1000,
                    const QVariant& remaining = 500)
    {
        t.db().exec(
            QStringLiteral("INSERT INTO P_AQSAT (SUDUR_ID, CG, CTH, TA_QEST, NOE_AQSAT, VAZ, MAB_QEST, MAN_QEST) "
                           "VALUES (:s, :cg, :cth, :d, :k, :v, :a, :r)"),
            {{":s", policyId},
             {":cg", cg},
             {":cth", cth},
             {":d", due},
             {":k", kind},
             {":v", state},
             {":a", amount},
             {":r", remaining}});
    }

    // Fixes today (the Jalali date) for the database's functions and the client side alike.
    static void setToday(int y, int m, int d)
    {
        // The Jalali date is converted to Gregorian before Clock receives it.
        venor::Clock::setFixedToday(venor::jalali::toGregorian(y, m, d));
    }

    // One selected row; BlockSts goes through toInt, so a null status reads as 0.
    struct Row
    {
        QString name;
        QString mob;
        QString tt;
        QVariant paramText;
        int blockSts;
    };

    // Columns are looked up by name, so the statement must yield NTH, MOB, TT, ParamText and
    // BlockSts. A column that is missing gives an invalid QVariant, which reads as an empty string
    // or 0.
    QList<Row> rows(const venor::RecipientQuery& q)
    {
        QSqlQuery query = t.db().exec(q.sql(), q.binds());
        QList<Row> result;
        while (query.next()) {
            const QSqlRecord r = query.record();
            result.append({r.value(QStringLiteral("NTH")).toString(),
                           r.value(QStringLiteral("MOB")).toString(),
                           r.value(QStringLiteral("TT")).toString(),
                           r.value(QStringLiteral("ParamText")),
                           r.value(QStringLiteral("BlockSts")).toInt()});
        }
        return result;
    }

    // The whole rows listed, each "NTH|MOB|TT|ParamText", sorted: a list compared as a set of rows.
    QStringList table(const venor::RecipientQuery& q)
    {
        QStringList list;
        for (const Row& r : rows(q)) {
            // A null ParamText becomes an empty string here, so null and '' look the same in the
            // joined line.
            list << QStringList{r.name, r.mob, r.tt, r.paramText.toString()}.join(u'|');
        }
        // Sorting drops the server's order, so two lists compare as multisets: duplicates still
        // count.
        list.sort();
        return list;
    }

    // The names listed, sorted (the order of a list is the server's unless it says otherwise).
    QStringList names(const venor::RecipientQuery& q)
    {
        QStringList list;
        for (const Row& r : rows(q)) {
            list << r.name;
        }
        list.sort();
        return list;
    }
};
