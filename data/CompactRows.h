#pragma once

#include <QList>
#include <QVariant>
#include <array>
#include <memory>
#include <vector>

class QSqlQuery;

namespace venor {

// The rows of a list that the grid has fetched, packed one after another in large pages (a tag,
// and the bytes of each value: integers and numbers as 8 bytes, texts as UTF-8), instead of one
// variant per value. Values come back as the driver gave them: NULL as an invalid variant.
class CompactRows
{
public:
    void clear();
    int size() const { return int(m_rows.size()); }

    // Appends the query's current row; text values of the columns in maxLengths (column ->
    // characters) are cut to that length.
    void append(const QSqlQuery& query, int columns, const QList<int>& maxLengths);
    QVariant value(int row, int column) const;
    // The bytes the rows take, for the benchmarks.
    qint64 bytes() const;

private:
    const QList<QVariant>& decoded(int row) const;

    static constexpr std::size_t kPageSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> m_pages;
    std::size_t m_pageUsed = kPageSize;
    std::vector<const char*> m_rows;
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
