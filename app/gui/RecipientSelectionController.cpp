/*
 * Drives the recipient selection panel: it connects its combo boxes, check boxes, edits and
 * buttons to handlers that rebuild the ready-to-send list. Each criterion's radio handler resets
 * the panel through the window's Button1, enables that criterion's controls, points the grid at
 * the criterion's list kind and runs its query. Each query is built by openSelection: values()
 * reads the controls into SelectionValues, selectionStatement turns them with the message and
 * today's date into a statement, and the list opener opens it and refreshes the counters. Queries
 * first check that a data module exists and run through ui::guarded. An event filter reloads item
 * lists when focus enters their boxes, checks the start date when focus leaves it and turns Enter
 * into moving along the number range.
 */
#include "RecipientSelectionController.h"

#include "ActiveCriterion.h"
#include "DataModule.h"
#include "DateBox.h"
#include "DateWindow.h"
#include "Error.h"
#include "Guarded.h"
#include "Jalali.h"
#include "MessageBox.h"
#include "MessageEditorPane.h"
#include "NumberRange.h"
#include "PartyPickerWindow.h"
#include "RecipientListPane.h"
#include "SelectionControls.h"
#include "SelectionStatement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

namespace venor
{

    // Shown by Edit5Edited when a typed or pasted text is longer than kSingleNumberLength.
    const QString RecipientSelectionController::kSingleNumberTooLong =
        QStringLiteral(".شماره وارد شده بیش از 15 رقم است و پذیرفته نشد");

    namespace
    {
        // Grid titles for the third column, set by the expiry (4), issue (5) and instalment (9)
        // criteria.
        const QString kExpiryTitle = QStringLiteral("اتمام بیمه نامه");
        const QString kIssueTitle = QStringLiteral("تاریخ صدور");
        const QString kDueDateTitle = QStringLiteral("سررسید قسط");

        void setEnabled(std::initializer_list<QWidget*> widgets, bool enabled)
        {
            for (QWidget* w : widgets) {
                w->setEnabled(enabled);
            }
        }

        // Programmatic choices do not count as the operator's: they run no change handler.
        void select(QComboBox* box, int index)
        {
            // The blocker keeps the currentIndexChanged connections made in connectControls from
            // running a query, so callers run the query themselves after setting up, once.
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(index);
        }
    } // namespace

    // The window is the QObject parent and owns the controller. connectControls runs here, so the
    // controls react from the first change on.
    RecipientSelectionController::RecipientSelectionController(MainWindow& window,
                                                               SelectionControls& controls,
                                                               RuntimeSettings& settings)
        : QObject(&window)
        , m_window(window)
        , m_c(controls)
        , m_items(controls)
        , m_lists(new SelectionListOpener(window, settings))
    {
        connectControls();
    }

    SelectionHooks RecipientSelectionController::hooks()
    {
        // Reset, radio click by number, other-group change and re-run, in the order the
        // SelectionHooks fields take them.
        return {[this] { Button1Click(); },
                [this](int number) { RadioButtonClick(number); },
                [this] { ComboBox11Change(); },
                [this](int number) { rerun(number); }};
    }

    void RecipientSelectionController::rerun(int number)
    {
        // The list again with the controls as they stand: the life-line box stays ticked, the main
        // group stays the one chosen. Only the criterion's own click resets and initialises them.
        switch (number) {
        // Criteria 1, 2, 4 and 5 all read the parties list and differ only in the controls the
        // query reads.
        case 1:
        case 2:
        case 4:
        case 5:
            showList(ListKind::THesab);
            Btn_Que1Click();
            break;
        case 3:
            showList(ListKind::THesab_Other);
            ComboBox11Change();
            break;
        case 7:
            showList(ListKind::THesab_Adv);
            BTN_ADVClick();
            break;
        case 9:
            showList(ListKind::Aqsat);
            Btn_aqsatClick();
            break;
        default:
            break; // the single number and the number range are not re-run
        }
    }

