#pragma once

#include <QString>
#include <QWidget>

class QTableView;
class QToolButton;

namespace venor
{

    class Dataset;

    // The navigator over a dataset's grid (DBNavigator1): first, prior, next and last move the
    // current row; insert, delete and refresh are the window's own actions, given through the
    // signals; edit, post and cancel edit the current cell in place, or stay in the row disabled
    // where the grid stores nothing typed into it. Right to left, the first row is at the right: the
    // arrows point the way the operator moves.
    class GridNavigator : public QWidget
    {
        Q_OBJECT

    public:
        struct Options
        {
            QString deleteHint = QStringLiteral("حذف");
            bool insert = false; // nbInsert ("درج ردیف"); the window enables it
            bool editable = false; // edit, post and cancel work on the grid's current cell
        };

        GridNavigator(QTableView* grid, Dataset* list, const Options& options, QWidget* parent = nullptr);

        // Makes the given row current, in the given column or else the current one. A streamed list
        // reads on until the row is there; past the list's end the last row becomes current; a
        // negative row is ignored.
        void moveTo(int row, int column = -1);
        // Enables the buttons for the grid's current row (all but insert).
        void updateButtons();

        QToolButton* insertButton() const
        {
            return m_insert;
        }

    Q_SIGNALS:
        void insertClicked();
        void deleteClicked();
        void refreshClicked();

    private:
        QToolButton* addButton(const char* name, const QString& hint, int standardIcon);
        void finishEditing(bool commit);

        QTableView* m_grid;
        Dataset* m_list;
        bool m_editable;
        QToolButton* m_first = nullptr;
        QToolButton* m_prior = nullptr;
        QToolButton* m_next = nullptr;
        QToolButton* m_last = nullptr;
        QToolButton* m_insert = nullptr;
        QToolButton* m_delete = nullptr;
        QToolButton* m_edit = nullptr;
    };

} // namespace venor
