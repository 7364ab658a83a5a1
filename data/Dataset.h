#pragma once

#include <QHash>
#include <QSqlQueryModel>
#include <QString>
#include <QVariantMap>

namespace venor {

class Database;

// One named dataset of the data module: a read-only query model that windows bind their grids to,
// with the column titles of the office's grids. Every opening replaces the whole statement.
class Dataset : public QSqlQueryModel
{
    Q_OBJECT

public:
    Dataset(const QString& name, QString initialStatement, QHash<QString, QString> captions, QObject* parent = nullptr);

    const QString& name() const { return m_name; }
    // The statement the dataset holds when the module is created.
    const QString& initialStatement() const { return m_initialStatement; }
    const QString& statement() const { return m_statement; }
    bool isOpen() const { return m_open; }

    // Runs sql with the values bound by name and shows its rows; throws venor::Error with the
    // database's text (the dataset is then closed and shows no rows).
    void open(const Database& db, const QString& sql, const QVariantMap& binds = {});
    // Opens the initial statement.
    void open(const Database& db) { open(db, m_initialStatement); }
    void close();
    // Reads every row now (the model otherwise fetches as the grid scrolls).
    void fetchAll();

    // Values of a column longer than length characters are cut to it, as the dataset's field
    // of that size holds them.
    void setMaxLength(const QString& column, int length) { m_maxLengths.insert(column.toUpper(), length); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Value of a column by name (letter case ignored) in a row; invalid when there is none.
    QVariant value(int row, const QString& column) const;
    int columnIndex(const QString& column) const;

private:
    void applyCaptions();

    QString m_name;
    QString m_initialStatement;
    QString m_statement;
    QHash<QString, QString> m_captions; // upper-case column name -> title
    QHash<QString, int> m_maxLengths;   // upper-case column name -> characters
    QHash<int, int> m_columnMaxLengths; // column index -> characters, for the open statement
    bool m_open = false;
};

} // namespace venor
