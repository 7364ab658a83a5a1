#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QAbstractItemView;
class QSqlRecord;
class QHeaderView;
class QTableView;

namespace venor
{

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

    // Widens each shown column whose caption, or whose short values (dates, numbers, names: up to
    // kShortContentWidth pixels), would be cut, so a 1366x768 screen shows "تاریخ قرعه کشی" and
    // "غیرفعال" whole. Long texts keep their width (the row's box shows them whole), and the stretched
    // last column takes what is left. Call it after the rows are in.
    void fitColumns(QTableView* grid);
    // The width a header section needs to show its caption whole.
    int captionWidth(const QHeaderView* header, int logical);
    constexpr int kShortContentWidth = 160;

    // Buttons that act on a grid's current row ("ویرایش", "حذف" …) are enabled only while the grid has
    // rows (a dataset with rows always has a current one, the first until another is chosen); they
    // follow the grid's model from now on.
    void enableWithRows(QAbstractItemView* view, const QList<QAbstractButton*>& buttons);

} // namespace venor
