#pragma once

#include <QList>
#include <QVariant>
#include <array>
#include <memory>
#include <vector>

class QSqlQuery;
class QTemporaryFile;

namespace venor
{

    // The rows of a list that the grid has fetched, packed one after another in pages of 1 MiB (a
    // tag, and the bytes of each value: integers and numbers as 8 bytes, texts as UTF-8), instead of
    // one variant per value. Values come back as the driver gave them: NULL as an invalid variant.
    //
    // Memory stays flat however far the grid scrolls: beyond residentPages pages, the page used
    // longest ago goes to a temporary file and comes back when one of its rows is asked for. When
    // no temporary file can be written the pages simply stay in memory.
    class CompactRows
    {
    public:
        static constexpr int kResidentPages = 32;

        explicit CompactRows(int residentPages = kResidentPages);
        ~CompactRows();
        CompactRows(const CompactRows&) = delete;
        CompactRows& operator=(const CompactRows&) = delete;

        void clear();
        int size() const
        {
            return int(m_rows.size());
        }

        // Appends the query's current row; text values of the columns in maxLengths (column ->
        // characters) are cut to that length.
        void append(const QSqlQuery& query, int columns, const QList<int>& maxLengths);
        // An invalid variant also for a row whose page could not be read back from its file.
        QVariant value(int row, int column) const;
        // The bytes the rows take in memory, and in the temporary file.
        qint64 bytes() const;
        qint64 spilledBytes() const;

    private:
        struct Page
        {
            std::unique_ptr<char[]> data; // null while the page is only in the file
            std::size_t capacity = 0;
            qint64 fileOffset = -1; // where the page was written, once it was
            quint64 lastUse = 0;
        };
        struct Where
        {
            quint32 page;
            quint32 offset;
        };

        const QList<QVariant>& decoded(int row) const;
        // The row's bytes, its page read back first when it is in the file; null when that fails.
        const char* rowBytes(int row) const;
        // Sends pages used longest ago to the file until at most m_residentPages stay in memory;
        // the page keep stays.
        void evict(std::size_t keep) const;

        static constexpr std::size_t kPageSize = 1 << 20;
        int m_residentPages;
        mutable std::vector<Page> m_pages;
        mutable int m_resident = 0;
        mutable quint64 m_clock = 0;
        mutable std::unique_ptr<QTemporaryFile> m_file;
        mutable bool m_fileFailed = false;
        std::size_t m_pageUsed = kPageSize;
        std::vector<Where> m_rows;
        QByteArray m_buffer;
        int m_columns = 0;

        // Recently decoded rows: the grid asks for the cells of the rows it paints again and again.
        struct Slot
        {
            int row = -1;
            QList<QVariant> values;
        };
        mutable std::array<Slot, 128> m_cache;
    };

} // namespace venor