    void RecipientSelectionController::connectControls()
    {
        // Shared handlers: any change in a criterion's controls reruns that criterion's whole
        // query.
        auto listParties = [this] { Btn_Que1Click(); };
        auto listInstalments = [this] { Btn_aqsatClick(); };
        auto listAdvanced = [this] { BTN_ADVClick(); };
        for (QComboBox* box : {m_c.birthdayMode,
                               m_c.birthdayUnit,
                               m_c.birthdayDirection,
                               m_c.expiryMode,
                               m_c.expiryUnit,
                               m_c.expiryDirection,
                               m_c.issueUnit}) {
            connect(box, &QComboBox::currentIndexChanged, this, listParties);
        }
        for (QComboBox* box : {m_c.birthdayCount, m_c.expiryCount, m_c.issueCount}) {
            // The count boxes are editable, so their query runs on every text change, each
            // keystroke included.
            connect(box, &QComboBox::currentTextChanged, this, listParties);
        }
        for (QCheckBox* box : {m_c.groupInsured, m_c.groupMarketers, m_c.groupBoth}) {
            // clicked, not toggled: a programmatic check by the reset runs no query.
            connect(box, &QCheckBox::clicked, this, listParties);
        }
        // Unchecking by the reset runs the dispatch too.
        connect(m_c.expiryWithoutLife, &QCheckBox::toggled, this, listParties);
        // The chosen line is copied to lineCodes at the same index with its signals blocked, then
        // the parties query runs once.
        connect(m_c.expiryLine, &QComboBox::currentIndexChanged, this, [this](int index) {
            select(m_c.lineCodes, index);
            Btn_Que1Click();
        });

        for (QComboBox* box : {m_c.instalmentKind, m_c.instalmentUnit, m_c.instalmentState, m_c.instalmentMode}) {
            connect(box, &QComboBox::currentIndexChanged, this, listInstalments);
        }
        connect(m_c.instalmentCount, &QComboBox::currentTextChanged, this, listInstalments);

        for (QComboBox* box : {m_c.advancedMainGroup, m_c.advancedSubGroup, m_c.advancedGender, m_c.advancedRegion}) {
            connect(box, &QComboBox::currentIndexChanged, this, listAdvanced);
        }
        connect(m_c.advancedLine, &QComboBox::currentIndexChanged, this, [this](int index) {
            select(m_c.lineCodes, index);
            BTN_ADVClick();
        });

        connect(m_c.otherGroupName, &QComboBox::currentIndexChanged, this, [this] { ComboBox11Change(); });
        // textChanged recolours the box on every change, setText included. textEdited fires only
        // for the operator's edits, so the "0" set by RadioButton6Click or the picker's number is
        // never taken back.
        connect(m_c.singleNumberEdit, &QLineEdit::textChanged, this, &RecipientSelectionController::Edit5Change);
        connect(m_c.singleNumberEdit, &QLineEdit::textEdited, this, &RecipientSelectionController::Edit5Edited);
        connect(m_c.partyPickerButton, &QPushButton::clicked, this, &RecipientSelectionController::BitBtn8Click);
        connect(m_c.rangeShowButton, &QPushButton::clicked, this, &RecipientSelectionController::BitBtn6Click);
        connect(m_c.rangeDeleteButton, &QPushButton::clicked, this, &RecipientSelectionController::BitBtn7Click);
        m_c.otherGroupImport->setEnabled(false); // enabled with the other-recipient criterion

        for (QObject* watched : std::initializer_list<QObject*>{m_c.advancedSubGroup,
                                                                m_c.otherGroupName,
                                                                m_c.advancedRegion,
                                                                m_c.expiryLine,
                                                                m_c.advancedLine,
                                                                m_c.rangeStart,
                                                                m_c.rangeEnd,
                                                                m_c.instalmentStart,
                                                                m_c.rangeShowButton}) {
            // The filter handles focus entering the item-list boxes, focus leaving the start date
            // and Enter in the range controls and the show button.
            watched->installEventFilter(this);
        }
    }

