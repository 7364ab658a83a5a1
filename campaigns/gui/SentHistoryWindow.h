#pragma once

#include "SentHistory.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace venor
{

    class CampaignsWindow;
    class DataModule;
    class Dataset;

    // The sent-messages window (FSended_Msg): the logged messages filtered by delivery status and
    // send date, their count, the text and status of the current row, the export, and the update
    // of delivery statuses from the gateway.
    class SentHistoryWindow : public QDialog
    {
        Q_OBJECT

    public:
        explicit SentHistoryWindow(DataModule& data, QWidget* parent = nullptr);

        void FormShow();
        void BSearchClick();
        void BitBtn2Click(); // delivery-status update
        void BxlsClick();
        // "کمپینها": the report per campaign.
        void openCampaigns();
        void RadioGroup1Click(int item);
        void RadioGroup2Click(int item);
        void CheckBox1Click(bool checked);
        void DBGrid1TitleClick(int column);

        // The filter the boxes describe now.
        sent::Filter filter() const;
        QTableView* grid() const
        {
            return m_grid;
        }

    protected:
        void showEvent(QShowEvent* event) override;

    private:
        void showCurrent();

        DataModule& m_data;
        Dataset* m_list;
        QSortFilterProxyModel* m_sorted;
        QString m_stsStr;
        QTableView* m_grid;
        QPlainTextEdit* m_text;
        QPlainTextEdit* m_status;
        QButtonGroup* m_statusGroup;
        QButtonGroup* m_periodGroup;
        QLabel* m_count;
        QProgressBar* m_gauge;
        QCheckBox* m_byDates;
        QLineEdit* m_from;
        QLineEdit* m_to;
        CampaignsWindow* m_campaigns = nullptr;
    };

} // namespace venor
