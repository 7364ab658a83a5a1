/*
 * Keeps the other-recipient groups of p_others_sms: their names, the list statement, single-row
 * edits and spreadsheet import. Group names are stored with one space on each side (storedName)
 * and compared trimmed. The table has no key, so a row is edited by matching all four kColumns
 * values and at most one row is touched. Row indices 0 to 3 follow kColumns order. Imports run
 * through importRows, which checks the group and writes the file's rows in one transaction on a
 * copy of the connection.
 */
#include "OtherGroups.h"

#include "Database.h"
#include "DigitFolding.h"
#include "SpreadsheetImport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace venor::othergroups
{

    // This order is the Row layout: matchRow, updateRowSql and insertRow all index by it, so
    // reordering it changes which value lands in which column.
    const std::array<const char*, 4> kColumns{"NTH", "MOB", "TT", "Group_Name"};

    QString storedName(const QString& name)
    {
        // The name "abc" is stored as " abc ", five characters long. importRefusal counts these
        // two spaces against kGroupLength.
        return u' ' + name + u' ';
    }

    QString groupNamesSql(bool withoutDomain)
    {
        return withoutDomain
                   ? QStringLiteral("select distinct group_name  from p_others_sms where group_name <> 'Domain'")
                   : QStringLiteral("select distinct group_name  from p_others_sms");
    }

    QStringList groupNames(const Database& db, bool withoutDomain)
    {
        QStringList names;
        // Names come back in the database's order, one per distinct value, with their stored
        // spaces kept.
        QSqlQuery q = db.exec(groupNamesSql(withoutDomain));
        while (q.next()) {
            names.append(q.value(0).toString());
        }
        return names;
    }

    // newGroup gives the columns with no rows, and an empty chosen lists every group but "Domain".
    // With binds null, the caller must bind :p1 itself.
    QString listSql(bool newGroup, const QString& chosen, QVariantMap* binds)
    {
        QString sql = QStringLiteral(
            "select * , '-' as ParamText  , 0 AS BlockSts from p_others_sms where group_name<> 'Domain'  ");
        if (newGroup) {
            sql += QStringLiteral("AND 1=0");
        } else if (!chosen.isEmpty()) {
            sql += QStringLiteral(" and group_name=:p1");
            if (binds) {
                binds->insert(QStringLiteral(":p1"), chosen);
            }
        }
        return sql;
    }

    QStringList groupsNamed(const Database& db, const QString& name)
    {
        QStringList matches;
        // Reads every name, "Domain" included, and compares them trimmed. So " Friends " matches
        // "Friends", and a new group named "Domain" is refused while a range is stored.
        for (const QString& group : groupNames(db, false)) {
            if (group.trimmed() == name.trimmed()) {
                matches.append(group);
            }
        }
        return matches;
    }

    QString existingNameRefusal(const Database& db, const QString& name)
    {
        // An empty text means the name is free.
        if (groupsNamed(db, name).isEmpty()) {
            return {};
        }
        return QStringLiteral(".گروهی با نام «%1» وجود دارد و گروه جدید با این نام ساخته نمی شود\n"
                              "برای افزودن ردیفها به آن، «افزودن لیست به گروههای موجود» را انتخاب نمایید")
            .arg(name.trimmed());
    }

    QString deleteGroupSql()
    {
        return QStringLiteral("delete from p_others_sms where group_name=:p1");
    }

    QString groupRowCountSql()
    {
        return QStringLiteral("select count(*) from p_others_sms where group_name=:p1");
    }

    void deleteGroup(const Database& db, const QString& name)
    {
        // name must be the stored form, spaces included, because the match is exact.
        db.exec(deleteGroupSql(), {{QStringLiteral(":p1"), name}});
    }

    int groupRowCount(const Database& db, const QString& name)
    {
        QSqlQuery q = db.exec(groupRowCountSql(), {{QStringLiteral(":p1"), name}});
        // Gives 0 when the query returns no row.
        return q.next() ? q.value(0).toInt() : 0;
    }

    QString deleteGroupQuestion(const QString& name, int rows)
    {
        return QStringLiteral("گروه «%1» با %2 ردیف حذف شود؟").arg(name.trimmed()).arg(rows);
    }

    namespace
    {

        // "col = :o0" or "col IS NULL" for each column, binding the old values.
        QString matchRow(const Row& old, QVariantMap& binds)
        {
            QStringList parts;
            for (std::size_t i = 0; i < kColumns.size(); ++i) {
                const QString column = QString::fromLatin1(kColumns[i]);
                // "= NULL" never matches, so a null old value is matched with IS NULL and is not
                // bound. Each key is :o plus the column index. Old values {"a", "09...", null, " g
                // "} give NTH = :o0 AND MOB = :o1 AND TT IS NULL AND Group_Name = :o3.
                if (old[i].isNull()) {
                    parts.append(column + QStringLiteral(" IS NULL"));
                } else {
                    const QString key = QStringLiteral(":o%1").arg(i);
                    parts.append(column + QStringLiteral(" = ") + key);
                    binds.insert(key, old[i]);
                }
            }
            return parts.join(QStringLiteral(" AND "));
        }

        // The table has no key: of identical rows, any one is the row meant.
        QString oneRow(const SqlDialect& d, const QString& verb, const QString& rest, const QString& where)
        {
            // Without a limit, an UPDATE on one of two identical rows would change both. SQL
            // Server limits it with TOP (1); SQLite picks a single rowid through LIMIT 1.
            if (d.isSqlServer()) {
                return verb + QStringLiteral(" TOP (1) P_Others_sms ") + rest + QStringLiteral(" WHERE ") + where;
            }
            return verb + QStringLiteral(" P_Others_sms ") + rest
                   + QStringLiteral(" WHERE rowid = (SELECT rowid FROM P_Others_sms WHERE ") + where
                   + QStringLiteral(" LIMIT 1)");
        }

        QString mobileOf(const QString& cell)
        {
            QString mob = foldDigits(cell.trimmed());
            bool digits = !mob.isEmpty();
            for (QChar ch : mob) {
                // Only ASCII digits count after foldDigits. A cell that holds any other character
                // is returned trimmed and folded, with no zero added.
                digits = digits && ch.isDigit() && ch.unicode() < 128;
            }
            // Ten digits starting with 9 get the leading zero, so 9123456789 becomes 09123456789.
            if (digits && mob.size() == 10 && mob.startsWith(u'9')) {
                mob.prepend(u'0');
            }
            return mob;
        }

        QVariant valueOf(const QString& text)
        {
            // Empty cells are stored as NULL rather than as empty text.
            return text.isEmpty() ? QVariant() : QVariant(text);
        }

    } // namespace

    QString updateRowSql(const SqlDialect& d, const Row& old, int column, QVariantMap* binds)
    {
        // binds must point to a map that already holds :v, because it is dereferenced here. column
        // must be 0 to 3; updateRow checks this before calling.
        const QString where = matchRow(old, *binds);
        return oneRow(d,
                      QStringLiteral("UPDATE"),
                      QStringLiteral("SET ") + QString::fromLatin1(kColumns[std::size_t(column)])
                          + QStringLiteral(" = :v"),
                      where);
    }

    QString deleteRowSql(const SqlDialect& d, const Row& old, QVariantMap* binds)
    {
        const QString where = matchRow(old, *binds);
        if (d.isSqlServer()) {
            return QStringLiteral("DELETE TOP (1) FROM P_Others_sms WHERE ") + where;
        }
        // The same one-row limit as oneRow, written in DELETE's own FROM syntax.
        return QStringLiteral("DELETE FROM P_Others_sms WHERE rowid = (SELECT rowid FROM P_Others_sms WHERE ") + where
               + QStringLiteral(" LIMIT 1)");
    }

    QString insertRowSql()
    {
        return QStringLiteral("Insert into P_OTHERS_SMS (NTH , MOB , TT , Group_Name) values (:NTH, :MOB, :TT, :GRP)");
    }

    void updateRow(const Database& db, const Row& old, int column, const QVariant& value)
    {
        // A column outside kColumns is ignored, and the database is not touched.
        if (column < 0 || column >= int(kColumns.size())) {
            return;
        }
        QVariantMap binds{{QStringLiteral(":v"), value}};
        const QString sql = updateRowSql(db.dialect(), old, column, &binds);
        db.exec(sql, binds);
    }

    void deleteRow(const Database& db, const Row& old)
    {
        QVariantMap binds;
        const QString sql = deleteRowSql(db.dialect(), old, &binds);
        db.exec(sql, binds);
    }

    void insertRow(const Database& db, const Row& row)
    {
        db.exec(insertRowSql(),
                {{QStringLiteral(":NTH"), row[0]},
                 {QStringLiteral(":MOB"), row[1]},
                 {QStringLiteral(":TT"), row[2]},
                 {QStringLiteral(":GRP"), row[3]}});
    }

    QString importRefusal(bool newGroup, const QString& name)
    {
        if (name.trimmed().isEmpty()) {
            return newGroup ? QStringLiteral(".لطفا نام گروه جدید را وارد نمایید")
                            : QStringLiteral(".لطفا نام گروه مورد نظر را انتخاب نمایید");
        }
        // The length rule applies only to new names; an existing group's name is taken as listed.
        // The limit shown subtracts the two padding spaces.
        if (newGroup && storedName(name).size() > kGroupLength) {
            return QStringLiteral(".نام گروه طولانی است\nگروه حداکثر %1 حرف دارد").arg(kGroupLength - 2);
        }
        return {};
    }

    QString instructions()
    {
        return QStringLiteral(":دقت نماييد که نام شيت در فايل اکسل انتخابي برابر باشد با\rSheet1\r"
                              ":نام ستونها نيز در اين شيت به ترتيب برابر باشد با\rنام طرف حساب - موبایل - تاریخ تولد\r"
                              "(فایلهای xls، xlsx و csv خوانده می شوند؛ در نبود Sheet1 اولین شیت خوانده می شود)");
    }

    QString successMessage(int rows)
    {
        return QStringLiteral(".ورود اطلاعات از فایل با موفقیت انجام شد\nتعداد ردیفهای واردشده: %1").arg(rows);
    }

    namespace
    {

        // The rows of the file under `group` as it is stored; `beforeRows` checks the group inside the
        // transaction, so a second workstation cannot make the name meanwhile.
        int importRows(const Database& db,
                       const QString& path,
                       const QString& group,
                       const std::function<void(const Database&)>& beforeRows,
                       const std::function<void(int)>& progress)
        {
            int stored = 0;
            // The transaction runs on the copy work. beforeRows and the prepared insert use that
            // same connection, so the group check and the rows fall in one transaction.
            Database work = db;
            work.transaction([&] {
                beforeRows(work);
                QSqlQuery insert(work.db());
                // Prepared once and reused for every row; only the bound values change.
                if (!insert.prepare(insertRowSql())) {
                    throw Error(Database::errorText(insert.lastError()));
                }
                // The sheet's first row holds the column captions and is skipped, so stored counts
                // only inserted rows.
                bool header = true;
                auto storeRow = [&](const spreadsheet::SheetRow& row) {
                    if (header) {
                        header = false;
                        return;
                    }
                    const QString nth = row.cells.at(0).trimmed();
                    const QString mob = mobileOf(row.cells.at(1));
                    const QString tt = row.cells.at(2).trimmed();
                    const struct
                    {
                        const QString& value;
                        int length;
                        const char* caption;
                    } checks[] = {
                        {nth, kNameLength, "نام"}, {mob, kMobileLength, "موبایل"}, {tt, kDateLength, "تاریخ تولد"}};
                    // A bad cell throws at once, ending the import at that row. The thrown
                    // ImportRefused carries the file's row number and the column's caption.
                    for (const auto& check : checks) {
                        // A control character (a NUL and the like) is never typed: the file is damaged, and
                        // the gateway and the log would each see a different number.
                        if (std::any_of(check.value.cbegin(), check.value.cend(), [](QChar ch) {
                                return ch.category() == QChar::Other_Control;
                            })) {
                            throw ImportRefused(
                                QStringLiteral(".ردیف %1 فایل: %2 نویسه کنترلی (مانند NUL) دارد و هیچ ردیفی ثبت نشد")
                                    .arg(row.number)
                                    .arg(QString::fromUtf8(check.caption)));
                        }
                        // Lengths are counted after trimming; for the mobile, they are counted
                        // after foldDigits and any added leading zero.
                        if (check.value.size() > check.length) {
                            throw ImportRefused(
                                QStringLiteral(".ردیف %1 فایل: %2 بیش از %3 حرف است و هیچ ردیفی ثبت نشد\n%4")
                                    .arg(row.number)
                                    .arg(QString::fromUtf8(check.caption))
                                    .arg(check.length)
                                    .arg(check.value));
                        }
                    }
                    insert.bindValue(QStringLiteral(":NTH"), valueOf(nth));
                    insert.bindValue(QStringLiteral(":MOB"), valueOf(mob));
                    insert.bindValue(QStringLiteral(":TT"), valueOf(tt));
                    // group is bound as given: importFile passes the padded name, and
                    // importIntoGroup passes the stored name unchanged.
                    insert.bindValue(QStringLiteral(":GRP"), group);
                    if (!insert.exec()) {
                        throw Error(QStringLiteral(".ردیف %1 فایل ثبت نشد و هیچ ردیفی ثبت نشد\n%2")
                                        .arg(row.number)
                                        .arg(Database::errorText(insert.lastError())));
                    }
                    ++stored;
                };
                try {
                    // The 3 matches the three cells read by index above. A file that cannot be
                    // read becomes ImportRefused with a note appended.
                    spreadsheet::readRows(path, 3, storeRow, progress);
                } catch (const spreadsheet::Unreadable& e) {
                    throw ImportRefused(e.message() + QStringLiteral("\n(هیچ ردیفی ثبت نشد)"));
                }
            });
            return stored;
        }

    } // namespace

    int
    importFile(const Database& db, const QString& path, const QString& name, const std::function<void(int)>& progress)
    {
        // The name is checked before any database work; whether it already exists is checked
        // later, inside the transaction.
        const QString refusal = importRefusal(true, name);
        if (!refusal.isEmpty()) {
            throw ImportRefused(refusal);
        }
        const auto newName = [&name](const Database& work) {
            const QString exists = existingNameRefusal(work, name);
            if (!exists.isEmpty()) {
                throw ImportRefused(exists);
            }
        };
        // The rows carry storedName(name), the padded form that groupNames returns and groupsNamed
        // compares trimmed.
        return importRows(db, path, storedName(name), newName, progress);
    }

    int importIntoGroup(const Database& db,
                        const QString& path,
                        const QString& storedGroup,
                        const std::function<void(int)>& progress)
    {
        const QString refusal = importRefusal(false, storedGroup);
        if (!refusal.isEmpty()) {
            throw ImportRefused(refusal);
        }
        const auto exists = [&storedGroup](const Database& work) {
            // storedGroup is already in stored form, so no padding is added. A group exists only
            // while it has rows, and "Domain" is never accepted as a target.
            if (storedGroup == QLatin1String("Domain") || groupRowCount(work, storedGroup) == 0) {
                throw ImportRefused(
                    QStringLiteral(".گروه «%1» وجود ندارد و هیچ ردیفی ثبت نشد").arg(storedGroup.trimmed()));
            }
        };
        return importRows(db, path, storedGroup, exists, progress);
    }

} // namespace venor::othergroups
