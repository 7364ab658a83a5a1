#pragma once

#include "Database.h"
#include "Dataset.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace venor
{

    // The data module: the one database connection, the datasets that several windows share and the
    // reads of the largest key (QID). Created right after the main window; lives until exit.
    class DataModule : public QObject
    {
        Q_OBJECT

    public:
        explicit DataModule(Database db, QObject* parent = nullptr);
        ~DataModule() override;

        Database& database()
        {
            return m_db;
        }
        const Database& database() const
        {
            return m_db;
        }
        const SqlDialect& dialect() const
        {
            return m_db.dialect();
        }

        // The shared datasets, by their names in the office software.
        Dataset* QP_TTHesab;
        Dataset* QP_Others_sms;
        Dataset* QP_TTHESAB_Adv;
        Dataset* QAqsat;
        Dataset* QP_SMS_TEXT;
        Dataset* QCompany;
        Dataset* QT_sms_Sendbox;
        Dataset* QT_sms_Inbox;
        Dataset* QT_Sms_Vote;
        Dataset* QT_Sms_Vote_Dt;
        Dataset* QT_SMS_BlackList;
        Dataset* QT_Auto_Response;
        QList<Dataset*> datasets() const;

        // QID: the value of a "select max(key) as my_id from table where 1=1" statement; 0 when empty.
        qint64 QID(const QString& sql) const
        {
            return m_db.maxId(sql);
        }

        // Keys of rows started in a grid: the largest key present plus 1 (1 in an empty table).
        qint64 newAutoResponseId() const;
        qint64 newVoteId() const;
        qint64 newVoteDtId() const;

        // The statements, in the dialect's form (SQL Server: the office database's own text).
        static QString companySql(const SqlDialect& d);
        // The statement of a fixed dataset by its name (QP_TTHesab, QP_SMS_TEXT, QT_sms_Inbox, ...).
        static QString datasetSql(const QString& name);
        static QStringList datasetNames();
        static QString lastAutoResponseIdSql();
        static QString lastVoteIdSql();
        static QString lastVoteDtIdSql();
        // The first COMPANY row's insert, each column bound as :column.
        static QString insertCompanySql(const QStringList& columns);
        // UPDATE of the first COMPANY row as companySql reads it (the agency's settings row; the
        // table has no key of its own), with assignments such as "sms_user = :sms_user".
        static QString updateCompanySql(const SqlDialect& d, const QString& assignments);

    private:
        Database m_db;
    };

} // namespace venor
