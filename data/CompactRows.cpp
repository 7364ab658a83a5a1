/*
 * Packs the rows of a query into byte pages and reads single values back out of them. append
 * encodes the query's current row into m_buffer as a one-byte tag per column followed by that
 * value's bytes, copies the result into the last page or a new one, and records the page and
 * offset in m_rows. value goes through decoded, which caches recently decoded rows, and through
 * rowBytes, which reads an evicted page back from the temporary file; evict writes the pages used
 * longest ago to that file. Page state, the use clock and the file are mutable because reading may
 * load and evict pages.
 */
#include "CompactRows.h"

#include "TextCut.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>

namespace venor
{

    namespace
    {
        // Every value starts with one of these bytes; decoded turns Null, and any byte it does not
        // know, into an invalid variant.
        enum Tag : char
        {
            Null = 0,
            Integer = 1,
            Real = 2,
            Text = 3,
            Bytes = 4,
            Boolean = 5
        };

        // Copies the value's bytes as they sit in memory; decoded copies them back the same way
        // within the same process.
        void put(QByteArray& out, const void* data, qsizetype size)
        {
            out.append(static_cast<const char*>(data), size);
        }

        void putLength(QByteArray& out, quint32 n)
        {
            put(out, &n, sizeof n);
        }
    } // namespace

    CompactRows::CompactRows(int residentPages)
        : m_residentPages(std::max(1, residentPages))
    {
    }

    CompactRows::~CompactRows() = default;

    void CompactRows::clear()
    {
        m_pages.clear();
        m_pages.shrink_to_fit();
        m_resident = 0;
        m_file.reset(); // the temporary file goes with it
        m_fileFailed = false;
        m_rows.clear();
        m_rows.shrink_to_fit();
        m_pageUsed = kPageSize;
        m_buffer.clear();
        m_columns = 0;
        // Cached rows are dropped here; otherwise a new row with an old row's index would get the
        // old values.
        for (Slot& slot : m_cache) {
            slot = Slot();
        }
    }

    void CompactRows::evict(std::size_t keep) const
    {
        // Example: with 32 resident pages, appending a 33rd brings m_resident to 33, and one page
        // goes to the file.
        while (m_resident > m_residentPages && !m_fileFailed) {
            // The page being filled, and the one just read back, stay.
            std::size_t oldest = m_pages.size();
            // The bound i + 1 < size leaves out the last page, the one being filled; among the
            // rest, the resident page with the lowest lastUse that is not keep is chosen.
            for (std::size_t i = 0; i + 1 < m_pages.size(); ++i) {
                if (m_pages[i].data && i != keep
                    && (oldest == m_pages.size() || m_pages[i].lastUse < m_pages[oldest].lastUse)) {
                    oldest = i;
                }
            }
            if (oldest == m_pages.size()) {
                return;
            }
            Page& page = m_pages[oldest];
            if (page.fileOffset < 0) {
                // A page is written once: it no longer changes when the next one has started.
                if (!m_file) {
                    m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/venor-list-XXXXXX"));
                    if (!m_file->open()) {
                        m_fileFailed = true;
                        return;
                    }
                }
                // Pages go to the end of the file in eviction order, so their offsets follow that
                // order, not their page numbers.
                const qint64 at = m_file->size();
                if (!m_file->seek(at)
                    || m_file->write(page.data.get(), qint64(page.capacity)) != qint64(page.capacity)) {
                    m_fileFailed = true; // the rows stay in memory
                    return;
                }
                page.fileOffset = at;
            }
            page.data.reset();
            --m_resident;
        }
    }

    const char* CompactRows::rowBytes(int row) const
    {
        const Where where = m_rows[std::size_t(row)];
        Page& page = m_pages[where.page];
        if (!page.data) {
            page.data.reset(new char[page.capacity]);
            // A page without data has already been written, so its offset is valid; a failed read
            // frees the buffer again so the page still counts as absent.
            if (!m_file || !m_file->seek(page.fileOffset)
                || m_file->read(page.data.get(), qint64(page.capacity)) != qint64(page.capacity)) {
                page.data.reset();
                return nullptr;
            }
            ++m_resident;
            // The page is stamped before evict so it is the newest, and it is passed as keep so it
            // cannot be the one sent back out.
            page.lastUse = ++m_clock;
            evict(where.page);
        }
        page.lastUse = ++m_clock;
        return page.data.get() + where.offset;
    }

