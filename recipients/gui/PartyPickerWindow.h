#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace venor
{

    class Dataset;
    class DataModule;
    class KeyboardLayoutSwitcher;

    // The party picker: finds a party by part of its name or code (at most 100, insurers first) and
    // hands back its mobile number. There is no cancel: however the window closes, the number of the
    // highlighted party is the result.
    //
    // The caller (the single-number criterion) either calls pickMobile(), or does the steps itself:
    // setGroupFilter("0"), exec(), read chosenMobile(), resetAfterUse().
    class PartyPickerWindow : public QDialog
    {
        Q_OBJECT

    public:
        explicit PartyPickerWindow(DataModule& data, QWidget* parent = nullptr);

        // Shows the window modally for all groups and returns the chosen mobile (empty when the
        // list was empty); the window is left ready for its next use.
        QString pickMobile();

        // The hidden LCG label: the party-group filter as text, "0" for all groups.
        void setGroupFilter(const QString& group);
        QString groupFilter() const;
        // MOB of the current row when the window last closed; empty when there was no row.
        QString chosenMobile() const
        {
            return m_chosenMobile;
        }
        // What the caller does after each use: all groups again and an empty name box.
        void resetAfterUse();

        // The search (the hidden Button1): reopens the list for the two boxes and LCG, on its first
        // row. False when the database refused; the error box has then been shown.
        bool Button1Click();

        QTableView* grid() const
        {
            return m_grid;
        }
        Dataset* dataset() const
        {
            return m_parties;
        }

        void setVisible(bool visible) override;

    public Q_SLOTS:
        void done(int result) override;

    protected:
        void showEvent(QShowEvent* event) override; // FormShow
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        void EditChange();
        void EditKeyUp(QKeyEvent* event);
        void moveCurrentRow(int step);
        QString currentMobile() const;

        DataModule& m_data;
        Dataset* m_parties; // QP_TTHESAB, the window's own
        QLineEdit* m_name;
        QLineEdit* m_code;
        QTableView* m_grid;
        QPushButton* m_exit;
        QLabel* m_group;
        KeyboardLayoutSwitcher* m_layoutSwitcher;
        QString m_chosenMobile;
    };

} // namespace venor
