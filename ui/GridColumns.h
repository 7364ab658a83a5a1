#pragma once

#include <QList>
#include <QString>

class QSqlRecord;
class QTableView;

namespace venor {

// One column a grid shows: the dataset's field and its width in pixels (0 keeps the default).
struct GridColumn
{
    QString field;
    int width = 0;
};

// Shows the given fields of the grid's query model in the given order and hides the others.
// The header forgets its sections whenever the dataset reopens, so call it after every opening.
void showGridColumns(QTableView* grid, const QList<GridColumn>& columns);
// The same for a grid whose model is not the query model itself (a proxy, a streamed dataset):
// record gives the dataset's fields.
void showGridColumns(QTableView* grid, const QSqlRecord& record, const QList<GridColumn>& columns);

} // namespace venor
