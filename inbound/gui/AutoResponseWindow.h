#pragma once

#include "AutoResponseRepository.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace venor
{

    class DataModule;

    // The message secretary's window: the rules with a status filter and a search over the two
    // texts, a definition group that is enabled only while a rule is entered or edited, and the
    // replies the current rule has sent with their count.
    class AutoResponseWindow : public QDialog
    {
        Q_OBJECT

    public:
        static const QString kCaption;
        static const QString kPeriodMissing;
        static const QString kDeleteQuestion;
        static const QString kDiscardQuestion;
        static const QString kSavedNote;

        enum class State
        {
            Browse,
            Insert,
            Edit
        };

        explicit AutoResponseWindow(DataModule& data, QWidget* parent = nullptr);

        void BAuto_ResClick(); // load rules
        void BSendClick(); // load the current rule's replies
        void BNewClick();
        void BEditClick();
        void BSaveClick();
        void BCancelClick();
        void BDeleteClick();
        void DBGrid1CellClick();

        State state() const
        {
            return m_state;
        }
        QTableView* rulesGrid() const
        {
            return m_rules;
        }
        QTableView* repliesGrid() const
        {
            return m_replies;
        }
        QLabel* countLabel() const
        {
            return m_count;
        }
        // The rule the fields show.
        AutoResponseRule shownRule() const;
        void selectRow(int row);

        // Esc or closing the window while a rule is being entered or edited asks before the typed rule
        // is thrown away.
        void reject() override;

    protected:
        void showEvent(QShowEvent* event) override; // FormShow

    private:
        void Button1Click(); // editing layout
        void Button2Click(); // browsing layout
        void showRule(const AutoResponseRule& rule);
        AutoResponseRule currentRule(bool* found = nullptr) const;
        void applyColumns();

        DataModule& m_data;
        State m_state = State::Browse;
        qint64 m_editedId = 0;

        QGroupBox* m_definition;
        QLineEdit* m_receive;
        QLineEdit* m_response;
        QLineEdit* m_begin;
        QLineEdit* m_end;
        QComboBox* m_status;
        QTableView* m_rules;
        QButtonGroup* m_filter;
        QComboBox* m_searchBy;
        QLineEdit* m_search;
        QTableView* m_replies;
        QLabel* m_count;
        QPushButton* m_new;
        QPushButton* m_edit;
        QPushButton* m_delete;
        QPushButton* m_save;
        QPushButton* m_cancel;
    };

} // namespace venor
