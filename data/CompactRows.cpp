#include "CompactRows.h"

#include <QSqlQuery>
#include <cstring>

namespace venor {

namespace {
enum Tag : char { Null = 0, Integer = 1, Real = 2, Text = 3, Bytes = 4, Boolean = 5 };

void put(QByteArray& out, const void* data, qsizetype size)
{
    out.append(static_cast<const char*>(data), size);
}

void putLength(QByteArray& out, quint32 n)
{
    put(out, &n, sizeof n);
}
} // namespace

void CompactRows::clear()
{
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_pageUsed = kPageSize;
    m_buffer.clear();
    m_columns = 0;
    for (Slot& slot : m_cache) {
        slot = Slot();
    }
}

void CompactRows::append(const QSqlQuery& query, int columns, const QList<int>& maxLengths)
{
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
        default: {
            QString text = v.toString();
            if (c < maxLengths.size() && maxLengths.at(c) >= 0 && text.size() > maxLengths.at(c)) {
                text.truncate(maxLengths.at(c));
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
    if (m_pageUsed + size > kPageSize) {
        // A row longer than a page gets a page of its own.
        m_pages.push_back(std::make_unique<char[]>(std::max(size, kPageSize)));
        m_pageUsed = 0;
    }
    char* at = m_pages.back().get() + m_pageUsed;
    std::memcpy(at, m_buffer.constData(), size);
    m_pageUsed += size;
    if (size > kPageSize) {
        m_pageUsed = kPageSize; // the next row starts a new page
    }
    m_rows.push_back(at);
}

const QList<QVariant>& CompactRows::decoded(int row) const
{
    Slot& slot = m_cache[std::size_t(row) % m_cache.size()];
    if (slot.row == row) {
        return slot.values;
    }
    slot.row = row;
    slot.values.clear();
    slot.values.reserve(m_columns);
    const char* p = m_rows[std::size_t(row)];
    for (int c = 0; c < m_columns; ++c) {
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
    return decoded(row).at(column);
}

qint64 CompactRows::bytes() const
{
    return qint64(m_pages.size() * kPageSize + m_rows.capacity() * sizeof(const char*));
}

} // namespace venor
