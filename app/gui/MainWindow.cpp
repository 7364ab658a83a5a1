/*
 * Builds the main window and ties together its ribbon, the criteria accordion, the recipient list,
 * the message editor and three background controllers that all run on the same timer signal. The
 * constructor creates the panes and actions, then calls buildRibbon and buildPanels, and only then
 * builds the selection controller from the filled m_controls. openDataModule loads the data module
 * and the inbound settings, and setDataModule detaches every holder before swapping the owned
 * module. The first show queues FormShow, which starts the timer and signs in. Most operator
 * handlers forward to SendAction, ListRowActions, FeatureWindows or the installed SelectionHooks,
 * and each hook is checked for emptiness before it is called.
 */
#include "MainWindow.h"
#include "StatusNote.h"

#include "AccountSettingsGroup.h"
#include "BalloonHint.h"
#include "CategoryAccordion.h"
#include "CreditCheckAction.h"
#include "DataModule.h"
#include "DeliveryStatusUpdate.h"
#include "Error.h"
#include "FeatureWindows.h"
#include "InboundSettings.h"
#include "ListRowActions.h"
#include "MainRibbon.h"
#include "MainStatusBar.h"
#include "MessageBox.h"
#include "MessageEditorPane.h"
#include "MessageEditorRules.h"
#include "OtherGroupsWindow.h"
#include "PeriodicCycleController.h"
#include "RecipientListPane.h"
#include "RecipientSelectionController.h"
#include "ReminderCycleController.h"
#include "ReportsTab.h"
#include "RibbonIcons.h"
#include "RuntimeSettings.h"
#include "ScheduleCycleController.h"
#include "ScheduleWindow.h"
#include "ScheduledSendBox.h"
#include "SendAction.h"
#include "Supplier.h"
#include "TextLibraryWindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace venor
{

    const QString MainWindow::kCaption = QStringLiteral("سیستم هوشمند ارسال پیام کوتاه ونور");
    const QString MainWindow::kNoFlashSend = QStringLiteral("درگاه پیام کوتاه این برنامه ارسال فلش ندارد.");
    const QString MainWindow::kNoVoiceGateway =
        QStringLiteral(".پیام صوتی ارسال نشد: هیچ درگاه پیام صوتی تنظیم نشده است");
    // The window's explicit minimum of 640 by 480 pixels, applied after the central widget so the
    // layout cannot raise it.
    const QSize MainWindow::kMinimumSize(640, 480);
    const QString MainWindow::kUnsentTextQuestion =
        QStringLiteral("متن پیام هنوز ارسال نشده است و با بستن برنامه از بین می رود. برنامه بسته شود؟");

    namespace
    {
        // Restored as the list's third column title by Button1 whenever the criteria are reset.
        const QString kBirthDateTitle = QStringLiteral("تاریخ تولد");
    } // namespace

    MainWindow::MainWindow(RuntimeSettings& settings, QWidget* parent)
        : QMainWindow(parent)
        , m_settings(settings)
        , m_startup(settings)
    {
        // Creation: the version shown in the status bar and the list statistics, zero-filled.
        m_settings.ver_num = QStringLiteral("22.10.012");
        m_settings.list_statistic = {0, 0, 0};

        setObjectName(QStringLiteral("FMain"));
        setWindowTitle(kCaption);
        setLayoutDirection(Qt::RightToLeft);

        // Ticks every 30 000 ms, which is 30 seconds. The timer stays stopped here and only
        // FormShow starts it, so no cycle runs before the first show has signed in.
        m_timer.setInterval(30000);
        m_timer.stop();
        // The timer's timeout is re-emitted as timerTicked, the one signal the periodic, reminder
        // and schedule controllers listen on.
        connect(&m_timer, &QTimer::timeout, this, &MainWindow::timerTicked);

        auto* central = new QWidget(this);
        auto* column = new QVBoxLayout(central);
        column->setContentsMargins(4, 0, 4, 4);
        column->setSpacing(4);
        m_ribbon = new MainRibbon(central);
        column->addWidget(m_ribbon);

        // The editor scrolls when the screen is too short for it (a 1366x768 laptop with a task bar),
        // as the panels' controls do, so the list and the status bar always stay in view.
        auto scrolling = [central](QWidget* content, int width) {
            auto* area = new QScrollArea(central);
            area->setWidget(content);
            area->setWidgetResizable(true);
            area->setFrameShape(QFrame::NoFrame);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Fixed to the content's width plus the vertical scroll bar's width, so a scroll bar
            // that appears never narrows the content. For example, 340 plus a bar width of about
            // 17 gives roughly 357.
            area->setFixedWidth(width + area->verticalScrollBar()->sizeHint().width());
            return area;
        };
        auto* row = new QHBoxLayout;
        m_accordion = new CategoryAccordion(central);
        m_accordion->setObjectName(QStringLiteral("CategoryPanelGroup1"));
        m_list = new RecipientListPane(central);
        m_editor = new MessageEditorPane(central);
        // The accordion keeps a fixed width and the list gets stretch 1, so all extra width goes
        // to the list.
        m_accordion->setFixedWidth(290);
        row->addWidget(m_accordion);
        row->addWidget(m_list, 1);
        row->addWidget(scrolling(m_editor, 340));
        // Stretch 1 lets the row take all the height the ribbon leaves.
        column->addLayout(row, 1);
        // An explicit minimum, so the layout never raises the window's own minimum past the screen:
        // the window neither grows past the screen's bottom edge when panels open and close, nor fights
        // a platform that holds a maximised window at the screen's size.
        setCentralWidget(central);
        setMinimumSize(kMinimumSize);

        // Parented to the central widget but never added to a layout.
        m_scheduled = new ScheduledSendBox(central);
        m_send = new SendAction(this, m_settings, m_editor->gauge());
        // The lambda reads m_credit only when it is called, so m_credit can be created further
        // down.
        m_send->setCreditCheck([this] { BitBtn3(); });
        // The box's send goes through the same Image5Click as the ribbon button, and that path
        // reads the box's own date and time.
        m_scheduled->setSendAction([this] { return Image5Click(); });
        m_status = new MainStatusBar(m_settings, this);
        setStatusBar(m_status);
        // The periodic cycle: every tick of the timer runs it off this thread.
        m_cycle = new PeriodicCycleController(this, m_settings, m_status);
        connect(this, &MainWindow::timerTicked, m_cycle, &PeriodicCycleController::tick);
        // The reminders that are due run on their own worker thread at the same ticks.
        m_reminderCycle = new ReminderCycleController(this, m_settings);
        connect(this, &MainWindow::timerTicked, m_reminderCycle, &ReminderCycleController::tick);
        // So do the scheduled sends, whatever the gateway; the box lists them.
        m_scheduleCycle = new ScheduleCycleController(this, m_settings);
        connect(this, &MainWindow::timerTicked, m_scheduleCycle, &ScheduleCycleController::tick);
        // The schedules window opens only while a data module is loaded. It reloads before its
        // modal run.
        m_scheduled->setOpenSchedules([this] {
            if (m_data) {
                ScheduleWindow w(*m_data, this);
                w.reload();
                w.exec();
            }
        });
        m_balloon = new BalloonHint(this);
        m_credit = new CreditCheckAction(*this, m_settings, *m_status, *m_balloon);
        m_account = new AccountSettingsGroup(m_settings, this);
        connect(m_account, &AccountSettingsGroup::saved, m_status, qOverload<>(&QWidget::update)); // the user's name

        m_windows = new FeatureWindows(*this, m_settings);
        m_rowActions = new ListRowActions(*this);
        // Order matters here. buildRibbon needs m_account and m_windows, and creates m_reports.
        // buildPanels fills m_controls and m_radio, which the selection controller and the
        // connections below use.
        buildRibbon();
        buildPanels();
        // The charts and the credit follow what goes out and comes in without a press of their button.
        connect(m_cycle, &PeriodicCycleController::cycleDone, this, &MainWindow::refreshFigures);
        connect(m_scheduleCycle, &ScheduleCycleController::schedulesChanged, this, &MainWindow::refreshFigures);
        m_selection = new RecipientSelectionController(*this, m_controls, m_settings);
        // A copy of the controller's hooks; setSelectionHooks can replace them later.
        m_hooks = m_selection->hooks();
        connect(m_list, &RecipientListPane::exportRequested, this, &MainWindow::BitBtn12Click);
        connect(m_list->addToBlackListButton(), &QPushButton::clicked, this, &MainWindow::BitBtn9Click);
        connect(m_list->removeFromBlackListButton(), &QToolButton::clicked, this, &MainWindow::BitBtn13Click);
        connect(m_list->grid(), &QTableView::doubleClicked, this, &MainWindow::DBGrid1DblClick);
        connect(m_editor->memo(), &QPlainTextEdit::textChanged, this, &MainWindow::Memo1Change);
        connect(m_editor->memo(), &MessageMemo::limitMet, this, [this](int maxLength) {
            statusNote::show(this, MessageMemo::limitNote(maxLength));
        });
        // idToggled fires both for the button being unchecked and for the one being checked.
        // Filtering on checked runs the handler once per change.
        connect(m_editor->structureGroup(), &QButtonGroup::idToggled, this, [this](int index, bool checked) {
            if (checked) {
                rdg_msg_typClick(index);
            }
        });
        connect(m_editor->chooseTextButton(), &QPushButton::clicked, this, &MainWindow::BitBtn4Click);
        // otherGroupImport exists only after buildPanels has built its section, so this connection
        // must follow it.
        connect(m_controls.otherGroupImport, &QPushButton::clicked, this, &MainWindow::BitBtn5Click);
    }

    // Defined here, where DataModule is a complete type, as the unique_ptr member needs for its
    // deletion.
    MainWindow::~MainWindow() = default;

    // This getter and the eight after it forward to FeatureWindows.
    BlackListWindow* MainWindow::blackListWindow() const
    {
        return m_windows->blackListWindow();
    }
    TextLibraryWindow* MainWindow::textLibraryWindow() const
    {
        return m_windows->textLibraryWindow();
    }
    OtherGroupsWindow* MainWindow::otherGroupsWindow() const
    {
        return m_windows->otherGroupsWindow();
    }
    ChargeWindow* MainWindow::chargeWindow() const
    {
        return m_windows->chargeWindow();
    }
    TransferWindow* MainWindow::transferWindow() const
    {
        return m_windows->transferWindow();
    }
    AccountInfoWindow* MainWindow::accountInfoWindow() const
    {
        return m_windows->accountInfoWindow();
    }
    SentHistoryWindow* MainWindow::sentHistoryWindow() const
    {
        return m_windows->sentHistoryWindow();
    }
    CampaignWindow* MainWindow::competitionWindow() const
    {
        return m_windows->competitionWindow();
    }
    CampaignWindow* MainWindow::pollWindow() const
    {
        return m_windows->pollWindow();
    }

    void MainWindow::openDataModule(const QString& configFolder)
    {
        // The supplier's configuration folder is set before and apart from the data module, so it
        // holds even when creation fails.
        Supplier::setConfigFolder(configFolder);
        try {
            // If creation throws, setDataModule is never called and any module already installed
            // stays in place.
            setDataModule(m_startup.createDataModule(configFolder));
            m_reminderCycle->setDataModule(m_data.get(), configFolder);
            QuietHours quiet; // the reminders' quiet hours hold the schedules too (their round boxes a bad file)
            try {
                // A quiet-hours file that fails to read leaves the default-constructed QuietHours
                // in use.
                quiet = QuietHours::read(configFolder);
            } catch (const Error&) {
            }
            m_scheduleCycle->setDataModule(m_data.get(), quiet);
            // A successful open clears any earlier error, so FormShow reports nothing.
            m_dataModuleError.clear();
        } catch (const Error& e) {
            m_dataModuleError = e.message();
        }
        // This runs whether or not the data module opened.
        try {
            const InboundSettings inbound = InboundSettings::read(configFolder);
            m_cycle->setDailyLimit(inbound.repliesPerNumberPerDay);
            m_cycle->setOptOut(inbound.optOutWords, inbound.optOutConfirmation);
            // The setters run in order. If the follow-up settings fail to read, the daily limit
            // and the opt-out words set just before stay applied; if the inbound settings fail,
            // none are set.
            m_cycle->setStatusStep(sent::statusCycleStep(sent::FollowUpSettings::read(configFolder)));
        } catch (const Error& e) {
            m_cycle->statusLabel()->setText(e.message()); // the default limit stays
        }
    }

    void MainWindow::setDataModule(std::unique_ptr<DataModule> data)
    {
        // Every holder is detached first, and the old module is destroyed only by the move
        // assignment below. At no moment does a holder point at a destroyed module.
        m_windows->forgetDataModule();
        m_selection->forgetDataModule();
        m_cycle->setDataModule(nullptr);
        m_reminderCycle->setDataModule(nullptr, {});
        m_scheduleCycle->setDataModule(nullptr);
        m_data = std::move(data);
        // Only these holders are attached again. The reminder and schedule cycles stay detached
        // until openDataModule gives them the module with their folder and quiet hours.
        m_cycle->setDataModule(m_data.get());
        // With no module the list gets a null dataset.
        m_list->setDataset(m_data ? m_data->QP_TTHesab : nullptr);
        m_account->setDataModule(m_data.get());
        m_send->setDataModule(m_data.get());
        m_reports->setDataModule(m_data.get());
    }

    void MainWindow::showEvent(QShowEvent* event)
    {
        QMainWindow::showEvent(event);
        // m_shown keeps a later hide and show from queueing start-up again.
        if (!m_shown) {
            m_shown = true;
            // Queued, so FormShow runs from the event loop after this show event has returned.
            QMetaObject::invokeMethod(this, &MainWindow::FormShow, Qt::QueuedConnection);
        }
    }

    void MainWindow::FormShow()
    {
        // FormShow is public, so this guard also stops a direct second call.
        if (m_startupDone) {
            return;
        }
        m_startupDone = true;
        m_timer.start();
        m_startup.resetCredit();
        m_accordion->collapseAll();
        m_accordion->expand(0);

        // The error kept by openDataModule is shown before signing in, and sign-in then receives a
        // null module.
        if (!m_dataModuleError.isEmpty()) {
            MessageBox::critical(this, m_dataModuleError);
        }
        const FirstShowResult result = m_startup.loadAccountAndSignIn(m_data.get());
        // The editor's length limit comes from the sign-in result.
        m_editor->memo()->setMaxLength(result.messageMaxLength);
        m_account->reload();
        m_status->update();
        if (result.credit) {
            m_credit->showOutcome(*result.credit);
        }
        // Each message opens a modal box in turn, in the order the result lists them.
        for (const StartupMessage& message : result.messages) {
            showStartupMessage(message);
        }
    }

    void MainWindow::showStartupMessage(const StartupMessage& message)
    {
        // There is no default branch, so a kind outside these three shows nothing.
        switch (message.kind) {
        case StartupMessage::Kind::Information:
            MessageBox::information(this, message.text);
            break;
        case StartupMessage::Kind::Warning:
            MessageBox::warning(this, message.text);
            break;
        case StartupMessage::Kind::Error:
            MessageBox::critical(this, message.text);
            break;
        }
    }

    // Maps the accordion index to the default criterion of that panel: index 0 to radio 1, 1 to 4,
    // 2 to 9 and 3 to 7. Panels 0 and 2 first reset the criteria and the third column title
    // through Button1. setChecked does not emit clicked, so the click handler is called
    // explicitly.
    void MainWindow::onPanelExpanded(int index)
    {
        switch (index) {
        case 0:
            Button1();
            m_radio[1]->setChecked(true);
            RadioButtonClick(1);
            break;
        case 1:
            m_radio[4]->setChecked(true);
            RadioButtonClick(4);
            break;
        case 2:
            Button1();
            m_radio[9]->setChecked(true);
            RadioButtonClick(9);
            break;
        case 3:
            m_radio[7]->setChecked(true);
            RadioButtonClick(7);
            break;
        default:
            break; // today's sent items: the panel is empty
        }
    }

    void MainWindow::onPanelCollapsed(int index)
    {
        // Collapsing the first panel closes the list's dataset, but only when a module is loaded.
        if (index == 0 && m_data) {
            m_data->QP_TTHesab->close();
            m_selection->clearStatistic(); // no figures of a list no longer shown
        }
    }

    void MainWindow::RadioButtonClick(int number)
    {
        if (m_hooks.criterionClicked) {
            m_hooks.criterionClicked(number);
        }
        // The chosen criterion, its radio button first, and its controls come into view, on a short screen too.
        QWidget* radio = m_radio.at(std::size_t(number));
        QWidget* section = m_sections.at(std::size_t(number));
        // Walks up from the radio button to its nearest enclosing CategoryPanel; a null radio does
        // nothing.
        for (QWidget* w = radio ? radio->parentWidget() : nullptr; w; w = w->parentWidget()) {
            if (auto* panel = qobject_cast<CategoryPanel*>(w)) {
                // The criterion's section is the target when one was built; otherwise the radio
                // button itself is.
                panel->ensureVisible(section ? section : radio, radio);
                break;
            }
        }
    }

    void MainWindow::Button1()
    {
        m_list->setThirdColumnTitle(kBirthDateTitle);
        if (m_hooks.resetCriteria) {
            m_hooks.resetCriteria();
        }
    }

    PanelState MainWindow::panelState() const
    {
        PanelState state;
        // The index is shifted by one, so expandedPanel 1 means the first panel.
        state.expandedPanel = m_accordion->expandedIndex() + 1;
        // Slot 0 is unused, and a null slot counts as unchecked.
        for (std::size_t n = 1; n < m_radio.size(); ++n) {
            state.radio[n] = m_radio[n] && m_radio[n]->isChecked();
        }
        return state;
    }

    void MainWindow::btn_query_general()
    {
        int number = 0;
        // Criterion values map to the radio numbers used in the panel designs, for example
        // Instalments to 9 and Advanced to 7. Criteria with no number leave 0, and nothing is
        // re-run.
        switch (refreshCriterion(panelState())) {
        case Criterion::Birthday:
            number = 1;
            break;
        case Criterion::PartyGroup:
            number = 2;
            break;
        case Criterion::OtherGroup:
            number = 3;
            break;
        case Criterion::PolicyExpiry:
            number = 4;
            break;
        case Criterion::PolicyIssue:
            number = 5;
            break;
        case Criterion::Instalments:
            number = 9;
            break;
        case Criterion::Advanced:
            number = 7;
            break;
        default:
            break; // the single number and the number range are not re-run
        }
        if (number && m_hooks.criterionRerun) {
            m_hooks.criterionRerun(number);
        }
    }

    void MainWindow::BitBtn3()
    {
        m_credit->run();
    }

    void MainWindow::refreshFigures()
    {
        m_reports->refresh();
        m_status->update();
    }

    bool MainWindow::Image5Click()
    {
        SendInputs in;
        in.text = m_editor->messageText();
        in.structure = m_editor->structureChoice();
        in.panels = panelState();
        in.singleNumber = m_controls.singleNumberEdit ? m_controls.singleNumberEdit->text() : QString();
        in.scheduledDate = m_scheduled->scheduledDate();
        in.scheduledTime = m_scheduled->scheduledTime();
        in.editor = m_editor->memo();
        // Button 0 of the structure group is passed along with the other inputs.
        in.structureChoice = m_editor->structureGroup()->button(0);
        const bool ok = m_send->Image5Click(in);
        // A partly failed send can still return false here while text went out, so the sent text
        // and figures are updated on textWentOut, not on ok.
        if (m_send->textWentOut()) {
            m_sentText = m_editor->memo()->toPlainText(); // closing after a send does not ask
            refreshFigures();
        }
        return ok;
    }

    void MainWindow::keyPressEvent(QKeyEvent* event)
    {
        // Esc reaches the window only when no popup, in-place editor or dialog took it first.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            // close() still passes through closeEvent, which can refuse.
            close();
            return;
        }
        QMainWindow::keyPressEvent(event);
    }

    void MainWindow::closeEvent(QCloseEvent* event)
    {
        // Declining the question ignores the event, so the window stays open.
        if (hasUnsentText() && !MessageBox::question(this, kUnsentTextQuestion)) {
            event->ignore();
            return;
        }
        QMainWindow::closeEvent(event);
    }

    bool MainWindow::hasUnsentText() const
    {
        const QString text = m_editor->memo()->toPlainText();
        // Whitespace-only text counts as empty. For example, after sending "Hi", typing "Hi!" is
        // unsent, and deleting the "!" makes it sent again.
        return !text.trimmed().isEmpty() && text != m_sentText;
    }

    void MainWindow::Image1Click()
    {
        // The voice adapter sends nothing: no voice gateway is part of this program, so the operator
        // hears that instead of a failed send.
        MessageBox::information(this, kNoVoiceGateway);
    }

    void MainWindow::Image14Click()
    {
        m_scheduled->open();
    }

    // Does nothing; its ribbon button is created disabled.
    void MainWindow::Image2Click()
    {
    }

    // This handler and the three after it forward to ListRowActions.
    void MainWindow::BitBtn12Click()
    {
        m_rowActions->BitBtn12Click();
    }

    void MainWindow::BitBtn9Click()
    {
        m_rowActions->BitBtn9Click();
    }

    void MainWindow::BitBtn13Click()
    {
        m_rowActions->BitBtn13Click();
    }

    void MainWindow::DBGrid1DblClick()
    {
        m_rowActions->DBGrid1DblClick();
    }

    void MainWindow::Memo1Change()
    {
        // The character count is shown in the editor's label and also drives the part count below.
        const int characters = editor::characterCount(m_editor->messageText());
        m_editor->charactersLabel()->setText(QString::number(characters));
        const PanelState state = panelState();
        const QString text = m_editor->messageText();
        const int before = m_editor->structureChoice();
        const int after =
            editor::structureAfterTextChange(before, m_editorText, text, state.expandedPanel == 1, state.radio[6]);
        // The stored text is updated before setStructureChoice, which can run the structure
        // handler and re-run the list.
        m_editorText = text;
        m_editor->setStructureChoice(after);
        // The note appears only when a non-zero structure drops to 0, not when it was 0 already.
        if (before > 0 && after == 0) {
            statusNote::show(this, editor::structureResetNote(editor::holdsPlaceholders(text)));
        }
        m_editor->partsLabel()->setText(QString::number(editor::partCount(characters)));
    }

    void MainWindow::rdg_msg_typClick(int index)
    {
        // Choices 1 and 2 re-run the expanded panel's criterion; choice 0 does not.
        if (index == 1 || index == 2) {
            btn_query_general();
        }
    }

    void MainWindow::BitBtn4Click()
    {
        const PanelState state = panelState();
        // Single-number mode, meaning the first panel with radio 6 checked, refuses the stored
        // texts.
        if (state.expandedPanel == 1 && state.radio[6]) {
            MessageBox::information(this, editor::storedTextRefusal());
            return;
        }
        ImageTextsClick();
    }

    void MainWindow::ImageTextsClick()
    {
        // Cleared first, so the structure chosen afterwards starts from 0.
        m_editor->setStructureChoice(0);
        if (m_data) {
            // The library opens only with a data module; without one, the structure is still
            // derived from the current text.
            m_windows->textLibrary().exec();
        }
        // Choosing the structure runs its handler, which re-runs the list.
        m_editor->setStructureChoice(editor::structureOfStoredText(m_editor->messageText()));
        // The length limit is read again from the settings, in case it changed while the library
        // was open.
        m_editor->memo()->setMaxLength(m_settings.messageMaxLength());
    }

    void MainWindow::BitBtn5Click()
    {
        // Needs a data module and criterion 3 checked; m_radio[3] is always set by buildPanels.
        if (!m_data || !m_radio[3]->isChecked()) {
            return;
        }
        m_windows->otherGroups().exec();
        if (m_hooks.otherGroupChanged) {
            m_hooks.otherGroupChanged();
        }
    }

} // namespace venor
