#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;

namespace venor
{

    class DataModule;
    class Dataset;
    class GridNavigator;
    class OtherRowsModel;

    // The other-recipient groups: a new or an existing group, the import of a spreadsheet file read
    // on this machine, deleting the chosen group, and the rows in an editable grid with its
    // navigator. It shows the data module's QP_Others_sms, the dataset of the main window's
    // other-recipient list. Shown modally; keeps its choices between showings.
    class OtherGroupsWindow : public QDialog
    {
        Q_OBJECT

    public:
        explicit OtherGroupsWindow(DataModule& data, QWidget* parent = nullptr);

        // Operator actions, by the controls' names.
        bool Button1Click(); // refresh the grid; false when the database refused (box shown)
        void ComboBox1Enter(); // refill the group list
        void RadioButton1Click();
        void RadioButton2Click();
        void BitBtn1Click(); // import a file
        void BitBtn2Click(); // delete the chosen group
        // The navigator.
        void insertRow();
        void deleteRow();

        QTableView* grid() const
        {
            return m_grid;
        }
        Dataset* dataset() const
        {
            return m_list;
        }
        QComboBox* groupList() const
        {
            return m_groups;
        }

    protected:
        void showEvent(QShowEvent* event) override; // FormShow
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        void fillGroups();
        // After an import: the group chosen among the existing ones and its rows in the grid.
        void showGroup(const QString& storedGroup);
        QString chosenGroup() const;
        void updateNavigator();
        void applyColumns();

        DataModule& m_data;
        Dataset* m_list;
        OtherRowsModel* m_model;
        QRadioButton* m_newGroup;
        QLineEdit* m_newName;
        QRadioButton* m_existing;
        QComboBox* m_groups;
        QPushButton* m_import;
        QPushButton* m_deleteGroup;
        QProgressBar* m_progress;
        QTableView* m_grid;
        GridNavigator* m_navigator;
    };

} // namespace venor