    void CompactRows::append(const QSqlQuery& query, int columns, const QList<int>& maxLengths)
    {
        // Overwritten on each append, so every row is decoded with the last count given.
        m_columns = columns;
        m_buffer.clear();
        for (int c = 0; c < columns; ++c) {
            const QVariant v = query.value(c);
            if (v.isNull()) {
                m_buffer.append(char(Null));
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong: {
                const qint64 n = v.toLongLong();
                m_buffer.append(char(Integer));
                put(m_buffer, &n, sizeof n);
                break;
            }
            case QMetaType::Double: {
                const double x = v.toDouble();
                m_buffer.append(char(Real));
                put(m_buffer, &x, sizeof x);
                break;
            }
            case QMetaType::Bool:
                m_buffer.append(char(Boolean)).append(char(v.toBool() ? 1 : 0));
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                m_buffer.append(char(Bytes));
                putLength(m_buffer, quint32(bytes.size()));
                m_buffer.append(bytes);
                break;
            }
            // Any other type, such as a date, is stored as its text and comes back as a QString.
            default: {
                QString text = v.toString();
                // A negative or missing entry means no cut; e.g. with 250 for the column, a
                // 300-character text keeps 250 characters.
                if (c < maxLengths.size() && maxLengths.at(c) >= 0 && text.size() > maxLengths.at(c)) {
                    text = cutToLength(text, maxLengths.at(c));
                }
                const QByteArray utf8 = text.toUtf8();
                m_buffer.append(char(Text));
                putLength(m_buffer, quint32(utf8.size()));
                m_buffer.append(utf8);
                break;
            }
            }
        }
        const std::size_t size = std::size_t(m_buffer.size());
        // Example: with 1,048,000 bytes used, a 1,000-byte row does not fit in 1,048,576 and opens
        // a new page; the starting value kPageSize makes the very first row open a page too.
        if (m_pageUsed + size > kPageSize) {
            // A row longer than a page gets a page of its own.
            Page page;
            page.capacity = std::max(size, kPageSize);
            page.data.reset(new char[page.capacity]);
            page.lastUse = ++m_clock;
            m_pages.push_back(std::move(page));
            ++m_resident;
            m_pageUsed = 0;
            evict(m_pages.size() - 1);
        }
        std::memcpy(m_pages.back().data.get() + m_pageUsed, m_buffer.constData(), size);
        m_rows.push_back(Where{quint32(m_pages.size() - 1), quint32(m_pageUsed)});
        m_pageUsed += size;
        if (size > kPageSize) {
            m_pageUsed = kPageSize; // the next row starts a new page
        }
    }

    const QList<QVariant>& CompactRows::decoded(int row) const
    {
        // The cache is direct-mapped by row modulo 128: rows 5 and 133 share a slot and push each
        // other out. The returned reference holds only until the next decoded call for that slot.
        Slot& slot = m_cache[std::size_t(row) % m_cache.size()];
        if (slot.row == row) {
            return slot.values;
        }
        // The slot is cleared first, so a failed read leaves it empty and uncached, and the next
        // call tries again.
        slot.row = -1;
        slot.values.clear();
        const char* p = rowBytes(row);
        if (!p) {
            return slot.values; // no values: every cell reads as invalid
        }
        slot.row = row;
        slot.values.reserve(m_columns);
        for (int c = 0; c < m_columns; ++c) {
            // The pointer moves only over what append wrote; a Null tag has no bytes after it.
            const char tag = *p++;
            switch (tag) {
            case Integer: {
                qint64 n;
                std::memcpy(&n, p, sizeof n);
                p += sizeof n;
                slot.values.append(QVariant(qlonglong(n)));
                break;
            }
            case Real: {
                double x;
                std::memcpy(&x, p, sizeof x);
                p += sizeof x;
                slot.values.append(QVariant(x));
                break;
            }
            case Boolean:
                slot.values.append(QVariant(*p++ != 0));
                break;
            case Text:
            case Bytes: {
                quint32 n;
                std::memcpy(&n, p, sizeof n);
                p += sizeof n;
                slot.values.append(tag == Text ? QVariant(QString::fromUtf8(p, n)) : QVariant(QByteArray(p, n)));
                p += n;
                break;
            }
            default:
                slot.values.append(QVariant());
                break;
            }
        }
        return slot.values;
    }

    QVariant CompactRows::value(int row, int column) const
    {
        if (row < 0 || row >= size() || column < 0 || column >= m_columns) {
            return {};
        }
        const QList<QVariant>& values = decoded(row);
        return column < values.size() ? values.at(column) : QVariant();
    }

    qint64 CompactRows::bytes() const
    {
        // Counts the capacity of the row index and the resident pages only; the buffer and the
        // cache are left out.
        qint64 total = qint64(m_rows.capacity() * sizeof(Where));
        for (const Page& page : m_pages) {
            total += page.data ? qint64(page.capacity) : 0;
        }
        return total;
    }

    qint64 CompactRows::spilledBytes() const
    {
        return m_file ? m_file->size() : 0;
    }

} // namespace venor
