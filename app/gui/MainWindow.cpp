#include "MainWindow.h"

#include "AccountSettingsGroup.h"
#include "AccountWindows.h"
#include "Supplier.h"
#include "AutoResponseWindow.h"
#include "InboundSettings.h"
#include "PeriodicCycleController.h"
#include "ReceivedMessagesWindow.h"
#include "ReminderCycleController.h"
#include "ReminderWindow.h"
#include "BalloonHint.h"
#include "BlackList.h"
#include "Database.h"
#include "BlackListWindow.h"
#include "CampaignWindow.h"
#include "ReportsTab.h"
#include "SentHistoryWindow.h"
#include "CategoryAccordion.h"
#include "CreditCheck.h"
#include "DesktopExport.h"
#include "Error.h"
#include "DataModule.h"
#include "DeliveryStatusUpdate.h"
#include "MainRibbon.h"
#include "MainStatusBar.h"
#include "MessageBox.h"
#include "MessageEditorPane.h"
#include "MessageEditorRules.h"
#include "RecipientListPane.h"
#include "RecipientSelectionController.h"
#include "RibbonIcons.h"
#include "RuntimeSettings.h"
#include "ScheduledSendBox.h"
#include "ScheduleCycleController.h"
#include "ScheduleWindow.h"
#include "GatewaySession.h"
#include "WindowJob.h"
#include "SendAction.h"
#include "TextLibraryWindow.h"
#include "OtherGroupsWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace venor {

const QString MainWindow::kCaption = QStringLiteral("سیستم هوشمند ارسال پیام کوتاه ونور");
const QString MainWindow::kNoFlashSend = QStringLiteral("درگاه پیام کوتاه این برنامه ارسال فلش ندارد.");
const QString MainWindow::kNoVoiceGateway =
    QStringLiteral(".پیام صوتی ارسال نشد: هیچ درگاه پیام صوتی تنظیم نشده است");
const QSize MainWindow::kMinimumSize(640, 480);
const QString MainWindow::kUnsentTextQuestion
    = QStringLiteral("متن پیام هنوز ارسال نشده است و با بستن برنامه از بین می رود. برنامه بسته شود؟");

namespace {
const QString kBirthDateTitle = QStringLiteral("تاریخ تولد");

struct PanelDesign
{
    const char* name;
    QString caption;
    QList<std::pair<int, QString>> criteria; // radio button number, caption
};

QList<PanelDesign> panelDesigns()
{
    return {
        {"CategoryPanel1", QStringLiteral("مناسبت ها"),
         {{1, QStringLiteral("ارسال بر اساس تاریخ تولد")},
          {2, QStringLiteral("ارسال بر اساس گروه طرف حساب")},
          {3, QStringLiteral("ارسال به گروه متفرقه")},
          {6, QStringLiteral("ارسال به شماره خاص")}}},
        {"CategoryPanel2", QStringLiteral("بیمه نامه ها"),
         {{4, QStringLiteral("ارسال بر اساس اعتبار بیمه نامه")}, {5, QStringLiteral("ارسال بر اساس تاریخ صدور بیمه نامه")}}},
        {"CategoryPanel3", QStringLiteral("اقساط"), {{9, QStringLiteral("ارسال بر اساس تاریخ سررسید ، نوع و وضعیت اقساط")}}},
        {"CategoryPanel4", QStringLiteral("ارسال پیشرفته"),
         {{7, QStringLiteral("ارسال بر اساس منطقه ، جنسیت و گروه طرف حساب")},
          {8, QStringLiteral("ارسال به شماره های در محدوده خاص")}}},
        {"CategoryPanel5", QStringLiteral("کارتابل موارد ارسالی امروز"), {}},
    };
}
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

