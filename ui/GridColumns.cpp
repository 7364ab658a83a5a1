/*
 * Chooses which dataset fields a QTableView shows and in what order, widens columns so captions
 * and short values fit, and ties action buttons to whether the model has rows. showGridColumns
 * hides every section, unhides and moves the listed ones, then calls fitColumns, which sizes each
 * column from captionWidth and the view's content hint. enableWithRows keeps following the model
 * through its signals for as long as the view lives.
 */
#include "GridColumns.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPointer>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>

namespace venor
{

    void showGridColumns(QTableView* grid, const QList<GridColumn>& columns)
    {
        // A grid whose model is not a QSqlQueryModel, such as a proxy, is left untouched here.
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
            // A field the record lacks is skipped without taking a position, so the later columns
            // close up.
            if (logical < 0) {
                continue;
            }
            grid->setColumnHidden(logical, false);
            // Moving each listed column to the next visual position, counted from 0, lays them out
            // in the list's order ahead of the hidden ones.
            header->moveSection(header->visualIndex(logical), position++);
            if (column.width > 0) {
                grid->setColumnWidth(logical, column.width);
            }
        }
        fitColumns(grid);
    }

    int captionWidth(const QHeaderView* header, int logical)
    {
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = logical;
        option.text = header->model()->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
        QFont bold = header->font(); // a highlighted section's caption is bold
        bold.setBold(true);
        option.fontMetrics = QFontMetrics(bold);
        option.sortIndicator = header->isSortIndicatorShown() ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
        return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
    }

    void fitColumns(QTableView* grid)
    {
        QHeaderView* header = grid->horizontalHeader();
        int lastShown = -1;
        // The last shown section by visual place is the one a stretching header sizes itself, so
        // it is skipped below.
        for (int visual = header->count() - 1; visual >= 0 && lastShown < 0; --visual) {
            if (!header->isSectionHidden(header->logicalIndex(visual))) {
                lastShown = header->logicalIndex(visual);
            }
        }
        for (int logical = 0; logical < header->count(); ++logical) {
            if (header->isSectionHidden(logical) || (header->stretchLastSection() && logical == lastShown)) {
                continue;
            }
            const int content = static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(logical); // public there
            // A column only grows: it needs the caption's width, or the content hint when that is
            // at most kShortContentWidth; e.g. content 120 and caption 90 give 120, while content
            // 300 and caption 90 give 90.
            const int wanted = std::max(captionWidth(header, logical), content <= kShortContentWidth ? content : 0);
            if (grid->columnWidth(logical) < wanted) {
                grid->setColumnWidth(logical, wanted);
            }
        }
    }

    void enableWithRows(QAbstractItemView* view, const QList<QAbstractButton*>& buttons)
    {
        // QPointer lets a button deleted before a later model signal be skipped.
        QList<QPointer<QAbstractButton>> guarded;
        for (QAbstractButton* b : buttons) {
            guarded << b;
        }
        const auto follow = [view, guarded] {
            const bool row = view->model() && view->model()->rowCount() > 0;
            for (const QPointer<QAbstractButton>& b : guarded) {
                if (b) {
                    b->setEnabled(row);
                }
            }
        };
        QAbstractItemModel* model = view->model();
        QObject::connect(model, &QAbstractItemModel::modelReset, view, follow);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, view, follow);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, follow);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, view, follow);
        follow();
    }

} // namespace venor
