/*
 * Writes and removes the generated number range, kept as group "Domain" in p_others_sms. generate
 * deletes the old range first, then checks the typed texts and parses them with wholeNumber. It
 * then hands the whole run to one statement from fillSql, which counts on the server in the
 * dialect's own way: a numbered cross join on SQL Server, a recursive CTE elsewhere.
 */
#include "NumberRange.h"

#include "Database.h"
#include "Error.h"

#include <QLocale>

namespace venor::range
{

    namespace
    {

        // Accepts only the characters 0 to 9. An empty text or any other character leaves ok false
        // and throws. A digit run too large for 64 bits, such as twenty nines, fails toLongLong
        // and throws too.
        qint64 wholeNumber(const QString& text)
        {
            bool digits = !text.isEmpty();
            for (const QChar c : text) {
                digits = digits && c >= u'0' && c <= u'9';
            }
            bool ok = false;
            const qint64 n = digits ? text.toLongLong(&ok) : 0;
            if (!ok) {
                throw notAWholeNumber(text);
            }
            return n;
        }

    } // namespace

    QString groupName()
    {
        return QStringLiteral("Domain");
    }

    QString removeSql()
    {
        return QStringLiteral("delete from p_others_sms where Group_Name=:p1");
    }

    void remove(Database& db)
    {
        db.exec(removeSql(), {{QStringLiteral(":p1"), groupName()}});
    }

    QString showSql()
    {
        return QStringLiteral("select * , '-' as ParamText , 0 AS BlockSts from p_others_sms where Group_Name=:p1");
    }

    QString fillSql(const SqlDialect& d)
    {
        // Numbers the rows of a triple cross join of sys.all_objects and keeps the first LAST + 1,
        // so i runs from 0 to LAST.
        if (d.isSqlServer()) {
            return QStringLiteral(
                "WITH n AS (SELECT TOP (CAST(:LAST AS bigint) + 1) ROW_NUMBER() OVER (ORDER BY (SELECT NULL)) - 1 AS i "
                "FROM sys.all_objects a CROSS JOIN sys.all_objects b CROSS JOIN sys.all_objects c) "
                "INSERT INTO p_others_sms (NTH, MOB, Group_Name) "
                "SELECT :NTH, '0' + CAST(CAST(:START AS bigint) + i AS varchar(20)), :GRP FROM n");
        }
        // The CTE yields i = 0 through LAST inclusive. With START 9120000000 and LAST 2 it stores
        // 09120000000, 09120000001 and 09120000002.
        return QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < :LAST) "
            "INSERT INTO p_others_sms (NTH, MOB, Group_Name) SELECT :NTH, '0' || (:START + i), :GRP FROM n");
    }

    Result generate(Database& db, const QString& startText, const QString& endText)
    {
        // Runs before any check, so every refusal below returns with no range stored.
        remove(db);
        Result result;
        // The rule is on the typed texts, not on the numbers, so a short text is refused before it
        // is parsed.
        if (startText.size() < 11 || endText.size() < 11) {
            result.message = QStringLiteral(".تعاد اعداد وارد شده برای شروع و پایان محدوده حداقل باید 11 عدد باشد");
            return result;
        }
        const qint64 start = wholeNumber(startText);
        const qint64 end = wholeNumber(endText);
        if (start > end) {
            result.message = QStringLiteral(".شماره شروع محدوده نمی تواند بزرگتر از شماره پایان محدوده باشد");
            return result;
        }
        // The difference is checked, not the count: end - start of 999999 passes and stores
        // exactly kMaxNumbers rows.
        if (end - start >= kMaxNumbers) {
            result.message =
                QStringLiteral(".یک محدوده حداکثر %1 شماره می تواند داشته باشد؛ محدوده کوچکتری وارد نمایید")
                    .arg(QLocale(QLocale::English).toString(kMaxNumbers));
            return result;
        }

        // One statement writes the whole range: the server counts from the start itself, so a
        // million numbers take one round trip and are stored whole or not at all.
        db.exec(fillSql(db.dialect()),
                {{QStringLiteral(":NTH"), QStringLiteral("ناشناس")},
                 {QStringLiteral(":GRP"), groupName()},
                 {QStringLiteral(":START"), start},
                 {QStringLiteral(":LAST"), end - start}});
        result.generated = true;
        result.count = end - start + 1;
        return result;
    }

} // namespace venor::range
