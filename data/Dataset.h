#pragma once

#include "CompactRows.h"
#include "Database.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>

namespace venor
{

    class ForwardCursor;

    // One named dataset of the data module: a read-only query model that windows bind their grids to,
    // with the column titles of the office's grids. Every opening replaces the whole statement.
    //
    // A read error while rows are fetched is never taken for the end of the rows: an opening that
    // meets one throws, and one met later (as the grid scrolls) closes the dataset and is reported
    // through fetchFailed, so no part of a list is ever shown as the whole.
    //
    // A streamed dataset (the ready-to-send lists) reads through a forward cursor and keeps the rows
    // fetched so far packed (CompactRows): it opens with its first rows only and fetches the rest as
    // the grid scrolls, so a list of a million rows opens at once and takes little memory. What needs
    // every row walks cursor(), a fresh forward cursor over the same statement with the same values.
    class Dataset : public QSqlQueryModel
    {
        Q_OBJECT

    public:
        Dataset(const QString& name,
                QString initialStatement,
                QHash<QString, QString> captions,
                QObject* parent = nullptr);

        const QString& name() const
        {
            return m_name;
        }
        // The statement the dataset holds when the module is created.
        const QString& initialStatement() const
        {
            return m_initialStatement;
        }
        const QString& statement() const
        {
            return m_statement;
        }
        // The values bound to the open statement.
        const QVariantMap& binds() const
        {
            return m_binds;
        }
        // The connection the open statement runs on.
        const Database& database() const
        {
            return m_db;
        }
        bool isOpen() const
        {
            return m_open;
        }

        void setStreamed(bool streamed)
        {
            m_streamed = streamed;
        }
        bool isStreamed() const
        {
            return m_streamed;
        }

        // Runs sql with the values bound by name and shows its first rows; throws venor::Error with
        // the database's text (the dataset is then closed and shows no rows).
        void open(const Database& db, const QString& sql, const QVariantMap& binds = {});
        // Opens the initial statement.
        void open(const Database& db)
        {
            open(db, m_initialStatement);
        }
        void close();
        // Reads every row now (the model otherwise fetches as the grid scrolls). Throws venor::Error
        // on a read error; the dataset is then closed.
        void fetchAll();
        // A forward walk over the open statement, run again with the same values. Throws venor::Error
        // when the dataset is closed or the statement fails.
        ForwardCursor cursor() const;
        // The same with every text whole, as the statement gives it (the send reads the texts it
        // sends this way: a text is never cut on its way to a customer).
        ForwardCursor wholeCursor() const;

        // Values of a column longer than length characters are cut to it, as the dataset's field
        // of that size holds them.
        void setMaxLength(const QString& column, int length)
        {
            m_maxLengths.insert(column.toUpper(), length);
        }
        const QHash<QString, int>& maxLengths() const
        {
            return m_maxLengths;
        }

        // The columns of the open statement.
        QSqlRecord record() const;

        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
        QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        int columnCount(const QModelIndex& parent = QModelIndex()) const override;
        bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
        void fetchMore(const QModelIndex& parent = QModelIndex()) override;

        // Value of a column by name (letter case ignored) in a row; invalid when there is none.
        QVariant value(int row, const QString& column) const;
        int columnIndex(const QString& column) const;

        // Rows a streamed dataset opens with: a screen of the grid and some, so that a list whose rows
        // are few and far between shows without waiting for many more of them.
        static constexpr int kFirstRows = 64;
        // Rows fetched at a time after that.
        static constexpr int kFetchRows = 256;

    Q_SIGNALS:
        // A read error met after the opening; the dataset has been closed.
        void fetchFailed(const QString& text);

    private:
        void applyCaptions();
        // Reads up to count more rows of a streamed dataset. Returns the read error's text, if any.
        QString fetchRows(int count);
        // The error the driver left on the open statement, if any.
        QString pendingError() const;
        void failLater(const QString& text);
        // Tells the views of the rows fetched since they last heard.
        void showFetchedRows();

        QString m_name;
        QString m_initialStatement;
        QString m_statement;
        QVariantMap m_binds;
        Database m_db;
        QHash<QString, QString> m_captions; // upper-case column name -> title
        QHash<QString, int> m_maxLengths; // upper-case column name -> characters
        QHash<int, int> m_columnMaxLengths; // column index -> characters, for the open statement
        bool m_open = false;
        bool m_streamed = false;

        // Streamed: the cursor, the record of the open statement, and the rows fetched so far.
        QSqlQuery m_cursor;
        QSqlRecord m_record;
        CompactRows m_rows;
        int m_shownRows = 0;
        QList<int> m_rowMaxLengths;
        bool m_atEnd = true;
    };

} // namespace venor
