#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QTableView;
class QChartView;
class QWidget;

namespace venor
{

    class Dataset;
    struct GridColumn;

    namespace campaignCharts
    {

        // A chart view that owns its chart, right to left, with the program's font; note is shown as
        // the chart's title when there is nothing to draw.
        QChartView* makeView(const QString& objectName, QWidget* parent);

        // Horizontal bars, one per label (top to bottom in the given order), with the count written on
        // each; an empty list shows emptyNote instead.
        void showBars(QChartView* view,
                      const QString& title,
                      const QList<QPair<QString, int>>& bars,
                      const QString& emptyNote);

        // Stacked vertical bars per category (given oldest first, drawn right to left: the first beside
        // the value axis on the right): one set per series name.
        void showStacked(QChartView* view,
                         const QString& title,
                         const QStringList& categories,
                         const QStringList& seriesNames,
                         const QList<QList<int>>& values,
                         const QString& emptyNote);

    } // namespace campaignCharts

    // Shows the given fields of a grid whose model may be a proxy over dataset, in order, hiding
    // the others. Call after every opening of the dataset.
    void showDatasetColumns(QTableView* grid, const Dataset* dataset, const QList<GridColumn>& columns);

} // namespace venor
