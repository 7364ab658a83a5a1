#pragma once

#include <QGroupBox>
#include <QPointer>

#include "Dataset.h"

class QLabel;
class QProgressBar;
class QTableView;
class QToolButton;
class QPushButton;

namespace venor
{

    class Dataset;
    class GridTitleProxy;

    // The ready-to-send list: the grid DBGrid1 over the dataset the active criterion filled, with
    // the columns NTH, MOB, TT, ParamText (BlockSts hidden) bound by field name, the row counter and
    // the buttons under it. Rows are painted by their mark (rowMark): light yellow for a number that
    // is not 11 characters long, orange for a black-listed one. The criteria and the black-list
    // actions are wired by their owners.
    class RecipientListPane : public QGroupBox
    {
        Q_OBJECT

    public:
        static const QStringList kGridFields;

        explicit RecipientListPane(QWidget* parent = nullptr);

        // The dataset the grid shows (the design's data source switch); null shows nothing.
        void setDataset(Dataset* dataset);
        Dataset* dataset() const
        {
            return m_dataset;
        }
        // The grid's own title of the third column; the dataset's caption stays as it is.
        void setThirdColumnTitle(const QString& title);
        QString thirdColumnTitle() const;
        // The grid's current row, -1 when there is none.
        int currentRow() const;
        // Makes the first row current and scrolls the grid to the top when the grid shows dataset: a
        // new list is read from its start.
        void moveToFirstRow(const Dataset* dataset);
        // Shows or hides the indication that the list is still being counted, with its stop button.
        void setCounting(bool counting);
        bool isCounting() const;

        QTableView* grid() const
        {
            return m_grid;
        }
        QLabel* countLabel() const
        {
            return m_count;
        }
        QPushButton* addToBlackListButton() const
        {
            return m_addBlack;
        }
        QToolButton* removeFromBlackListButton() const
        {
            return m_removeBlack;
        }
        QToolButton* exportButton() const
        {
            return m_export;
        }
        QPushButton* stopCountingButton() const
        {
            return m_stopCounting;
        }

    Q_SIGNALS:
        void exportRequested();
        // The operator stops a list that takes long to count.
        void countingStopRequested();

    private:
        void layoutColumns();

        QPointer<Dataset> m_dataset;
        GridTitleProxy* m_proxy;
        QTableView* m_grid;
        QLabel* m_count;
        QPushButton* m_addBlack;
        QToolButton* m_removeBlack;
        QToolButton* m_export;
        QWidget* m_counting;
        QProgressBar* m_countingBar;
        QPushButton* m_stopCounting;
    };

} // namespace venor