    m_timer.setInterval(30000);
    m_timer.stop();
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
        area->setFixedWidth(width + area->verticalScrollBar()->sizeHint().width());
        return area;
    };
    auto* row = new QHBoxLayout;
    m_accordion = new CategoryAccordion(central);
    m_accordion->setObjectName(QStringLiteral("CategoryPanelGroup1"));
    m_list = new RecipientListPane(central);
    m_editor = new MessageEditorPane(central);
    m_accordion->setFixedWidth(290);
    row->addWidget(m_accordion);
    row->addWidget(m_list, 1);
    row->addWidget(scrolling(m_editor, 340));
    column->addLayout(row, 1);
    // An explicit minimum, so the layout never raises the window's own minimum past the screen:
    // the window neither grows past the screen's bottom edge when panels open and close, nor fights
    // a platform that holds a maximised window at the screen's size.
    setCentralWidget(central);
    setMinimumSize(kMinimumSize);

    m_scheduled = new ScheduledSendBox(central);
    m_send = new SendAction(this, m_settings, m_editor->gauge());
    m_send->setCreditCheck([this] { BitBtn3(); });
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
    m_scheduled->setOpenSchedules([this] { if (m_data) { ScheduleWindow w(*m_data, this); w.reload(); w.exec(); } });
    m_balloon = new BalloonHint(this);
    m_account = new AccountSettingsGroup(m_settings, this);
    connect(m_account, &AccountSettingsGroup::saved, m_status, qOverload<>(&QWidget::update)); // the user's name

    buildRibbon();
    buildPanels();
    // The charts and the credit follow what goes out and comes in without a press of their button.
    connect(m_cycle, &PeriodicCycleController::cycleDone, this, &MainWindow::refreshFigures);
    connect(m_scheduleCycle, &ScheduleCycleController::schedulesChanged, this, &MainWindow::refreshFigures);
    m_selection = new RecipientSelectionController(*this, m_controls, m_settings);
    m_hooks = m_selection->hooks();
    connect(m_list, &RecipientListPane::exportRequested, this, &MainWindow::BitBtn12Click);
    connect(m_list->addToBlackListButton(), &QPushButton::clicked, this, &MainWindow::BitBtn9Click);
    connect(m_list->removeFromBlackListButton(), &QToolButton::clicked, this, &MainWindow::BitBtn13Click);
    connect(m_list->grid(), &QTableView::doubleClicked, this, &MainWindow::DBGrid1DblClick);
    connect(m_editor->memo(), &QPlainTextEdit::textChanged, this, &MainWindow::Memo1Change);
    connect(m_editor->structureGroup(), &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked) {
            rdg_msg_typClick(index);
        }
    });
    connect(m_editor->chooseTextButton(), &QPushButton::clicked, this, &MainWindow::BitBtn4Click);
    connect(m_controls.otherGroupImport, &QPushButton::clicked, this, &MainWindow::BitBtn5Click);

}

MainWindow::~MainWindow() = default;

