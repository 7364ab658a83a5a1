/*
 * A table model over one SELECT with two modes chosen by m_streamed: plain mode leaves the rows to
 * QSqlQueryModel over a scrollable query, while streamed mode reads a forward-only cursor in
 * batches into m_rows and shows views only the rows already fetched. open runs the statement and
 * keeps it with its binds, so that cursor and wholeCursor can run it again; close resets both
 * modes. After each open, captions keyed by upper-case field name become header data, and
 * per-column length limits are looked up to cut strings. A failure inside a view's fetchMore is
 * deferred through failLater and fetchFailed, while open and fetchAll throw Error.
 */
#include "Dataset.h"

#include "Error.h"
#include "ForwardCursor.h"
#include "TextCut.h"

#include <QSqlError>
#include <QTimer>

namespace venor
{

    Dataset::Dataset(const QString& name, QString initialStatement, QHash<QString, QString> captions, QObject* parent)
        : QSqlQueryModel(parent)
        , m_name(name)
        , m_initialStatement(std::move(initialStatement))
    {
        // Keys are stored upper-case so applyCaptions matches them whatever case the driver gives
        // the field names.
        for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
            m_captions.insert(it.key().toUpper(), it.value());
        }
    }

    void Dataset::open(const Database& db, const QString& sql, const QVariantMap& binds)
    {
        // Closing first means a failed open leaves the dataset closed instead of still showing the
        // previous statement's rows.
        close();
        m_statement = sql;
        m_binds = binds;
        m_db = db;
        if (!m_streamed) {
            // Scrollable (forwardOnly false) because the base model moves back and forth over the
            // query.
            QSqlQuery query = db.exec(sql, binds, false);
            setQuery(std::move(query));
            // A failure can surface in the model's own lastError after setQuery or in the query's
            // error from its first fetch, so both are checked.
            QString text = lastError().isValid() ? Database::errorText(lastError()) : pendingError();
            if (!text.isEmpty()) {
                clear();
                throw Error(text);
            }
            m_open = true;
            applyCaptions();
            return;
        }

        QSqlQuery cursor = db.exec(sql, binds, true);
        // The reset brackets the swap of cursor and record so views never read columns halfway
        // through the change; endResetModel runs on success and failure alike.
        beginResetModel();
        m_cursor = std::move(cursor);
        m_record = m_cursor.record();
        m_atEnd = false;
        // One limit per column position, -1 for none: columns NAME and TEL with m_maxLengths
        // {"NAME": 20} give [20, -1].
        m_rowMaxLengths.fill(-1, m_record.count());
        for (int i = 0; i < m_record.count(); ++i) {
            m_rowMaxLengths[i] = m_maxLengths.value(m_record.fieldName(i).toUpper(), -1);
        }
        // The base model refuses to scroll a forward cursor, which is why the rows live here; it
        // keeps only the captions.
        const QString text = fetchRows(kFirstRows);
        if (text.isEmpty()) {
            m_open = true;
            // The first batch becomes visible inside the reset; later batches are announced by
            // showFetchedRows.
            m_shownRows = m_rows.size();
        } else {
            m_rows.clear();
            m_cursor = QSqlQuery();
            m_record = QSqlRecord();
        }
        endResetModel();
        if (!text.isEmpty()) {
            throw Error(text);
        }
        applyCaptions();
    }

    void Dataset::close()
    {
        // clear() runs only for an open dataset, but the streamed state is reset every time;
        // m_atEnd true keeps canFetchMore false until the next open.
        if (m_open) {
            m_open = false;
            clear(); // tells the views, and forgets the captions of the closed statement
        }
        m_rows.clear();
        m_shownRows = 0;
        m_cursor = QSqlQuery();
        m_record = QSqlRecord();
        m_atEnd = true;
    }

    QSqlRecord Dataset::record() const
    {
        // In streamed mode the base model never ran the statement, so the field list comes from
        // the cursor.
        return m_streamed ? m_record : QSqlQueryModel::record();
    }

    QVariant Dataset::headerData(int section, Qt::Orientation orientation, int role) const
    {
        QVariant v = QSqlQueryModel::headerData(section, orientation, role);
        // Without a caption of its own a column is titled by its field name (the base model, which
        // never saw the statement, would give its number).
        if (m_streamed && orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < m_record.count() && v.typeId() != QMetaType::QString) {
            return m_record.fieldName(section);
        }
        return v;
    }

    QString Dataset::fetchRows(int count)
    {
        const int columns = m_record.count();
        for (int i = 0; i < count; ++i) {
            // next() is false both at the end and on an error; lastError tells them apart, and an
            // empty text means a normal end.
            if (!m_cursor.next()) {
                m_atEnd = true;
                const QString text =
                    m_cursor.lastError().isValid() ? Database::errorText(m_cursor.lastError()) : QString();
                m_cursor = QSqlQuery(); // the statement is done: its read lock is released
                return text;
            }
            m_rows.append(m_cursor, columns, m_rowMaxLengths);
        }
        return {};
    }

    QString Dataset::pendingError() const
    {
        const QSqlQuery q = query();
        return q.lastError().isValid() ? Database::errorText(q.lastError()) : QString();
    }

    void Dataset::showFetchedRows()
    {
        // Only rows beyond those already shown are announced: with 100 shown and 150 held, rows
        // 100 to 149 are inserted.
        if (m_rows.size() > m_shownRows) {
            beginInsertRows(QModelIndex(), m_shownRows, m_rows.size() - 1);
            m_shownRows = m_rows.size();
            endInsertRows();
        }
    }

    void Dataset::failLater(const QString& text)
    {
        // Called from inside a view's fetching: the dataset closes once the view is done.
        QTimer::singleShot(0, this, [this, text] {
            close();
            Q_EMIT fetchFailed(text);
        });
    }

    bool Dataset::canFetchMore(const QModelIndex& parent) const
    {
        if (!m_streamed) {
            return QSqlQueryModel::canFetchMore(parent);
        }
        return !parent.isValid() && m_open && !m_atEnd;
    }

    void Dataset::fetchMore(const QModelIndex& parent)
    {
        if (!m_streamed) {
            QSqlQueryModel::fetchMore(parent);
            // pendingError is read only while the dataset is still open.
            const QString text = m_open ? pendingError() : QString();
            if (!text.isEmpty()) {
                failLater(text);
            }
            return;
        }
        if (!canFetchMore(parent)) {
            return;
        }
        // Rows read before a failure are still shown; failLater closes the dataset afterwards.
        const QString text = fetchRows(kFetchRows);
        showFetchedRows();
        if (!text.isEmpty()) {
            failLater(text);
        }
    }

    void Dataset::fetchAll()
    {
        while (canFetchMore()) {
            if (m_streamed) {
                // Batches 16 times larger, since no view is waiting between them.
                const QString text = fetchRows(kFetchRows * 16);
                if (!text.isEmpty()) {
                    // Unlike fetchMore, fetchAll is called directly, so it can close and throw at
                    // once.
                    close();
                    throw Error(text);
                }
                showFetchedRows();
                continue;
            }
            QSqlQueryModel::fetchMore();
            const QString text = pendingError();
            if (!text.isEmpty()) {
                close();
                throw Error(text);
            }
        }
    }

    ForwardCursor Dataset::cursor() const
    {
        if (!m_open) {
            throw Error(QStringLiteral(".لیستی باز نیست"));
        }
        return ForwardCursor(m_db, m_statement, m_binds, m_maxLengths);
    }

    ForwardCursor Dataset::wholeCursor() const
    {
        if (!m_open) {
            throw Error(QStringLiteral(".لیستی باز نیست"));
        }
        // The same statement and binds without length limits, so values come back uncut, unlike
        // cursor().
        return ForwardCursor(m_db, m_statement, m_binds, {});
    }

    int Dataset::rowCount(const QModelIndex& parent) const
    {
        if (!m_streamed) {
            return QSqlQueryModel::rowCount(parent);
        }
        return parent.isValid() || !m_open ? 0 : m_shownRows;
    }

    int Dataset::columnCount(const QModelIndex& parent) const
    {
        if (!m_streamed) {
            return QSqlQueryModel::columnCount(parent);
        }
        return parent.isValid() || !m_open ? 0 : m_record.count();
    }

    int Dataset::columnIndex(const QString& column) const
    {
        // Names are matched case-insensitively; -1 when the statement has no such column.
        const QSqlRecord rec = record();
        for (int i = 0; i < rec.count(); ++i) {
            if (rec.fieldName(i).compare(column, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    }

    QVariant Dataset::value(int row, const QString& column) const
    {
        const int col = columnIndex(column);
        // A row past the end yields an invalid index, for which data returns an empty value.
        if (col < 0 || row < 0) {
            return {};
        }
        return data(index(row, col));
    }

    QVariant Dataset::data(const QModelIndex& index, int role) const
    {
        if (m_streamed) {
            if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
                return {};
            }
            return m_rows.value(index.row(), index.column()); // cut to the field's length when stored
        }
        QVariant value = QSqlQueryModel::data(index, role);
        // Plain mode cuts at read time: with a limit of 10, a 14-character string goes through
        // cutToLength with 10; non-strings and shorter strings pass unchanged.
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && !m_columnMaxLengths.isEmpty()) {
            const auto it = m_columnMaxLengths.constFind(index.column());
            if (it != m_columnMaxLengths.cend() && value.typeId() == QMetaType::QString
                && value.toString().size() > it.value()) {
                return cutToLength(value.toString(), it.value());
            }
        }
        return value;
    }

    void Dataset::applyCaptions()
    {
        const QSqlRecord rec = record();
        // Rebuilt on each open because column positions differ from one statement to the next.
        m_columnMaxLengths.clear();
        for (int i = 0; i < rec.count(); ++i) {
            const auto limit = m_maxLengths.constFind(rec.fieldName(i).toUpper());
            if (limit != m_maxLengths.cend()) {
                m_columnMaxLengths.insert(i, limit.value());
            }
            const auto it = m_captions.constFind(rec.fieldName(i).toUpper());
            if (it != m_captions.cend()) {
                setHeaderData(i, Qt::Horizontal, it.value());
            }
        }
    }

} // namespace venor
