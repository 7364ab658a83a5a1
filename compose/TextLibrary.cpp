/*
 * Builds the statements and checks behind the window of stored message texts in P_SMS_TEXT, and
 * stores the message-length flag. types, fields and filterItems are fixed lists the window fills
 * its boxes from. listSql, insertSql and removeSql return statements with named binds, which save
 * and remove run on a Database. storeLimit writes the company flag and then reads it back into the
 * runtime settings.
 */
#include "TextLibrary.h"

#include "DataModule.h"
#include "Database.h"
#include "RuntimeSettings.h"

namespace venor::textlibrary
{

    QString prompt()
    {
        return QStringLiteral("انتخاب نمایید ...");
    }

    QStringList types()
    {
        return {QStringLiteral("تبریک"),
                QStringLiteral("مناسبت"),
                QStringLiteral("نظرسنجی"),
                QStringLiteral("مسابقه"),
                QStringLiteral("اطلاع رسانی"),
                QStringLiteral("هشدار"),
                QStringLiteral("متفرقه")};
    }

    const QList<Field>& fields()
    {
        static const QList<Field> kFields{
            {QStringLiteral("تاریخ صدور بیمه نامه"), QStringLiteral("{INS_DT}")},
            {QStringLiteral("تاریخ اتمام اعتبار بیمه نامه"), QStringLiteral("{INS_END_DT}")},
            {QStringLiteral("تاریخ سررسید قسط"), QStringLiteral("{QEST_DT}")},
            {QStringLiteral("نام و نام خانوادگی بیمه گذار"), QStringLiteral("{NTH2}")},
            {QStringLiteral("نام و نام خانوادگی بازاریاب"), QStringLiteral("{NTH3}")},
            {QStringLiteral("نام شرکت بیمه"), QStringLiteral("{NTH1}")},
            {QStringLiteral("تاریخ تولد طرف حساب"), QStringLiteral("{TT}")},
            {QStringLiteral("جنسیت طرف حساب"), QStringLiteral("{F_M}")},
            {QStringLiteral("شماره بیمه نامه"), QStringLiteral("{SH_B}")},
            {QStringLiteral("مبلغ قسط"), QStringLiteral("{QEST_AMT}")},
            {QStringLiteral("مانده قسط"), QStringLiteral("{QEST_REM}")},
            {QStringLiteral("وضعیت قسط"), QStringLiteral("{QEST_STS}")},
            {QStringLiteral("رشته بیمه"), QStringLiteral("{NB}")},
        };
        return kFields;
    }

    QStringList filterItems()
    {
        // "همه" occupies index 0 of the filter, so every type sits one place later than in
        // types().
        return QStringList{QStringLiteral("همه")} + types();
    }

    QString listSql(const QString& filterType, QVariantMap* binds)
    {
        // The "where 1=1" lets the type condition be appended with "and". With a null binds map,
        // the caller gets :p1 unbound.
        QString sql = QStringLiteral("SELECT * FROM P_SMS_TEXT where 1=1 ");
        if (!filterType.isEmpty() && filterType != QStringLiteral("همه")) {
            sql += QStringLiteral(" and TextType=:p1 ");
            if (binds) {
                binds->insert(QStringLiteral(":p1"), filterType);
            }
        }
        return sql;
    }

    QString appendField(const QString& text, int item)
    {
        // Item 0 is the prompt, so item k maps to fields().at(k - 1). For example, item 4 appends
        // " {NTH2}".
        if (item < 1 || item > fields().size()) {
            return text;
        }
        return text + u' ' + fields().at(item - 1).placeholder;
    }

    QString saveRefusal(const QString& text, int typeIndex)
    {
        if (text.isEmpty()) {
            return QStringLiteral(".متن پیام نمی تواند خالی باشد");
        }
        // Index 0 is the prompt and -1 means no item, so both are refused.
        if (typeIndex < 1 || typeIndex > types().size()) {
            return QStringLiteral(".نوع پیام نمی تواند خالی باشد");
        }
        return {};
    }

    QString insertSql(const SqlDialect& d)
    {
        // The new TextID is computed inside the insert. isNull turns the empty table's null max
        // into 0, which gives 0 + 1 = 1.
        return QStringLiteral("INSERT INTO  P_SMS_TEXT (TextID, TextDsc , TextType) select ")
               + d.isNull(QStringLiteral("max(TextID) "), QStringLiteral("0"))
               + QStringLiteral("+1 ,:P1 , :P2 FROM P_SMS_TEXT");
    }

    void save(const Database& db, const QString& text, const QString& type)
    {
        db.exec(insertSql(db.dialect()), {{QStringLiteral(":P1"), text}, {QStringLiteral(":P2"), type}});
    }

    QString removeSql()
    {
        return QStringLiteral("DELETE FROM P_SMS_TEXT WHERE TextID=:p1");
    }

    void remove(const Database& db, const QVariant& textId)
    {
        db.exec(removeSql(), {{QStringLiteral(":p1"), textId}});
    }

    int maxLengthFor(int smsTextLimit)
    {
        // Only the flag value 1 sets the limit of 252; any other value means no limit (0).
        return smsTextLimit == 1 ? 252 : 0;
    }

    void storeLimit(DataModule& data, RuntimeSettings& settings, bool limited)
    {
        // Only the first COMPANY row is the system's, as for the account settings.
        data.database().exec(DataModule::updateCompanySql(data.dialect(), QStringLiteral("En_MsgTextLimit=:p1")),
                             {{QStringLiteral(":p1"), limited ? 1 : 0}});
        // The flag is read back from the company row. If there is no row, the value just written
        // is used instead.
        Dataset& q = *data.QCompany;
        q.open(data.database(), DataModule::companySql(data.dialect()));
        settings.sms_text_limit =
            q.rowCount() > 0 ? q.value(0, QStringLiteral("En_MsgTextLimit")).toInt() : (limited ? 1 : 0);
    }

} // namespace venor::textlibrary