void MainWindow::buildRibbon()
{
    using Tab = MainRibbon::Tab;
    using ribbonIcons::Picture;
    // Buttons of windows and actions that are not part of this build yet are left out.
    connect(m_ribbon->addButton(Tab::Send, QStringLiteral("Image5"), QStringLiteral("ارسال پیام"),
                                ribbonIcons::icon(Picture::Envelope)),
            &QToolButton::clicked, this, &MainWindow::Image5Click);
    connect(m_ribbon->addButton(Tab::Send, QStringLiteral("Image1"), QStringLiteral("ارسال پیام صوتی"),
                                ribbonIcons::icon(Picture::Bell)),
            &QToolButton::clicked, this, &MainWindow::Image1Click);
    connect(m_ribbon->addButton(Tab::Send, QStringLiteral("Image14"), QStringLiteral("ارسال زمان دار"),
                                ribbonIcons::icon(Picture::Clock)),
            &QToolButton::clicked, this, &MainWindow::Image14Click);
    QToolButton* flash = m_ribbon->addButton(Tab::Send, QStringLiteral("Image2"), QStringLiteral("ارسال فلش"),
                                             ribbonIcons::icon(Picture::Flash));
    connect(flash, &QToolButton::clicked, this, &MainWindow::Image2Click);
    // No gateway of this program sends flash messages: the button is shown, greyed, and says why.
    flash->setEnabled(false);
    flash->setToolTip(kNoFlashSend);
    flash->parentWidget()->setToolTip(kNoFlashSend); // a disabled button may not show its own tip
    connect(m_ribbon->addButton(Tab::Messages, QStringLiteral("ImageBlackList"), QStringLiteral("لیست سیاه"),
                                ribbonIcons::icon(Picture::BlockNumber)),
            &QToolButton::clicked, this, &MainWindow::ImageBlackListClick);
    connect(m_ribbon->addButton(Tab::Messages, QStringLiteral("ImageTexts"), QStringLiteral("پیامهای پر کاربرد"),
                                ribbonIcons::icon(Picture::Envelope)),
            &QToolButton::clicked, this, &MainWindow::ImageTextsClick);
    connect(m_ribbon->addButton(Tab::Features, QStringLiteral("ImageReminder"), QStringLiteral("یادآوری رویداد"),
                                ribbonIcons::icon(Picture::Bell)),
            &QToolButton::clicked, this, &MainWindow::ImageReminderClick);
    connect(m_ribbon->addButton(Tab::Messages, QStringLiteral("ImageSent"), QStringLiteral("پیامهای ارسالی"),
                                ribbonIcons::icon(Picture::Envelope)),
            &QToolButton::clicked, this, &MainWindow::ImageSentClick);
    connect(m_ribbon->addButton(Tab::Features, QStringLiteral("ImageCompetition"), QStringLiteral("مسابقه"),
                                ribbonIcons::icon(Picture::Spreadsheet)),
            &QToolButton::clicked, this, &MainWindow::ImageCompetitionClick);
    connect(m_ribbon->addButton(Tab::Features, QStringLiteral("ImageVote"), QStringLiteral("نظر سنجی"),
                                ribbonIcons::icon(Picture::Spreadsheet)),
            &QToolButton::clicked, this, &MainWindow::ImageVoteClick);
    connect(m_ribbon->addButton(Tab::Messages, QStringLiteral("ImageReceived"), QStringLiteral("پیامهای دریافتی"),
                                ribbonIcons::icon(Picture::Envelope)),
            &QToolButton::clicked, this, &MainWindow::ImageReceivedClick);
    connect(m_ribbon->addButton(Tab::Features, QStringLiteral("ImageSecretary"), QStringLiteral("منشی پیام"),
                                ribbonIcons::icon(Picture::Envelope)),
            &QToolButton::clicked, this, &MainWindow::ImageSecretaryClick);
    m_ribbon->addGroup(Tab::Settings, m_account);
    connect(m_ribbon->addButton(Tab::Settings, QStringLiteral("ImageCharge"), QStringLiteral("شارژ حساب کاربری"),
                                ribbonIcons::icon(Picture::Spreadsheet)),
            &QToolButton::clicked, this, &MainWindow::ImageChargeClick);
    connect(m_ribbon->addButton(Tab::Settings, QStringLiteral("ImageTransfer"), QStringLiteral("انتقال شارژ"),
                                ribbonIcons::icon(Picture::Envelope)),
            &QToolButton::clicked, this, &MainWindow::ImageTransferClick);
    connect(m_ribbon->addButton(Tab::Settings, QStringLiteral("ImageAccInfo"), QStringLiteral("حساب کاربری"),
                                ribbonIcons::icon(Picture::BlockNumber)),
            &QToolButton::clicked, this, &MainWindow::ImageAccInfoClick);
    m_reports = new ReportsTab(m_ribbon->tabs(), int(Tab::Reports));
    m_ribbon->addGroup(Tab::Reports, m_reports);
    m_ribbon->tabs()->setCurrentIndex(int(Tab::Reports));
}

void MainWindow::buildPanels()
{
    for (const PanelDesign& design : panelDesigns()) {
        CategoryPanel* panel = m_accordion->addPanel(QString::fromLatin1(design.name), design.caption);
        for (const auto& [number, caption] : design.criteria) {
            auto* radio = new QRadioButton(caption, panel);
            radio->setObjectName(QStringLiteral("RadioButton%1").arg(number));
            panel->contentLayout()->addWidget(radio);
            m_radio[std::size_t(number)] = radio;
            connect(radio, &QRadioButton::clicked, this, [this, number] { RadioButtonClick(number); });
            if (QWidget* section = m_controls.buildSection(number, panel)) {
                panel->contentLayout()->addWidget(section);
                m_sections[std::size_t(number)] = section;
            }
        }
        panel->contentLayout()->addStretch(1);
    }
    m_controls.buildHidden(m_accordion);
    connect(m_accordion, &CategoryAccordion::panelExpanded, this, &MainWindow::onPanelExpanded);
    connect(m_accordion, &CategoryAccordion::panelCollapsed, this, &MainWindow::onPanelCollapsed);
}