    bool RecipientSelectionController::eventFilter(QObject* watched, QEvent* event)
    {
        // Entering and leaving mean the operator moving between controls: the window losing or
        // regaining activation (a message box, another program) or a popup list is neither, and
        // reacting to it could show the same error box again and again.
        const auto movedByOperator = [event] {
            // The cast is only valid for focus events; the lambda is called only after the event
            // type was checked.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        };
        if (event->type() == QEvent::FocusIn && movedByOperator()) {
            if (watched == m_c.otherGroupName) {
                ComboBox11Enter();
            } else if (watched == m_c.advancedSubGroup) {
                ComboBox10Enter();
            } else if (watched == m_c.advancedRegion) {
                ComboBox13Enter();
            } else if (watched == m_c.expiryLine) {
                ComboBox20Enter();
            } else if (watched == m_c.advancedLine) {
                ComboBox21Enter();
            }
        } else if (event->type() == QEvent::FocusOut && watched == m_c.instalmentStart && movedByOperator()) {
            Edit9Exit();
        } else if (event->type() == QEvent::KeyPress && watched == m_c.rangeShowButton) {
            // A push button in the main window takes only the space bar by itself; Enter, the key that
            // led here from the end of the range, acts too.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // click() emits clicked, which runs BitBtn6Click as a mouse click would.
                m_c.rangeShowButton->click();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress && (watched == m_c.rangeStart || watched == m_c.rangeEnd)) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (watched == m_c.rangeStart) {
                    // Enter moves along the range as Tab would. Example: type the start, Enter,
                    // type the end, Enter, then Enter again on the show button shows the range.
                    m_c.rangeEnd->setFocus(Qt::TabFocusReason);
                } else {
                    m_c.rangeShowButton->setFocus(Qt::TabFocusReason);
                }
                return true; // the key is not passed on
            }
        }
        // Every other event goes on to the watched control unchanged.
        return QObject::eventFilter(watched, event);
    }

    MessageSpec RecipientSelectionController::message() const
    {
        MessageEditorPane* editor = m_window.editorPane();
        // A structure choice of -1 (no button checked) is sent as 0.
        return {MessageStructure(std::max(0, editor->structureChoice())), editor->messageText()};
    }

    void RecipientSelectionController::showList(ListKind kind)
    {
        // With no data module the grid shows nothing. Otherwise a RecipientLists built over the
        // data module picks the dataset for the list kind.
        m_window.listPane()->setDataset(data() ? RecipientLists(*data()).dataset(kind) : nullptr);
    }

    // --- Reset and radio buttons -------------------------------------------------------------------

    void RecipientSelectionController::Button1Click()
    {
        // Every criterion control is disabled; each criterion's click enables only its own set.
        setEnabled({m_c.birthdayCount,    m_c.birthdayUnit,      m_c.birthdayDirection, m_c.birthdayMode,
                    m_c.groupInsured,     m_c.groupMarketers,    m_c.groupBoth,         m_c.otherGroupName,
                    m_c.otherGroupImport, m_c.partyPickerButton, m_c.singleNumberEdit,  m_c.expiryCount,
                    m_c.expiryUnit,       m_c.expiryDirection,   m_c.issueCount,        m_c.issueUnit,
                    m_c.expiryMode,       m_c.instalmentKind,    m_c.instalmentCount,   m_c.instalmentUnit,
                    m_c.instalmentState,  m_c.instalmentMode,    m_c.advancedMainGroup, m_c.advancedSubGroup,
                    m_c.advancedGender,   m_c.advancedRegion,    m_c.advancedLine,      m_c.rangeStart,
                    m_c.rangeEnd,         m_c.rangeShowButton,   m_c.rangeDeleteButton},
                   false);
        m_c.singleNumberEdit->clear();
        // If the box was ticked this emits toggled, and its connection runs a parties query.
        m_c.expiryWithoutLife->setChecked(false);
    }

    void RecipientSelectionController::RadioButtonClick(int number)
    {
        // Numbers outside 1 to 9 are ignored.
        switch (number) {
        case 1:
            RadioButton1Click();
            break;
        case 2:
            RadioButton2Click();
            break;
        case 3:
            RadioButton3Click();
            break;
        case 4:
            RadioButton4Click();
            break;
        case 5:
            RadioButton5Click();
            break;
        case 6:
            RadioButton6Click();
            break;
        case 7:
            RadioButton7Click();
            break;
        case 8:
            RadioButton8Click();
            break;
        case 9:
            RadioButton9Click();
            break;
        default:
            break;
        }
    }

    void RecipientSelectionController::RadioButton1Click()
    {
        // The reset and the enabling happen only while the button is checked; the list and its
        // query run either way.
        if (m_window.radioButton(1)->isChecked()) {
            m_window.Button1();
            setEnabled({m_c.birthdayCount, m_c.birthdayUnit, m_c.birthdayDirection, m_c.birthdayMode}, true);
        }
        showList(ListKind::THesab);
        Btn_Que1Click();
    }

    void RecipientSelectionController::RadioButton2Click()
    {
        if (m_window.radioButton(2)->isChecked()) {
            m_window.Button1();
            setEnabled({m_c.groupInsured, m_c.groupMarketers, m_c.groupBoth}, true);
        }
        showList(ListKind::THesab);
        Btn_Que1Click();
    }

    void RecipientSelectionController::RadioButton3Click()
    {
        m_window.Button1();
        m_c.otherGroupName->setEnabled(true);
        m_c.otherGroupName->setFocus(Qt::OtherFocusReason);
        ComboBox11Enter(); // also when the window is not active and the focus does not move
        // Item 0 is chosen with signals blocked; the query then runs once, through
        // ComboBox11Change.
        select(m_c.otherGroupName, 0);
        // The import button is enabled only here; the constructor and each reset disable it.
        m_c.otherGroupImport->setEnabled(true);
        showList(ListKind::THesab_Other);
        ComboBox11Change();
    }

    void RecipientSelectionController::RadioButton6Click()
    {
        m_window.Button1();
        // Choice 1 is the fixed-text structure (0 unspecified, 1 fixed, 2 parametric).
        m_window.editorPane()->setStructureChoice(1);
        setEnabled({m_c.partyPickerButton, m_c.singleNumberEdit}, true);
        // Runs Edit5Change, which paints the box yellow because "0" is shorter than 11, but not
        // Edit5Edited.
        m_c.singleNumberEdit->setText(QStringLiteral("0"));
        showList(ListKind::THesab);
        Btn_Que1Click();
    }

    void RecipientSelectionController::RadioButton4Click()
    {
        m_window.Button1();
        setEnabled({m_c.expiryCount, m_c.expiryUnit, m_c.expiryDirection, m_c.expiryMode}, true);
        m_window.listPane()->setThirdColumnTitle(kExpiryTitle);
        showList(ListKind::THesab);
        Btn_Que1Click();
    }

    void RecipientSelectionController::RadioButton5Click()
    {
        m_window.Button1();
        setEnabled({m_c.issueCount, m_c.issueUnit}, true);
        m_window.listPane()->setThirdColumnTitle(kIssueTitle);
        showList(ListKind::THesab);
        Btn_Que1Click();
    }

    void RecipientSelectionController::RadioButton9Click()
    {
        // Expanding the panel has reset the controls before.
        setEnabled(
            {m_c.instalmentKind, m_c.instalmentCount, m_c.instalmentUnit, m_c.instalmentState, m_c.instalmentMode},
            true);
        m_window.listPane()->setThirdColumnTitle(kDueDateTitle);
        showList(ListKind::Aqsat);
        Btn_aqsatClick();
    }

    void RecipientSelectionController::RadioButton7Click()
    {
        m_window.Button1();
        setEnabled(
            {m_c.advancedMainGroup, m_c.advancedSubGroup, m_c.advancedGender, m_c.advancedRegion, m_c.advancedLine},
            true);
        select(m_c.advancedMainGroup, 3); // every start of the criterion lists the marketers
        showList(ListKind::THesab_Adv);
        BTN_ADVClick();
    }

    void RecipientSelectionController::RadioButton8Click()
    {
        m_window.Button1();
        setEnabled({m_c.rangeStart, m_c.rangeEnd, m_c.rangeShowButton, m_c.rangeDeleteButton}, true);
        // Both ends start at "0".
        m_c.rangeStart->setText(QStringLiteral("0"));
        m_c.rangeEnd->setText(QStringLiteral("0"));
        showList(ListKind::THesab_Other);
        // showStoredRange runs inside ui::guarded like the queries.
        ui::guarded(&m_window, [this] { showStoredRange(); });
    }

    // --- The date window and the dispatch ----------------------------------------------------------

    SelectionValues RecipientSelectionController::values(Criterion criterion) const
    {
        // Only the fields the criterion uses are filled; the rest keep SelectionValues' defaults.
        SelectionValues v;
        v.criterion = criterion;
        switch (criterion) {
        case Criterion::Birthday:
            v.mode = m_c.birthdayMode->currentIndex();
            v.direction = m_c.birthdayDirection->currentIndex();
            v.unitIndex = m_c.birthdayUnit->currentIndex();
            v.count = window::count(m_c.birthdayCount->currentText());
            break;
        case Criterion::PartyGroup:
            v.insured = m_c.groupInsured->isChecked();
            v.marketers = m_c.groupMarketers->isChecked();
            v.both = m_c.groupBoth->isChecked();
            break;
        case Criterion::OtherGroup:
            v.otherGroup = m_c.otherGroupName->currentText();
            break;
        case Criterion::PolicyExpiry:
            v.mode = m_c.expiryMode->currentIndex();
            v.unitIndex = m_c.expiryUnit->currentIndex();
            v.count = window::count(m_c.expiryCount->currentText());
            v.lineCode = m_items.chosenLineCode(m_c.expiryLine);
            v.withoutLife = m_c.expiryWithoutLife->isChecked();
            break;
        case Criterion::PolicyIssue:
            v.unitIndex = m_c.issueUnit->currentIndex();
            v.count = window::count(m_c.issueCount->currentText());
            break;
        case Criterion::Instalments:
            v.mode = m_c.instalmentMode->currentIndex();
            // An empty combo box has index -1, sent as 0.
            v.unitIndex = std::max(0, m_c.instalmentUnit->currentIndex());
            v.count = window::count(m_c.instalmentCount->currentText());
            v.instalmentKind = std::max(0, m_c.instalmentKind->currentIndex());
            v.instalmentState = std::max(0, m_c.instalmentState->currentIndex());
            v.startDate = m_c.instalmentStart->text();
            break;
        case Criterion::Advanced: {
            auto chosenText = [](const QComboBox* box) {
                // Index 0 and -1 give an empty string instead of the shown text.
                return box->currentIndex() > 0 ? box->currentText() : QString();
            };
            v.mainGroup = std::max(0, m_c.advancedMainGroup->currentIndex());
            v.subGroup = chosenText(m_c.advancedSubGroup);
            v.gender = chosenText(m_c.advancedGender);
            v.region = chosenText(m_c.advancedRegion);
            v.lineCode = m_items.chosenLineCode(m_c.advancedLine);
            break;
        }
        default:
            break;
        }
        return v;
    }

    void RecipientSelectionController::Btn_dateClick()
    {
        // An emptied count box gets "0" with its signals blocked, because its currentTextChanged
        // connection would run a query from inside this one.
        for (QComboBox* box : {m_c.birthdayCount, m_c.expiryCount, m_c.issueCount, m_c.instalmentCount}) {
            if (box->currentText().isEmpty()) {
                const QSignalBlocker blocker(box);
                box->setEditText(QStringLiteral("0"));
            }
        }
        const Criterion criterion = refreshCriterion(m_window.panelState());
        if (!hasDateWindow(criterion)) {
            return;
        }
        // The window length is kept on the controller for the whole run, not only for this query.
        m_windowDays = venor::windowDays(values(criterion));
        if (criterion == Criterion::PolicyIssue) {
            // Only the issue criterion gets a base date, taken from today and the window length.
            m_baseDate = window::baseDate(JalaliToday::current(), m_windowDays);
        }
    }

    void RecipientSelectionController::openSelection(Criterion criterion)
    {
        // data() is not checked here; each caller checks it first. With no statement nothing new
        // is opened, but the statistics below still refresh.
        const std::optional<SelectionStatement> statement =
            selectionStatement(data()->dialect(), message(), JalaliToday::current(), values(criterion));
        if (statement) {
            m_lists->open(*data(), statement->list, statement->query);
        }
        m_lists->statistics(*data(), listKindOf(criterion));
    }

    void RecipientSelectionController::Btn_Que1Click()
    {
        if (data()) {
            // All of the parties query's steps run inside ui::guarded with the window.
            ui::guarded(&m_window, [this] { listParties(); });
        }
    }

    void RecipientSelectionController::listParties()
    {
        // Runs first so the count boxes hold a number and the date window is current before the
        // query reads them.
        Btn_dateClick();
        // Other criteria run no query; the counters still show the parties list.
        openSelection(partyDispatchCriterion(m_window.panelState()));
    }

    void RecipientSelectionController::Btn_aqsatClick()
    {
        if (data()) {
            ui::guarded(&m_window, [this] { listInstalments(); });
        }
    }

    void RecipientSelectionController::listInstalments()
    {
        // The same date step as the parties list, before the instalment query.
        Btn_dateClick();
        openSelection(Criterion::Instalments);
    }

    void RecipientSelectionController::BTN_ADVClick()
    {
        if (data()) {
            ui::guarded(&m_window, [this] { listAdvanced(); });
        }
    }

    void RecipientSelectionController::listAdvanced()
    {
        // The advanced query runs no date step; its values take no count or unit.
        openSelection(Criterion::Advanced);
    }

    void RecipientSelectionController::ComboBox11Change()
    {
        if (data()) {
            ui::guarded(&m_window, [this] { otherGroup(); });
        }
    }

    void RecipientSelectionController::otherGroup()
    {
        openSelection(Criterion::OtherGroup);
    }

    // --- Item lists --------------------------------------------------------------------------------

    void RecipientSelectionController::ComboBox11Enter()
    {
        // The other-group names are reloaded every time focus enters the box, so they follow
        // changes made since.
        if (data()) {
            ui::guarded(&m_window, [this] { m_items.reloadOtherGroups(*data()); });
        }
    }

    void RecipientSelectionController::ComboBox10Enter()
    {
        if (data()) {
            ui::guarded(&m_window, [this] { m_items.reloadSubGroups(*data()); });
        }
    }

    void RecipientSelectionController::ComboBox13Enter()
    {
        if (data()) {
            ui::guarded(&m_window, [this] { m_items.reloadRegions(*data()); });
        }
    }

    void RecipientSelectionController::ComboBox20Enter()
    {
        if (data()) {
            // The line codes are reloaded into whichever line box received focus.
            ui::guarded(&m_window, [this] { m_items.reloadLines(*data(), m_c.expiryLine); });
        }
    }

    void RecipientSelectionController::ComboBox21Enter()
    {
        if (data()) {
            ui::guarded(&m_window, [this] { m_items.reloadLines(*data(), m_c.advancedLine); });
        }
    }

    // --- Single number, start date, number range ---------------------------------------------------

    void RecipientSelectionController::Edit5Change()
    {
        // Green when the box holds 11 characters or more, yellow otherwise; the "0" a criterion
        // start sets shows yellow.
        QPalette palette = m_c.singleNumberEdit->palette();
        palette.setColor(QPalette::Base,
                         m_c.singleNumberEdit->text().size() >= 11 ? QColor(0, 255, 0) : QColor(252, 233, 1));
        m_c.singleNumberEdit->setPalette(palette);
    }

    void RecipientSelectionController::Edit5Edited(const QString& text)
    {
        // Texts up to kSingleNumberLength pass; longer ones are taken back as a whole.
        if (text.size() <= kSingleNumberLength) {
            return;
        }
        // A typed or pasted text longer than a number can be is taken back whole and the operator told,
        // rather than cut to a number that was never meant.
        m_c.singleNumberEdit->undo();
        MessageBox::information(&m_window, kSingleNumberTooLong);
    }

    void RecipientSelectionController::BitBtn8Click()
    {
        if (!data()) {
            return;
        }
        // The picker is made once, over the data module current at that time, and reused until
        // forgetDataModule.
        PartyPickerWindow& picker = m_picker.get([this] { return new PartyPickerWindow(*data(), &m_window); });
        // There is no cancel: however the picker closes, its highlighted party's number is taken.
        m_c.singleNumberEdit->setText(picker.pickMobile());
    }

    void RecipientSelectionController::forgetDataModule()
    {
        // Deletes the picker so the next opening makes one over the new data module.
        m_picker.forget();
    }

    void RecipientSelectionController::Edit9Exit()
    {
        ui::guarded(&m_window, [this] {
            // Surrounding spaces are ignored before the date is read.
            const QString typed = m_c.instalmentStart->text().trimmed();
            const QString normal = AddZeroToDate(typed); // a part that is no number: the error box
            // An empty box skips the warning and goes on to set the text and run the query.
            if (!typed.isEmpty() && normal.isEmpty()) {
                // No such date: what was typed stays, and the box says which form a date takes.
                MessageBox::warning(&m_window, dateBox::notADateMessage(typed));
                // The instalment query is not run for a text that is no date.
                return;
            }
            // The box shows the normalised date before the instalment query reads it.
            m_c.instalmentStart->setText(normal);
            Btn_aqsatClick();
        });
    }

} // namespace venor
