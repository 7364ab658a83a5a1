#include "NumberRange.h"

#include "Database.h"
#include "Error.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace venor::range {

namespace {

qint64 wholeNumber(const QString& text)
{
    bool digits = !text.isEmpty();
    for (const QChar c : text) {
        digits = digits && c >= u'0' && c <= u'9';
    }
    bool ok = false;
    const qint64 n = digits ? text.toLongLong(&ok) : 0;
    if (!ok) {
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return n;
}

} // namespace

QString groupName()
{
    return QStringLiteral("Domain");
}

void remove(Database& db)
{
    db.exec(QStringLiteral("delete from p_others_sms where Group_Name=:p1"), {{QStringLiteral(":p1"), groupName()}});
}

QString showSql()
{
    return QStringLiteral("select * , '-' as ParamText , 0 AS BlockSts from p_others_sms where Group_Name=:p1");
}

Result generate(Database& db, const QString& startText, const QString& endText)
{
    remove(db);
    Result result;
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
    if (end - start >= kMaxNumbers) {
        result.message = QStringLiteral(".یک محدوده حداکثر %1 شماره می تواند داشته باشد؛ محدوده کوچکتری وارد نمایید")
                             .arg(QLocale(QLocale::English).toString(kMaxNumbers));
        return result;
    }

    db.transaction([&] {
        QSqlQuery insert(db.db());
        if (!insert.prepare(QStringLiteral("insert into p_others_sms (NTH, MOB, Group_Name) values (:NTH, :MOB, :GRP)"))) {
            throw Error(Database::errorText(insert.lastError()));
        }
        const QString name = QStringLiteral("ناشناس");
        const QString group = groupName();
        for (qint64 n = start; n <= end; ++n) {
            insert.bindValue(QStringLiteral(":NTH"), name);
            insert.bindValue(QStringLiteral(":MOB"), QString(u'0' + QString::number(n)));
            insert.bindValue(QStringLiteral(":GRP"), group);
            if (!insert.exec()) {
                throw Error(Database::errorText(insert.lastError()));
            }
            if (n == end) {
                break; // the end may be the largest 64-bit number
            }
        }
    });
    result.generated = true;
    result.count = end - start + 1;
    return result;
}

} // namespace venor::range