void MainWindow::openDataModule(const QString& configFolder)
{
    Supplier::setConfigFolder(configFolder);
    try {
        setDataModule(m_startup.createDataModule(configFolder));
        m_reminderCycle->setDataModule(m_data.get(), configFolder);
        QuietHours quiet; // the reminders' quiet hours hold the schedules too (their round boxes a bad file)
        try { quiet = QuietHours::read(configFolder); } catch (const Error&) {}
        m_scheduleCycle->setDataModule(m_data.get(), quiet);
        m_dataModuleError.clear();
    } catch (const Error& e) {
        m_dataModuleError = e.message();
    }
    try {
        const InboundSettings inbound = InboundSettings::read(configFolder);
        m_cycle->setDailyLimit(inbound.repliesPerNumberPerDay);
        m_cycle->setOptOut(inbound.optOutWords, inbound.optOutConfirmation);
        m_cycle->setStatusStep(sent::statusCycleStep(sent::FollowUpSettings::read(configFolder)));
    } catch (const Error& e) {
        m_cycle->statusLabel()->setText(e.message()); // the default limit stays
    }
}

void MainWindow::setDataModule(std::unique_ptr<DataModule> data)
{
    delete m_blackList; // its datasets belong to the data module
    m_blackList = nullptr;
    delete m_textLibrary;
    m_textLibrary = nullptr;
    delete m_otherGroups;
    m_otherGroups = nullptr;
    delete m_charge; // it records requests through the data module
    m_charge = nullptr;
    delete m_sentHistory; // so do these windows' datasets
    m_sentHistory = nullptr;
    delete m_competition;
    m_competition = nullptr;
    delete m_poll;
    m_poll = nullptr;
    m_selection->forgetDataModule();
    delete m_received; // the inbound windows show the data module's datasets
    m_received = nullptr;
    delete m_secretary;
    m_secretary = nullptr;
    m_cycle->setDataModule(nullptr);
    m_reminderCycle->setDataModule(nullptr, {});
    m_scheduleCycle->setDataModule(nullptr);
    delete m_reminders;
    m_reminders = nullptr;
    m_data = std::move(data);
    m_cycle->setDataModule(m_data.get());
    m_list->setDataset(m_data ? m_data->QP_TTHesab : nullptr);
    m_account->setDataModule(m_data.get());
    m_send->setDataModule(m_data.get());
    m_reports->setDataModule(m_data.get());
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        QMetaObject::invokeMethod(this, &MainWindow::FormShow, Qt::QueuedConnection);
    }
}

void MainWindow::FormShow()
{
    if (m_startupDone) {
        return;
    }
    m_startupDone = true;
    m_timer.start();
    m_startup.resetCredit();
    m_accordion->collapseAll();
    m_accordion->expand(0);

    if (!m_dataModuleError.isEmpty()) {
        MessageBox::critical(this, m_dataModuleError);
    }
    const FirstShowResult result = m_startup.loadAccountAndSignIn(m_data.get());
    m_editor->memo()->setMaxLength(result.messageMaxLength);
    m_account->reload();
    m_status->update();
    if (result.credit) {
        showCreditOutcome(*result.credit);
    }
    for (const StartupMessage& message : result.messages) {
        showStartupMessage(message);
    }
}

