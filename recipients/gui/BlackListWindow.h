#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

namespace venor
{

    class Dataset;
    class DataModule;
    class GridNavigator;
    class KeyboardLayoutSwitcher;

    // The black-list window: adds a number with its name, lists the stored numbers newest first and
    // removes the current one through the navigator. The caller shows it modally with exec(); every
    // showing empties the two boxes and reloads the list. The list changes the main window's list
    // only when that list runs again.
    class BlackListWindow : public QDialog
    {
        Q_OBJECT

    public:
        explicit BlackListWindow(DataModule& data, QWidget* parent = nullptr);

        // Reloads the list from the table (newest first). False when the database refused; the
        // error box has then been shown.
        bool Button1Click();
        // Checks the two boxes, asks, stores the number (a number already listed stays as it was)
        // and reloads the list.
        void BitBtn3Click();
        // The navigator's delete: asks, then removes the current row's number from the table.
        void deleteCurrent();

        QTableView* grid() const
        {
            return m_grid;
        }
        Dataset* dataset() const
        {
            return m_list;
        }

    protected:
        void showEvent(QShowEvent* event) override; // FormShow
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        void updateNavigator();
        bool DBGrid1KeyPress(int key);
        void applyColumns();

        DataModule& m_data;
        Dataset* m_list;
        QLineEdit* m_number;
        QLineEdit* m_name;
        QPushButton* m_add;
        QTableView* m_grid;
        QPushButton* m_exit;
        KeyboardLayoutSwitcher* m_layoutSwitcher;
        GridNavigator* m_navigator = nullptr;
    };

} // namespace venor
