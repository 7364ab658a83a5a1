#pragma once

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

    class CycleRunner;
    class JobProgressBox;
    class DataModule;
    struct PullResult;
    struct RuntimeSettings;

    // The received-messages window: the stored messages of every line with day and date-range
    // filters, their count, a sort by any column title, and the update button that pulls the
    // gateway's new messages (on the cycle's worker, so the window keeps answering meanwhile and
    // never pulls at the same time as a cycle). Esc closes it.
    class ReceivedMessagesWindow : public QDialog
    {
        Q_OBJECT

    public:
        static const QString kCaption;

        // runner may be null (no database): the update button then says why nothing happens.
        ReceivedMessagesWindow(DataModule& data,
                               const RuntimeSettings& settings,
                               CycleRunner* runner,
                               QWidget* parent = nullptr);

        void BSearchClick();
        void BitBtn2Click();
        void RadioGroup2Click(int index);
        void CheckBox1Click(bool checked);
        void DBGrid1TitleClick(int column);

        QTableView* grid() const
        {
            return m_grid;
        }
        QLabel* countLabel() const
        {
            return m_count;
        }
        // The rows in the order the grid shows them.
        int shownRows() const;
        QVariant shownValue(int row, const QString& column) const;
        // True while the update button's pull runs.
        bool pulling() const
        {
            return m_pulling;
        }

    Q_SIGNALS:
        void pullDone();

    protected:
        void showEvent(QShowEvent* event) override; // FormShow

    private:
        void onPullFinished(const PullResult& result);
        void onPullProgress(int position, int maximum);
        void applyColumns();
        void showCurrentText();

        DataModule& m_data;
        const RuntimeSettings& m_settings;
        CycleRunner* m_runner;
        QSortFilterProxyModel* m_sorted;
        QTableView* m_grid;
        QPlainTextEdit* m_text;
        QButtonGroup* m_days;
        QCheckBox* m_byDate;
        QLineEdit* m_from;
        QLineEdit* m_to;
        QLabel* m_count;
        QLineEdit* m_line;
        QProgressBar* m_gauge;
        QPushButton* m_update;
        QPushButton* m_search;
        bool m_pulling = false;
        JobProgressBox* m_progress = nullptr; // over the window while the pull runs
    };

} // namespace venor
