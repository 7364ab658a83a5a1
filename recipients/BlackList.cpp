/*
 * Stores and removes the numbers of T_SMS_BlackList. It also supplies the checks, questions and
 * messages that the window and the main list show around those calls. Adding runs a guarded insert
 * that writes a row only when the number is absent. Removing is a plain delete by number.
 */
#include "BlackList.h"

#include "Database.h"
#include "Jalali.h"

namespace venor::blacklist
{

    QString insertSql(const SqlDialect& d)
    {
        // SQL Server wraps the INSERT in IF NOT EXISTS. The tested number and the inserted number
        // use the separate placeholders :P_MOB and :P_MOB2, and add binds the same value to both.
        if (d.isSqlServer()) {
            return QStringLiteral(" IF NOT EXISTS (SELECT * FROM T_SMS_BlackList WHERE MOB =:P_MOB ) \r\n"
                                  " BEGIN INSERT INTO T_SMS_BlackList (MOB, NTH , InsDate ,Sts) VALUES (:P_MOB2, "
                                  ":P_NTH2 , :P_Date,1) END");
        }
        // SQLite has no IF: the same guard as one INSERT ... SELECT ... WHERE NOT EXISTS.
        return QStringLiteral(
            " INSERT INTO T_SMS_BlackList (MOB, NTH , InsDate ,Sts) SELECT :P_MOB2, :P_NTH2 , :P_Date,1 \r\n"
            " WHERE NOT EXISTS (SELECT * FROM T_SMS_BlackList WHERE MOB =:P_MOB ) ");
    }

    QString removeSql()
    {
        return QStringLiteral(" DELETE FROM T_SMS_BlackList WHERE MOB =:P_MOB ");
    }

    QString listSql()
    {
        return QStringLiteral("SELECT * FROM T_SMS_BlackList where 1=1  order by InsDate desc");
    }

    void add(Database& db, const QString& mob, const QString& name)
    {
        // All four placeholders are bound for either dialect's statement, and the date comes from
        // todayJalali.
        db.exec(insertSql(db.dialect()),
                {{QStringLiteral(":P_MOB"), mob},
                 {QStringLiteral(":P_MOB2"), mob},
                 {QStringLiteral(":P_NTH2"), name},
                 {QStringLiteral(":P_Date"), todayJalali()}});
    }

    void remove(Database& db, const QString& mob)
    {
        db.exec(removeSql(), {{QStringLiteral(":P_MOB"), mob}});
    }

    QString checkWindowEntry(const QString& mob, const QString& name)
    {
        // Only the length is checked: any 11 characters pass, and a 10-character number such as
        // 0912345678 is refused before the name is looked at.
        if (mob.size() != 11) {
            return QStringLiteral("شماره موبایل را به طور صحیح وارد نمایید!!!");
        }
        if (name.isEmpty()) {
            return QStringLiteral("نام طرف حساب را وارد نمایید!");
        }
        return {};
    }

    QString checkListRow(const QString& mob)
    {
        // The selected row is refused only when its number is empty.
        return mob.isEmpty() ? QStringLiteral("شماره موبایلی یافت نشد!!!") : QString();
    }

    QString addQuestion(const QString& name, const QString& mob)
    {
        // The name and the number each stand on a line of their own, separated by carriage
        // returns.
        return QStringLiteral("آیا برای ثبت طرف حساب ") + name + u'\r' + QStringLiteral(" به شماره ") + mob + u'\r'
               + QStringLiteral(" در لیست سیاه مطمئن هستید؟");
    }

    QString removeQuestion(const QString& name, const QString& mob)
    {
        return QStringLiteral("آیا برای خروج طرف حساب ") + name + u'\r' + QStringLiteral(" به شماره ") + mob + u'\r'
               + QStringLiteral(" از لیست سیاه مطمئن هستید؟");
    }

    QString addedMessage()
    {
        return QStringLiteral("اطلاعات با موفقیت ثبت گردید.");
    }

    QString removedMessage()
    {
        return QStringLiteral("عملیات با موفقیت انجام گردید.");
    }

} // namespace venor::blacklist
