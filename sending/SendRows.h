#pragma once

#include "ForwardCursor.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace venor
{

    class Dataset;

    // One row of a ready-to-send list as the send reads it.
    struct SendRow
    {
        QString mob; // MOB as stored
        QString paramText; // the row's own text
        int blockSts = 0; // 1: the number is on the black list
    };

    // Where the send reads the rows of a list: a forward walk that can start again from the top
    // (the send walks the list twice: once to check it, once to send it). Every list reaches the send
    // through this interface, so the rows can come from an open dataset, a cursor or a plain list.
    class RowSource
    {
    public:
        virtual ~RowSource() = default;
        // The number of rows; throws venor::Error when the list cannot be read.
        virtual int count() = 0;
        // Back to the first row.
        virtual void rewind() = 0;
        // The next row; false after the last.
        virtual bool next(SendRow& row) = 0;
    };

    // Rows held in memory (tests, the command line, reminders).
    class ListRowSource : public RowSource
    {
    public:
        explicit ListRowSource(QList<SendRow> rows)
            : m_rows(std::move(rows))
        {
        }
        int count() override
        {
            return int(m_rows.size());
        }
        void rewind() override
        {
            m_at = 0;
        }
        bool next(SendRow& row) override
        {
            if (m_at >= m_rows.size()) {
                return false;
            }
            row = m_rows.at(m_at++);
            return true;
        }

    private:
        QList<SendRow> m_rows;
        qsizetype m_at = 0;
    };

    // The rows of an open list dataset, read through forward cursors over its statement with the
    // same values (Dataset::cursor), so a long list is never copied into memory. A list that is not
    // open cannot be counted: count() throws, so the send ends before anything is sent; so does a
    // read error partway through, rather than a list cut short.
    class DatasetRowSource : public RowSource
    {
    public:
        explicit DatasetRowSource(Dataset& dataset);
        int count() override;
        void rewind() override;
        bool next(SendRow& row) override;

    private:
        Dataset& m_dataset;
        std::optional<ForwardCursor> m_cursor;
        int m_count = -1;
        int m_mob = -1;
        int m_param = -1;
        int m_block = -1;
    };

    // An open list's statement and values, taken from its dataset on the window's thread, so a worker
    // reads the same rows on its own connection.
    struct ListStatement
    {
        QString name;
        QString sql;
        QVariantMap binds;

        // Throws venor::Error, as DatasetRowSource::count() does, for a list that is not open or has
        // no MOB column.
        static ListStatement of(const Dataset& dataset);
    };

    // The rows of a list's statement run again on another connection, read as DatasetRowSource
    // reads them (forward, texts whole, a read error thrown rather than a list cut short).
    class StatementRowSource : public RowSource
    {
    public:
        StatementRowSource(const Database& db, ListStatement list);
        int count() override;
        void rewind() override;
        bool next(SendRow& row) override;

    private:
        const Database& m_db;
        ListStatement m_list;
        std::optional<ForwardCursor> m_cursor;
        int m_count = -1;
        int m_mob = -1;
        int m_param = -1;
        int m_block = -1;
    };

} // namespace venor
