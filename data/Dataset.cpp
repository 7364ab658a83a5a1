#include "Dataset.h"

#include "Database.h"
#include "Error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace venor {

Dataset::Dataset(const QString& name, QString initialStatement, QHash<QString, QString> captions, QObject* parent)
    : QSqlQueryModel(parent)
    , m_name(name)
    , m_initialStatement(std::move(initialStatement))
{
    for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
        m_captions.insert(it.key().toUpper(), it.value());
    }
}

void Dataset::open(const Database& db, const QString& sql, const QVariantMap& binds)
{
    close();
    m_statement = sql;
    QSqlQuery query = db.exec(sql, binds, false);
    setQuery(std::move(query));
    if (lastError().isValid()) {
        const QString text = Database::errorText(lastError());
        clear();
        throw Error(text);
    }
    m_open = true;
    applyCaptions();
}

void Dataset::close()
{
    if (m_open) {
        clear();
        m_open = false;
    }
}

void Dataset::fetchAll()
{
    while (canFetchMore()) {
        fetchMore();
    }
}

int Dataset::columnIndex(const QString& column) const
{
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
    if (col < 0 || row < 0) {
        return {};
    }
    return data(index(row, col));
}

QVariant Dataset::data(const QModelIndex& index, int role) const
{
    QVariant value = QSqlQueryModel::data(index, role);
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && !m_columnMaxLengths.isEmpty()) {
        const auto it = m_columnMaxLengths.constFind(index.column());
        if (it != m_columnMaxLengths.cend() && value.typeId() == QMetaType::QString && value.toString().size() > it.value()) {
            return value.toString().left(it.value());
        }
    }
    return value;
}

void Dataset::applyCaptions()
{
    const QSqlRecord rec = record();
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
