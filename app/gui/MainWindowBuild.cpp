// How the main window is built: its ribbon, whose buttons and captions call the window's
// actions, and the criteria panels with their radio buttons and controls.
#include "MainWindow.h"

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

    namespace
    {

        // The design of one accordion panel: its object name, its caption and the radio criteria
        // it holds.
        struct PanelDesign
        {
            // A Latin-1 object name, converted with fromLatin1 when the panel is added.
            const char* name;
            QString caption;
            // Each number indexes m_radio and m_sections. Across all designs each number from 1 to
            // 9 appears once, and slot 0 stays empty.
            QList<std::pair<int, QString>> criteria; // radio button number, caption
        };

        // The list order becomes the accordion index from 0 to 4, which is the index
        // onPanelExpanded switches on. The fifth panel has no criteria and falls to its default
        // case.
        QList<PanelDesign> panelDesigns()
        {
            return {
                {"CategoryPanel1",
                 QStringLiteral("مناسبت ها"),
                 {{1, QStringLiteral("ارسال بر اساس تاریخ تولد")},
                  {2, QStringLiteral("ارسال بر اساس گروه طرف حساب")},
                  {3, QStringLiteral("ارسال به گروه متفرقه")},
                  {6, QStringLiteral("ارسال به شماره خاص")}}},
                {"CategoryPanel2",
                 QStringLiteral("بیمه نامه ها"),
                 {{4, QStringLiteral("ارسال بر اساس اعتبار بیمه نامه")},
                  {5, QStringLiteral("ارسال بر اساس تاریخ صدور بیمه نامه")}}},
                {"CategoryPanel3",
                 QStringLiteral("اقساط"),
                 {{9, QStringLiteral("ارسال بر اساس تاریخ سررسید ، نوع و وضعیت اقساط")}}},
                {"CategoryPanel4",
                 QStringLiteral("ارسال پیشرفته"),
                 {{7, QStringLiteral("ارسال بر اساس منطقه ، جنسیت و گروه طرف حساب")},
                  {8, QStringLiteral("ارسال به شماره های در محدوده خاص")}}},
                {"CategoryPanel5", QStringLiteral("کارتابل موارد ارسالی امروز"), {}},
            };
        }
    } // namespace

    void MainWindow::buildRibbon()
    {
        using Tab = MainRibbon::Tab;
        using ribbonIcons::Picture;
        // The window is the receiver of every button, the feature windows' too, so that disconnecting
        // the window silences the ribbon.
        const auto opens = [this](QToolButton* button, void (FeatureWindows::*open)()) {
            // The member pointer is captured by value and called on m_windows when the button is
            // clicked.
            connect(button, &QToolButton::clicked, this, [this, open] { (m_windows->*open)(); });
        };
        // Buttons of windows and actions that are not part of this build yet are left out.
        connect(m_ribbon->addButton(Tab::Send,
                                    QStringLiteral("Image5"),
                                    QStringLiteral("ارسال پیام"),
                                    ribbonIcons::icon(Picture::Envelope)),
                &QToolButton::clicked,
                this,
                &MainWindow::Image5Click);
        connect(m_ribbon->addButton(Tab::Send,
                                    QStringLiteral("Image1"),
                                    QStringLiteral("ارسال پیام صوتی"),
                                    ribbonIcons::icon(Picture::Bell)),
                &QToolButton::clicked,
                this,
                &MainWindow::Image1Click);
        connect(m_ribbon->addButton(Tab::Send,
                                    QStringLiteral("Image14"),
                                    QStringLiteral("ارسال زمان دار"),
                                    ribbonIcons::icon(Picture::Clock)),
                &QToolButton::clicked,
                this,
                &MainWindow::Image14Click);
        // Kept in a variable so it can be disabled and given its tooltip below.
        QToolButton* flash = m_ribbon->addButton(
            Tab::Send, QStringLiteral("Image2"), QStringLiteral("ارسال فلش"), ribbonIcons::icon(Picture::Flash));
        connect(flash, &QToolButton::clicked, this, &MainWindow::Image2Click);
        // No gateway of this program sends flash messages: the button is shown, greyed, and says why.
        flash->setEnabled(false);
        flash->setToolTip(kNoFlashSend);
        flash->parentWidget()->setToolTip(kNoFlashSend); // a disabled button may not show its own tip
        opens(m_ribbon->addButton(Tab::Messages,
                                  QStringLiteral("ImageBlackList"),
                                  QStringLiteral("لیست سیاه"),
                                  ribbonIcons::icon(Picture::BlockNumber)),
              &FeatureWindows::ImageBlackListClick);
        connect(m_ribbon->addButton(Tab::Messages,
                                    QStringLiteral("ImageTexts"),
                                    QStringLiteral("پیامهای پر کاربرد"),
                                    ribbonIcons::icon(Picture::Envelope)),
                &QToolButton::clicked,
                this,
                &MainWindow::ImageTextsClick);
        opens(m_ribbon->addButton(Tab::Features,
                                  QStringLiteral("ImageReminder"),
                                  QStringLiteral("یادآوری رویداد"),
                                  ribbonIcons::icon(Picture::Bell)),
              &FeatureWindows::ImageReminderClick);
        opens(m_ribbon->addButton(Tab::Messages,
                                  QStringLiteral("ImageSent"),
                                  QStringLiteral("پیامهای ارسالی"),
                                  ribbonIcons::icon(Picture::Envelope)),
              &FeatureWindows::ImageSentClick);
        opens(m_ribbon->addButton(Tab::Features,
                                  QStringLiteral("ImageCompetition"),
                                  QStringLiteral("مسابقه"),
                                  ribbonIcons::icon(Picture::Spreadsheet)),
              &FeatureWindows::ImageCompetitionClick);
        opens(m_ribbon->addButton(Tab::Features,
                                  QStringLiteral("ImageVote"),
                                  QStringLiteral("نظر سنجی"),
                                  ribbonIcons::icon(Picture::Spreadsheet)),
              &FeatureWindows::ImageVoteClick);
        opens(m_ribbon->addButton(Tab::Messages,
                                  QStringLiteral("ImageReceived"),
                                  QStringLiteral("پیامهای دریافتی"),
                                  ribbonIcons::icon(Picture::Envelope)),
              &FeatureWindows::ImageReceivedClick);
        opens(m_ribbon->addButton(Tab::Features,
                                  QStringLiteral("ImageSecretary"),
                                  QStringLiteral("منشی پیام"),
                                  ribbonIcons::icon(Picture::Envelope)),
              &FeatureWindows::ImageSecretaryClick);
        // The account settings group created in the constructor sits in the Settings tab.
        m_ribbon->addGroup(Tab::Settings, m_account);
        opens(m_ribbon->addButton(Tab::Settings,
                                  QStringLiteral("ImageCharge"),
                                  QStringLiteral("شارژ حساب کاربری"),
                                  ribbonIcons::icon(Picture::Spreadsheet)),
              &FeatureWindows::ImageChargeClick);
        opens(m_ribbon->addButton(Tab::Settings,
                                  QStringLiteral("ImageTransfer"),
                                  QStringLiteral("انتقال شارژ"),
                                  ribbonIcons::icon(Picture::Envelope)),
              &FeatureWindows::ImageTransferClick);
        opens(m_ribbon->addButton(Tab::Settings,
                                  QStringLiteral("ImageAccInfo"),
                                  QStringLiteral("حساب کاربری"),
                                  ribbonIcons::icon(Picture::BlockNumber)),
              &FeatureWindows::ImageAccInfoClick);
        // The reports group is created here, so setDataModule and refreshFigures can use m_reports
        // only after buildRibbon.
        m_reports = new ReportsTab(m_ribbon->tabs(), int(Tab::Reports));
        m_ribbon->addGroup(Tab::Reports, m_reports);
        // The Reports tab is the one shown first.
        m_ribbon->tabs()->setCurrentIndex(int(Tab::Reports));
    }

    void MainWindow::buildPanels()
    {
        // Panels are added in design order, which fixes their accordion indices.
        for (const PanelDesign& design : panelDesigns()) {
            CategoryPanel* panel = m_accordion->addPanel(QString::fromLatin1(design.name), design.caption);
            for (const auto& [number, caption] : design.criteria) {
                auto* radio = new QRadioButton(caption, panel);
                // Named after its number, for example RadioButton9.
                radio->setObjectName(QStringLiteral("RadioButton%1").arg(number));
                panel->contentLayout()->addWidget(radio);
                m_radio[std::size_t(number)] = radio;
                // clicked fires only on operator or programmatic click(), not on setChecked, so
                // onPanelExpanded calls RadioButtonClick itself.
                connect(radio, &QRadioButton::clicked, this, [this, number] { RadioButtonClick(number); });
                // buildSection may return null. The section slot then stays null and
                // RadioButtonClick scrolls to the radio button alone.
                if (QWidget* section = m_controls.buildSection(number, panel)) {
                    panel->contentLayout()->addWidget(section);
                    m_sections[std::size_t(number)] = section;
                }
            }
            // The stretch keeps the radio buttons and sections packed at the top of the panel.
            panel->contentLayout()->addStretch(1);
        }
        // Controls with no panel of their own are built under the accordion after every section
        // exists.
        m_controls.buildHidden(m_accordion);
        // Connected only after all panels exist, so adding panels cannot reach the handlers with
        // empty m_radio slots.
        connect(m_accordion, &CategoryAccordion::panelExpanded, this, &MainWindow::onPanelExpanded);
        connect(m_accordion, &CategoryAccordion::panelCollapsed, this, &MainWindow::onPanelCollapsed);
    }

} // namespace venor
