#pragma once

#include "ActiveCriterion.h"
#include "RecipientLists.h"
#include "MainWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;

namespace venor {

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
    void clearStatistic();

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
    PartyPickerWindow* partyPicker() const { return m_picker; }
    // The windows made over the old data module go with it.
    void forgetDataModule();
    void Edit9Exit();
    // The number range: generate, delete.
    void BitBtn6Click();
    void BitBtn7Click();

    // The running count of the list just opened, if any.
    ListCounter* counter() const { return m_counter; }
    // Stops counting a list that takes long: the list closes and the counters show zeros.
    void stopCounting();

    // The values of the last Btn_dateClick.
    int windowDays() const { return m_windowDays; }
    const QString& baseDate() const { return m_baseDate; }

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
    template<typename Action> void guarded(Action action);
    void connectControls();
    DataModule* data() const { return m_window.dataModule(); }
    MessageSpec message() const;
    void showList(ListKind kind);
    void open(ListKind kind, const RecipientQuery& query);
    // The statistics step: the database counts the list while the window stays responsive; when
    // that takes more than half a second the grid shows a busy bar with a stop button and the
    // counters follow when the count is known. A list that cannot be read to its end closes
    // with the database's message in the error box.
    void statistics(ListKind kind);
    void showStatistic(const ListStatistic& sts);
    void countFailed(const QString& text);
    void listFetchFailed(const QString& text);
    void setBusy(bool busy);
    // The first column of every row of sql, in the order returned.
    QStringList firstColumn(const QString& sql, int column = 0) const;
    void reloadItems(QComboBox* box, const QString& firstItem, const QStringList& items);
    void reloadLines(QComboBox* box);
    // The code of the line chosen in a line list: the hidden code list holds it at the same position.
    QString chosenLineCode(const QComboBox* lines) const;

    MainWindow& m_window;
    SelectionControls& m_c;
    RuntimeSettings& m_settings;
    int m_windowDays = 0;
    QString m_baseDate;
    PartyPickerWindow* m_picker = nullptr; // created at its first opening, kept for the run
    ListCounter* m_counter;
    QPointer<Dataset> m_counted; // the list being counted
    bool m_countedAtOpening = false; // its count started with its opening
    bool m_busy = false;
};

} // namespace venor
