#include "CampaignCharts.h"

#include "Dataset.h"
#include "GridColumns.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QSqlRecord>
#include <QStackedBarSeries>
#include <QTableView>
#include <QValueAxis>

namespace venor
{

    namespace campaignCharts
    {

        namespace
        {

            void resetChart(QChart* chart, const QString& title)
            {
                chart->removeAllSeries();
                for (QAbstractAxis* axis : chart->axes()) {
                    chart->removeAxis(axis);
                    delete axis;
                }
                chart->setTitle(title);
            }

            int niceMax(int max)
            {
                return max <= 4 ? 4 : max + max / 10 + 1;
            }

        } // namespace

        QChartView* makeView(const QString& objectName, QWidget* parent)
        {
            auto* chart = new QChart;
            chart->setLocalizeNumbers(false);
            chart->legend()->setAlignment(Qt::AlignBottom);
            chart->setMargins(QMargins(4, 4, 4, 4));
            chart->setBackgroundRoundness(0);
            // The view owns the chart: it is freed once, with the view.
            auto* view = new QChartView(chart, parent);
            view->setObjectName(objectName);
            view->setRenderHint(QPainter::Antialiasing);
            // Qt Charts lays its axes out left to right only; the Persian texts read right to left anyway.
            view->setLayoutDirection(Qt::LeftToRight);
            view->setMinimumSize(240, 180);
            return view;
        }

        void showBars(QChartView* view,
                      const QString& title,
                      const QList<QPair<QString, int>>& bars,
                      const QString& emptyNote)
        {
            QChart* chart = view->chart();
            resetChart(chart, bars.isEmpty() ? title + QStringLiteral("<br>") + emptyNote : title);
            chart->legend()->setVisible(false);
            auto* set = new QBarSet(title);
            QStringList labels;
            int max = 0;
            // The first bar at the top: a horizontal bar series draws its first category at the bottom.
            for (auto it = bars.crbegin(); it != bars.crend(); ++it) {
                labels << (it->first.size() > 30 ? it->first.left(29) + QStringLiteral("…") : it->first);
                *set << it->second;
                max = std::max(max, it->second);
            }
            auto* series = new QHorizontalBarSeries;
            series->append(set);
            series->setLabelsVisible(true);
            series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
            chart->addSeries(series);
            auto* categories = new QBarCategoryAxis;
            categories->append(labels.isEmpty() ? QStringList{QStringLiteral(" ")} : labels);
            categories->setTruncateLabels(false); // a short rule text whole, never "…"
            auto* values = new QValueAxis;
            values->setRange(0, niceMax(max));
            values->setLabelFormat(QStringLiteral("%d"));
            chart->addAxis(categories, Qt::AlignRight);
            chart->addAxis(values, Qt::AlignBottom);
            series->attachAxis(categories);
            series->attachAxis(values);
        }

        void showStacked(QChartView* view,
                         const QString& title,
                         const QStringList& categories,
                         const QStringList& seriesNames,
                         const QList<QList<int>>& values,
                         const QString& emptyNote)
        {
            QChart* chart = view->chart();
            int total = 0;
            QList<int> perCategory(categories.size(), 0);
            for (const QList<int>& row : values) {
                for (int i = 0; i < row.size() && i < perCategory.size(); ++i) {
                    perCategory[i] += row[i];
                    total += row[i];
                }
            }
            resetChart(chart, total == 0 ? title + QStringLiteral("<br>") + emptyNote : title);
            // Days run right to left, as the operator reads: the first category beside the value axis on
            // the right, the last (today) at the left. Qt lays a category axis out left to right only.
            auto* series = new QStackedBarSeries;
            for (int s = 0; s < seriesNames.size() && s < values.size(); ++s) {
                bool any = false;
                for (int v : values[s]) {
                    any = any || v > 0;
                }
                if (!any && values.size() > 1) {
                    continue; // a status no message has stays out of the legend
                }
                auto* set = new QBarSet(seriesNames[s]);
                *set << 0; // the blank category at the left end
                for (auto v = values[s].crbegin(); v != values[s].crend(); ++v) {
                    *set << *v;
                }
                *set << 0; // and at the right end
                series->append(set);
            }
            chart->addSeries(series);
            // The legend as a column beside the bars: one status a line, each caption whole.
            chart->legend()->setVisible(series->count() > 1);
            chart->legend()->setAlignment(Qt::AlignLeft);
            QFont legendFont = chart->legend()->font();
            legendFont.setPointSizeF(std::max(6.0, legendFont.pointSizeF() - 1));
            chart->legend()->setFont(legendFont);
            auto* axisX = new QBarCategoryAxis;
            // A blank category at each end: Qt drops a rotated label at either edge of the axis, and the
            // edges are today's and the first day's.
            const auto blank = [](int length) { return QString(QChar(0x200B)).repeated(length); };
            QStringList shortDays{blank(1)};
            for (auto day = categories.crbegin(); day != categories.crend(); ++day) {
                // Month and day: the period's year is in the title, and an axis keeps each label once.
                shortDays << (day->isEmpty() ? blank(int(shortDays.size()) + 1) : day->mid(5));
            }
            shortDays << blank(int(shortDays.size()) + 1);
            axisX->append(shortDays);
            axisX->setLabelsAngle(-90);
            QFont small = axisX->labelsFont();
            small.setPointSizeF(std::max(6.0, small.pointSizeF() - 2));
            axisX->setLabelsFont(small);
            axisX->setTruncateLabels(false);
            auto* axisY = new QValueAxis;
            axisY->setRange(
                0, niceMax(perCategory.isEmpty() ? 0 : *std::max_element(perCategory.cbegin(), perCategory.cend())));
            axisY->setLabelFormat(QStringLiteral("%d"));
            chart->addAxis(axisX, Qt::AlignBottom);
            chart->addAxis(axisY, Qt::AlignRight);
            series->attachAxis(axisX);
            series->attachAxis(axisY);
        }

    } // namespace campaignCharts

    void showDatasetColumns(QTableView* grid, const Dataset* dataset, const QList<GridColumn>& columns)
    {
        const QSqlRecord record = dataset->record();
        QHeaderView* header = grid->horizontalHeader();
        header->setMinimumSectionSize(24);
        for (int logical = 0; logical < record.count(); ++logical) {
            grid->setColumnHidden(logical, true);
        }
        int position = 0;
        for (const GridColumn& column : columns) {
            const int logical = dataset->columnIndex(column.field);
            if (logical < 0) {
                continue;
            }
            grid->setColumnHidden(logical, false);
            header->moveSection(header->visualIndex(logical), position++);
            if (column.width > 0) {
                grid->setColumnWidth(logical, column.width);
            }
        }
        fitColumns(grid);
    }

} // namespace venor
