/*
 * Owns the program's datasets, each built with a name, its SQL and Persian column captions and
 * parented to this module, and supplies SQL text for the COMPANY row and for the next ids of three
 * tables. Most datasets get their SQL from one static name-to-statement table through datasetSql;
 * QCompany's SQL depends on the database dialect, and QAqsat has none. The four contact lists have
 * their ParamText column cut at 250 characters and are streamed.
 */
#include "DataModule.h"

#include "Error.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace venor
{

    namespace
    {
        // Column titles of the office's grids, by column.
        const QString kNth = QStringLiteral("نام طرف حساب");
        const QString kMob = QStringLiteral("موبایل");
        const QString kParam = QStringLiteral("متن پارامتریک");
        const QString kBlock = QStringLiteral("لیست سیاه");
    } // namespace

    // d is read from m_db, so m_db must be initialised first, as the member list does.
    DataModule::DataModule(Database db, QObject* parent)
        : QObject(parent)
        , m_db(std::move(db))
    {
        const SqlDialect& d = m_db.dialect();
        // Each dataset is a QObject child of this module and is deleted with it; the captions map
        // a column name, as the SQL returns it, to its title.
        auto make = [this](const char* name, const QString& sql, QHash<QString, QString> captions) {
            return new Dataset(QString::fromLatin1(name), sql, std::move(captions), this);
        };
        // The four contact lists share these titles, except that QAqsat titles TT differently.
        QP_TTHesab = make("QP_TTHesab",
                          datasetSql(QStringLiteral("QP_TTHesab")),
                          {{"NTH", kNth},
                           {"MOB", kMob},
                           {"TT", QStringLiteral("تاریخ تولد")},
                           {"ParamText", kParam},
                           {"BlockSts", kBlock}});
        QP_Others_sms = make("QP_Others_sms",
                             datasetSql(QStringLiteral("QP_Others_sms")),
                             {{"NTH", kNth},
                              {"MOB", kMob},
                              {"TT", QStringLiteral("تاریخ تولد")},
                              {"Group_Name", QStringLiteral("نام گروه")},
                              {"ParamText", kParam},
                              {"BlockSts", kBlock}});
        QP_TTHESAB_Adv = make("QP_TTHESAB_Adv",
                              datasetSql(QStringLiteral("QP_TTHESAB_Adv")),
                              {{"NTH", kNth},
                               {"MOB", kMob},
                               {"TT", QStringLiteral("تاریخ تولد")},
                               {"ParamText", kParam},
                               {"BlockSts", kBlock}});
        // The statement table has no entry for QAqsat, so it starts with an empty statement.
        QAqsat = make("QAqsat",
                      QString(),
                      {{"NTH", kNth},
                       {"MOB", kMob},
                       {"TT", QStringLiteral("سررسید قسط")},
                       {"ParamText", kParam},
                       {"BlockSts", kBlock}});
        // These three captions cover the columns that TextLibraryWindow shows.
        QP_SMS_TEXT = make("QP_SMS_TEXT",
                           datasetSql(QStringLiteral("QP_SMS_TEXT")),
                           {{"TextID", QStringLiteral("کد پیام")},
                            {"TextDsc", QStringLiteral("متن پیام")},
                            {"TextType", QStringLiteral("نوع پیام")}});
        // Built from the dialect rather than from the table, because the NULL default for
        // En_MsgTextLimit is written per dialect.
        QCompany = make("QCompany", companySql(d), {});
        QT_sms_Sendbox = make("QT_sms_Sendbox",
                              datasetSql(QStringLiteral("QT_sms_Sendbox")),
                              {{"ID", QStringLiteral("ردیف")},
                               {"FROM_NUM", QStringLiteral("فرستنده")},
                               {"TO_NUM", QStringLiteral("گیرنده")},
                               {"SMS_TEXT", QStringLiteral("متن پیام")},
                               {"SEND_DT", QStringLiteral("تاریخ ارسال")},
                               {"USER_ZEREV", QStringLiteral("حساب کاربری")},
                               {"RESPONSE_ID", QStringLiteral("شماره ارجاع")},
                               {"STS", QStringLiteral("وضعیت")}});
        QT_sms_Inbox = make("QT_sms_Inbox",
                            datasetSql(QStringLiteral("QT_sms_Inbox")),
                            {{"ID", QStringLiteral("ردیف")},
                             {"FROM_NUM", QStringLiteral("ارسال کننده")},
                             {"TO_NUM", QStringLiteral("دریافت کننده")},
                             {"SMS_TEXT", QStringLiteral("متن پیام")},
                             {"Receive_DT", QStringLiteral("تاریخ دریافت")},
                             {"USER_ZEREV", QStringLiteral("حساب کاربری")},
                             {"Receive_SA", QStringLiteral("ساعت دریافت")},
                             {"Msg_ID", QStringLiteral("شماره پیام")}});
        QT_Sms_Vote = make("QT_Sms_Vote",
                           datasetSql(QStringLiteral("QT_Sms_Vote")),
                           {{"VOTE_ID", QStringLiteral("شماره نظر سنجی")},
                            {"VOTE_TITLE", QStringLiteral("عنوان نظر سنجی/مسابقه")},
                            {"BEGIN_DT", QStringLiteral("شروع")},
                            {"END_DT", QStringLiteral("پایان")}});
        QT_Sms_Vote_Dt = make("QT_Sms_Vote_Dt",
                              datasetSql(QStringLiteral("QT_Sms_Vote_Dt")),
                              {{"ID", QStringLiteral("ردیف")},
                               {"VOTE_ID", QStringLiteral("شماره نظر سنجی")},
                               {"SMS_OPTION", QStringLiteral("گزینه نظر سنجی/مسابقه")},
                               {"SMS_OPTION_SYNONYM", QStringLiteral("پاسخ متناظر گزینه")},
                               {"IS_Correct", QStringLiteral("پاسخ صحیح")}});
        QT_SMS_BlackList = make("QT_SMS_BlackList",
                                datasetSql(QStringLiteral("QT_SMS_BlackList")),
                                {{"MOB", QStringLiteral("شماره موبایل")},
                                 {"NTH", QStringLiteral("نام طرف حساب")},
                                 {"InsDate", QStringLiteral("تاریخ درج")},
                                 {"Sts", QStringLiteral("وضعیت")}});
        QT_Auto_Response = make("QT_Auto_Response",
                                datasetSql(QStringLiteral("QT_Auto_Response")),
                                {{"ID", QStringLiteral("ردیف")},
                                 {"Receive_Text", QStringLiteral("متن دریافتی")},
                                 {"Response_Text", QStringLiteral("متن پاسخ")},
                                 {"BEGIN_DT", QStringLiteral("شروع دروه")},
                                 {"END_DT", QStringLiteral("اتمام دوره")},
                                 {"Sts", QStringLiteral("وضعیت")}});
        // The per-row message text is a field of 250 characters: longer texts are cut. The lists are
        // read as the grid scrolls, whatever their size.
        for (Dataset* list : {QP_TTHesab, QP_Others_sms, QP_TTHESAB_Adv, QAqsat}) {
            list->setMaxLength(QStringLiteral("ParamText"), 250);
            list->setStreamed(true);
        }
    }

    // The datasets go with the module as its QObject children.
    DataModule::~DataModule() = default;

    // The same twelve datasets the constructor made, in the same order.
    QList<Dataset*> DataModule::datasets() const
    {
        return {QP_TTHesab,
                QP_Others_sms,
                QP_TTHESAB_Adv,
                QAqsat,
                QP_SMS_TEXT,
                QCompany,
                QT_sms_Sendbox,
                QT_sms_Inbox,
                QT_Sms_Vote,
                QT_Sms_Vote_Dt,
                QT_SMS_BlackList,
                QT_Auto_Response};
    }

    namespace
    {

        // Built once, on the first call, as a function-local static.
        const QHash<QString, QString>& datasetStatements()
        {
            // ParamText and BlockSts are constant columns in the contact lists: ' - ' in
            // QP_TTHesab and an empty text in the other two, with 0 as BlockSts in all three. The
            // CR LF inside the QP_TTHESAB_Adv statement is only white space to the SQL.
            static const QHash<QString, QString> statements{
                {QStringLiteral("QP_TTHesab"),
                 QStringLiteral(
                     "SELECT CG , CTH , NTH , MOB , TT , ' - ' AS ParamText , 0 AS BlockSts   FROM P_TTHESAB")},
                {QStringLiteral("QP_Others_sms"),
                 QStringLiteral("SELECT * ,'' as ParamText , 0 AS BlockSts  FROM P_Others_sms")},
                {QStringLiteral("QP_TTHESAB_Adv"),
                 QStringLiteral("SELECT CG , CTH , NTH , MOB , TT , Jensiat , Secondry_grp , Location\r\n"
                                ",'' as ParamText ,0 AS BlockSts   FROM P_TTHESAB")},
                {QStringLiteral("QP_SMS_TEXT"), QStringLiteral("SELECT * FROM P_SMS_TEXT")},
                {QStringLiteral("QT_sms_Sendbox"), QStringLiteral("select * from T_sms_Sendbox")},
                {QStringLiteral("QT_sms_Inbox"), QStringLiteral("SELECT * FROM T_sms_Inbox")},
                {QStringLiteral("QT_Sms_Vote"), QStringLiteral("SELECT * FROM T_Sms_Vote")},
                {QStringLiteral("QT_Sms_Vote_Dt"), QStringLiteral("SELECT * FROM T_Sms_Vote_Dt")},
                {QStringLiteral("QT_SMS_BlackList"), QStringLiteral("select * from T_SMS_BlackList")},
                {QStringLiteral("QT_Auto_Response"), QStringLiteral("SELECT * FROM T_AUTO_RESPONSE")},
            };
            return statements;
        }

    } // namespace

    QString DataModule::datasetSql(const QString& name)
    {
        // An unknown name gives an empty string, which is QHash::value's default.
        return datasetStatements().value(name);
    }

    QStringList DataModule::datasetNames()
    {
        // Sorted because QHash keeps no order; QAqsat and QCompany are not among these names.
        QStringList names = datasetStatements().keys();
        names.sort();
        return names;
    }

    // All three max-id statements name their result my_id.
    QString DataModule::lastAutoResponseIdSql()
    {
        return QStringLiteral("select max(id) as my_id from T_Auto_Response where 1=1");
    }

    QString DataModule::lastVoteIdSql()
    {
        return QStringLiteral("select max(vote_id) as my_id from t_sms_vote where 1=1");
    }

    QString DataModule::lastVoteDtIdSql()
    {
        return QStringLiteral("select max(id) as my_id from t_sms_vote_dt where 1=1");
    }

    QString DataModule::insertCompanySql(const QStringList& columns)
    {
        // Placeholders are the column names with a colon: {a, b} gives INSERT INTO COMPANY (a, b)
        // VALUES (:a, :b), so binds use ":" plus the column name.
        return QStringLiteral("INSERT INTO COMPANY (") + columns.join(QStringLiteral(", "))
               + QStringLiteral(") VALUES (:") + columns.join(QStringLiteral(", :")) + u')';
    }

    qint64 DataModule::newAutoResponseId() const
    {
        // One more than what QID returns for the max-id statement.
        return QID(lastAutoResponseIdSql()) + 1;
    }

    qint64 DataModule::newVoteId() const
    {
        return QID(lastVoteIdSql()) + 1;
    }

    qint64 DataModule::newVoteDtId() const
    {
        return QID(lastVoteDtIdSql()) + 1;
    }

    QString DataModule::updateCompanySql(const SqlDialect& d, const QString& assignments)
    {
        // SQL Server has no LIMIT, so a common table expression with TOP (1) is updated instead.
        // assignments is appended as given, so it must be a SET list such as a = :a.
        if (d.isSqlServer()) {
            return QStringLiteral("WITH first_row AS (SELECT TOP (1) * FROM COMPANY) UPDATE first_row SET ")
                   + assignments;
        }
        // Other dialects find the first row by rowid through LIMIT 1; without ORDER BY, which row
        // counts as first is left to the database, as in the SQL Server form.
        return QStringLiteral("UPDATE COMPANY SET ") + assignments
               + QStringLiteral(" WHERE rowid = (SELECT rowid FROM COMPANY LIMIT 1)");
    }

    QString DataModule::companySql(const SqlDialect& d)
    {
        // En_MsgTextLimit goes through the dialect's isNull with 1 as the default, so
        // company::load reads 1 for a NULL.
        return QStringLiteral("SELECT SMS_USER , SMS_PASS, sms_company,")
               + d.isNull(QStringLiteral("En_MsgTextLimit"), QStringLiteral("1"))
               + QStringLiteral(" as En_MsgTextLimit , SMS_SENDER  FROM COMPANY");
    }

} // namespace venor