void MainWindow::showStartupMessage(const StartupMessage& message)
{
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
    // The chosen criterion's controls come into view, on a short screen too.
    if (QWidget* section = m_sections.at(std::size_t(number))) {
        for (QWidget* w = section->parentWidget(); w; w = w->parentWidget()) {
            if (auto* panel = qobject_cast<CategoryPanel*>(w)) {
                panel->ensureVisible(section);
                break;
            }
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
    state.expandedPanel = m_accordion->expandedIndex() + 1;
    for (std::size_t n = 1; n < m_radio.size(); ++n) {
        state.radio[n] = m_radio[n] && m_radio[n]->isChecked();
    }
    return state;
}

void MainWindow::btn_query_general()
{
    int number = 0;
    switch (refreshCriterion(panelState())) {
    case Criterion::Birthday: number = 1; break;
    case Criterion::PartyGroup: number = 2; break;
    case Criterion::OtherGroup: number = 3; break;
    case Criterion::PolicyExpiry: number = 4; break;
    case Criterion::PolicyIssue: number = 5; break;
    case Criterion::Instalments: number = 9; break;
    case Criterion::Advanced: number = 7; break;
    default: break; // the single number and the number range are not re-run
    }
    if (number && m_hooks.criterionRerun) {
        m_hooks.criterionRerun(number);
    }
}

void MainWindow::BitBtn3()
{
    // The gateway is asked on a worker with a session of its own (clients belong to their
    // thread); what it learnt comes back to the window's session, which keeps its clients.
    RuntimeSettings settings = m_settings;
    settings.sms.reset();
    settings.smsV1.reset();
    GatewaySession session = GatewaySession::fromSettings(m_settings);
    GatewaySession::State state = session.state();
    CreditCheckResult result;
    try {
        WindowJob::run(this, {QStringLiteral("در حال بررسی اعتبار…"), false, nullptr}, [&](JobControl&) {
            GatewaySession worker = GatewaySession::fromSettings(settings);
            try {
                result = CreditCheck::run(worker);
            } catch (...) {
                state = worker.state();
                throw;
            }
            state = worker.state();
        });
        session.restore(state);
        session.publish(m_settings);
        showCreditOutcome(result);
    } catch (const Error& e) {
        session.restore(state);
        session.publish(m_settings);
        MessageBox::critical(this, e.message());
    }
    m_status->update();
}

void MainWindow::refreshFigures()
{
    m_reports->refresh();
    m_status->update();
}

void MainWindow::showCreditOutcome(const CreditCheckResult& result)
{
    m_status->update();
    const QString text = result.balloonText();
    if (text.isEmpty()) {
        return;
    }
    const QPoint anchor = m_status->mapTo(this, QPoint(m_status->width() / 2, 0));
    m_balloon->showAt(text, anchor);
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
    in.structureChoice = m_editor->structureGroup()->button(0);
    const bool ok = m_send->Image5Click(in);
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
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (hasUnsentText() && !MessageBox::question(this, kUnsentTextQuestion)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::hasUnsentText() const
{
    const QString text = m_editor->memo()->toPlainText();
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

void MainWindow::Image2Click()
{
}

void MainWindow::ImageReminderClick()
{
    if (!m_data) {
        return; // no database: the start-up has shown why
    }
    if (!m_reminders) {
        m_reminders = new ReminderWindow(*m_data, m_settings, this);
    }
    m_reminders->reload();
    m_reminders->exec();
}

void MainWindow::ImageBlackListClick()
{
    if (!m_data) {
        return; // no database: the start-up has shown why
    }
    if (!m_blackList) {
        m_blackList = new BlackListWindow(*m_data, this);
    }
    // Its changes reach the main list at the next run of a criterion.
    m_blackList->exec();
}

void MainWindow::ImageSentClick()
{
    if (!m_data) {
        return; // no database: the start-up has shown why
    }
    if (!m_sentHistory) {
        m_sentHistory = new SentHistoryWindow(*m_data, this);
    }
    m_sentHistory->exec();
}

void MainWindow::ImageCompetitionClick()
{
    if (!m_data) {
        return;
    }
    if (!m_competition) {
        m_competition = new CampaignWindow(*m_data, CampaignKind::Competition, this);
    }
    m_competition->exec();
}

void MainWindow::ImageVoteClick()
{
    if (!m_data) {
        return;
    }
    if (!m_poll) {
        m_poll = new CampaignWindow(*m_data, CampaignKind::Poll, this);
    }
    m_poll->exec();
}

void MainWindow::ImageReceivedClick()
{
    if (!m_data) {
        return; // no database: the start-up has shown why
    }
    if (!m_received) {
        m_received = new ReceivedMessagesWindow(*m_data, m_settings, m_cycle->runner(), this);
    }
    m_received->exec();
}

void MainWindow::ImageSecretaryClick()
{
    if (!m_data) {
        return;
    }
    if (!m_secretary) {
        m_secretary = new AutoResponseWindow(*m_data, this);
    }
    m_secretary->exec();
}

void MainWindow::BitBtn12Click()
{
    Dataset* dataset = m_list->dataset();
    if (!dataset || !dataset->isOpen()) {
        MessageBox::information(this, QStringLiteral(".لیستی برای انتقال به اکسل باز نیست"));
        return;
    }
    DesktopExport::run(this, dataset, QStringLiteral("venor_sms_list"));
}

bool MainWindow::currentRowValue(const QString& column, QString& value) const
{
    Dataset* dataset = m_list->dataset();
    const int row = m_list->currentRow();
    if (!m_data || !dataset || !dataset->isOpen() || row < 0) {
        return false;
    }
    value = dataset->value(row, column).toString();
    return true;
}

// The two black-list buttons under the list: the current row's number, the operator's Yes, the
// statement, then what follows a success. Nothing follows a refusal, a No or a database error.
void MainWindow::changeBlackList(const std::function<QString(const QString& name, const QString& mob)>& question,
                             const std::function<void(Database&, const QString& mob, const QString& name)>& change,
                             const std::function<void()>& afterwards)
{
    QString mob;
    QString name;
    currentRowValue(QStringLiteral("MOB"), mob);
    currentRowValue(QStringLiteral("NTH"), name);
    if (const QString refusal = blacklist::checkListRow(mob); !refusal.isEmpty()) {
        MessageBox::information(this, refusal);
        return;
    }
    if (!MessageBox::question(this, question(name, mob))) {
        return;
    }
    try {
        change(m_data->database(), mob, name);
    } catch (const Error& e) {
        MessageBox::critical(this, e.message());
        return;
    }
    afterwards();
}

void MainWindow::BitBtn9Click()
{
    changeBlackList(blacklist::addQuestion, blacklist::add, [this] {
        btn_query_general(); // the row turns orange and the counts change before the message
        MessageBox::information(this, blacklist::addedMessage());
    });
}

void MainWindow::BitBtn13Click()
{
    changeBlackList(blacklist::removeQuestion,
                    [](Database& db, const QString& mob, const QString&) { blacklist::remove(db, mob); },
                    [this] {
                        MessageBox::information(this, blacklist::removedMessage());
                        btn_query_general();
                    });
}

void MainWindow::DBGrid1DblClick()
{
    QString text;
    if (currentRowValue(QStringLiteral("ParamText"), text)) {
        MessageBox::information(this, text);
    }
}

void MainWindow::Memo1Change()
{
    const int characters = editor::characterCount(m_editor->messageText());
    m_editor->charactersLabel()->setText(QString::number(characters));
    const PanelState state = panelState();
    m_editor->setStructureChoice(editor::structureAfterTextChange(state.expandedPanel == 1, state.radio[6]));
    m_editor->partsLabel()->setText(QString::number(editor::partCount(characters)));
}

void MainWindow::rdg_msg_typClick(int index)
{
    if (index == 1 || index == 2) {
        btn_query_general();
    }
}

void MainWindow::BitBtn4Click()
{
    const PanelState state = panelState();
    if (state.expandedPanel == 1 && state.radio[6]) {
        MessageBox::information(this, editor::storedTextRefusal());
        return;
    }
    ImageTextsClick();
}

void MainWindow::ImageTextsClick()
{
    m_editor->setStructureChoice(0);
    if (m_data) {
        if (!m_textLibrary) {
            m_textLibrary = new TextLibraryWindow(*m_data, m_settings, this);
            m_textLibrary->setTakeText([this](const QString& text) {
                m_editor->memo()->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            });
            m_textLibrary->setMainMaxLength([this](int maxLength) { m_editor->memo()->setMaxLength(maxLength); });
        }
        m_textLibrary->exec();
    }
    // Choosing the structure runs its handler, which re-runs the list.
    m_editor->setStructureChoice(editor::structureOfStoredText(m_editor->messageText()));
    m_editor->memo()->setMaxLength(m_settings.messageMaxLength());
}

void MainWindow::BitBtn5Click()
{
    if (!m_data || !m_radio[3]->isChecked()) {
        return;
    }
    if (!m_otherGroups) {
        m_otherGroups = new OtherGroupsWindow(*m_data, this);
    }
    m_otherGroups->exec();
    if (m_hooks.otherGroupChanged) {
        m_hooks.otherGroupChanged();
    }
}

void MainWindow::ImageChargeClick()
{
    if (!m_charge) {
        m_charge = new ChargeWindow(m_data.get(), m_settings, this);
    }
    m_charge->exec();
}

void MainWindow::ImageTransferClick()
{
    if (!m_transfer) {
        m_transfer = new TransferWindow(m_settings, this);
    }
    m_transfer->exec();
}

void MainWindow::ImageAccInfoClick()
{
    if (!m_accInfo) {
        m_accInfo = new AccountInfoWindow(m_settings, this);
    }
    m_accInfo->exec();
}

} // namespace venor
