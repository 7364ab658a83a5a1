#pragma once

#include "ActiveCriterion.h"
#include "MainWindow.h"
#include "OnceWindow.h"
#include "RecipientLists.h"
#include "SelectionItemLists.h"
#include "SelectionListOpener.h"

#include <QObject>
#include <QString>

class QComboBox;

namespace venor
{

    class ListCounter;
    class PartyPickerWindow;
    class SelectionControls;
    struct RuntimeSettings;
    struct SelectionValues;

    // The criteria of the four selection panels: reads the criterion controls, asks the recipient
    // core for the statement, opens it into the kind's list dataset, shows that list in the grid and
    // writes the counters. Errors (a count that is not a whole number, the database's own failures)
    // are shown in the error box and stop the action where it stands: a count error leaves the list
    // as it was; a database error leaves the list closed and the counters as they were.
    class RecipientSelectionController : public QObject
    {
        Q_OBJECT

    public:
        static constexpr int kSingleNumberLength = 15;
        static const QString kSingleNumberTooLong;

        RecipientSelectionController(MainWindow& window, SelectionControls& controls, RuntimeSettings& settings);

        // What the window calls: the reset, a criterion's radio button, the other-group change.
        SelectionHooks hooks();

        // Button1: disables every criterion control (expiryLine, expiryWithoutLife and instalmentStart stay
        // enabled), empties singleNumberEdit and unchecks expiryWithoutLife.
        void Button1Click();
        // RadioButtonNClick.
        void RadioButtonClick(int number);
        // The refresh of criterion N (btn_query_general): its list again, its controls left alone.
        void rerun(int number);
        // The counters under the list and in the editor pane back to zero (the list was closed); a
        // count still running is dropped.
        void clearStatistic()
        {
            m_lists->clearStatistic();
        }

        // The hidden commands. Each shows its own errors.
        void Btn_Que1Click();
        void Btn_aqsatClick();
        void BTN_ADVClick();
        void ComboBox11Change();

        // The item lists, rebuilt each time their box receives the focus; the choice made before
        // stays chosen when it is still offered.
        void ComboBox11Enter();
        void ComboBox10Enter();
        void ComboBox13Enter();
        void ComboBox20Enter();
        void ComboBox21Enter();

        void Edit5Change();
        void Edit5Edited(const QString& text);
        // "انتخاب از لیست": the party picker; the chosen mobile goes into singleNumberEdit.
        void BitBtn8Click();
        // Null until the picker was first opened.
        PartyPickerWindow* partyPicker() const
        {
            return m_picker.window();
        }
        // The windows made over the old data module go with it.
        void forgetDataModule();
        void Edit9Exit();
        // The number range: generate, delete.
        void BitBtn6Click();
        void BitBtn7Click();

        // The running count of the list just opened, if any.
        ListCounter* counter() const
        {
            return m_lists->counter();
        }
        // Stops counting a list that takes long: the list closes and the counters show zeros.
        void stopCounting()
        {
            m_lists->stopCounting();
        }

        // The values of the last Btn_dateClick.
        int windowDays() const
        {
            return m_windowDays;
        }
        const QString& baseDate() const
        {
            return m_baseDate;
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        void RadioButton1Click();
        void RadioButton2Click();
        void RadioButton3Click();
        void RadioButton4Click();
        void RadioButton5Click();
        void RadioButton6Click();
        void RadioButton7Click();
        void RadioButton8Click();
        void RadioButton9Click();

        // The throwing bodies of the hidden commands, so that a handler stops at the first failure.
        void Btn_dateClick();
        void listParties();
        void listInstalments();
        void listAdvanced();
        void otherGroup();
        void showStoredRange();

        // What the criterion's controls hold. Throws venor::Error for a count that is not a whole number.
        SelectionValues values(Criterion criterion) const;
        // Opens the criterion's list (none for no criterion) and counts it.
        void openSelection(Criterion criterion);
        void connectControls();
        DataModule* data() const
        {
            return m_window.dataModule();
        }
        MessageSpec message() const;
        void showList(ListKind kind);

        MainWindow& m_window;
        SelectionControls& m_c;
        int m_windowDays = 0;
        QString m_baseDate;
        OnceWindow<PartyPickerWindow> m_picker;
        SelectionItemLists m_items;
        SelectionListOpener* m_lists;
    };

} // namespace venor
