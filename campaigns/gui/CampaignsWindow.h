#pragma once

#include "CampaignReport.h"

#include <QDialog>

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace venor
{

    class Database;

    // "کمپینها": every send of the period (a send action, a command-line send, a reminder run, a
    // schedule, the secretary's replies, a charge request) in one row with its counts by delivery
    // status and its delivery rate, a chart of the chosen campaign, and the export of its rows.
    class CampaignsWindow : public QDialog
    {
        Q_OBJECT

    public:
        CampaignsWindow(Database& db, QWidget* parent = nullptr);

        // Reads the campaigns of the chosen period again.
        void refresh();
        // Writes the chosen campaign's messages to a spreadsheet.
        void exportChosen();

        QTableWidget* grid() const
        {
            return m_grid;
        }
        QComboBox* period() const
        {
            return m_period;
        }
        const QList<campaigns::CampaignFigures>& shown() const
        {
            return m_rows;
        }
        // The column captions, in order.
        static QStringList captions();

    protected:
        void showEvent(QShowEvent* event) override;

    private:
        void showChosen();

        Database& m_db;
        QComboBox* m_period;
        QTableWidget* m_grid;
        QChartView* m_chart;
        QPushButton* m_export;
        QLabel* m_note;
        QList<campaigns::CampaignFigures> m_rows;
    };

} // namespace venor
