#pragma once

#include "ReportQueries.h"

#include <QDate>
#include <QWidget>

class QChartView;
class QLabel;
class QPushButton;
class QTabWidget;

namespace venor
{

    class DataModule;

    // The charts of the ribbon's last tab, "گزارشات و آمار نموداری": messages sent per day over the
    // last 30 days stacked by delivery status, messages received per day, the five auto-responder
    // rules with most replies and the newest poll's votes. Each is one aggregate statement; the
    // figures are read when the data module arrives and on the refresh button. While its tab is
    // current the ribbon grows to show the charts; on the other tabs it keeps its usual height.
    class ReportsTab : public QWidget
    {
        Q_OBJECT

    public:
        ReportsTab(QTabWidget* ribbonTabs, int ownIndex, QWidget* parent = nullptr);

        void setDataModule(DataModule* data);
        // Reads every figure again (today: the workstation's date); false when the database refused
        // (the note says why).
        bool refresh();

        QSize sizeHint() const override;
        QLabel* note() const
        {
            return m_note;
        }
        // The figures the charts show now.
        const reports::Figures& figures() const
        {
            return m_figures;
        }

    private:
        void followTab(int index);

        DataModule* m_data = nullptr;
        reports::Figures m_figures;
        QTabWidget* m_tabs;
        int m_ownIndex;
        QChartView* m_sent;
        QChartView* m_received;
        QChartView* m_rules;
        QChartView* m_poll;
        QLabel* m_note;
        QPushButton* m_refresh;
    };

} // namespace venor
