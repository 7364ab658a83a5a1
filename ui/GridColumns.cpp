#include "GridColumns.h"

#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

namespace venor {

void showGridColumns(QTableView* grid, const QList<GridColumn>& columns)
{
    const auto* model = qobject_cast<const QSqlQueryModel*>(grid->model());
    if (model) {
        showGridColumns(grid, model->record(), columns);
    }
}

void showGridColumns(QTableView* grid, const QSqlRecord& record, const QList<GridColumn>& columns)
{
    QHeaderView* header = grid->horizontalHeader();
    // The header's own minimum follows the font and would widen the narrow columns.
    header->setMinimumSectionSize(24);
    for (int logical = 0; logical < record.count(); ++logical) {
        grid->setColumnHidden(logical, true);
    }
    int position = 0;
    for (const GridColumn& column : columns) {
        const int logical = record.indexOf(column.field);
        if (logical < 0) {
            continue;
        }
        grid->setColumnHidden(logical, false);
        header->moveSection(header->visualIndex(logical), position++);
        if (column.width > 0) {
            grid->setColumnWidth(logical, column.width);
        }
    }
}

} // namespace venor
