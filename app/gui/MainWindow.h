#pragma once

#include "ActiveCriterion.h"
#include "SelectionControls.h"
#include "StartupSequence.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class QRadioButton;
class QToolButton;

namespace venor
{

    class AccountSettingsGroup;
    class BalloonHint;
    class CreditCheckAction;
    class BlackListWindow;
    class TextLibraryWindow;
    class OtherGroupsWindow;
    class ChargeWindow;
    class TransferWindow;
    class AccountInfoWindow;
    class PeriodicCycleController;
    class ReminderCycleController;
    class ScheduleCycleController;
    class CampaignWindow;
    class ReportsTab;
    class SentHistoryWindow;
    class CategoryAccordion;
    class DataModule;
    class FeatureWindows;
    class ListRowActions;
    class MainRibbon;
    class MainStatusBar;
    class MessageEditorPane;
    class RecipientListPane;
    class RecipientSelectionController;
    class ScheduledSendBox;
    class SendAction;
    struct RuntimeSettings;

    // What the selection criteria do. The window installs its recipient selection here; tests may put
    // their own in its place.
    struct SelectionHooks
    {
        std::function<void()> resetCriteria; // the reset command Button1
        std::function<void(int)> criterionClicked; // RadioButtonNClick, N = the radio button's number
        std::function<void()> otherGroupChanged; // ComboBox11Change
        // The refresh: re-runs criterion N's list with its controls as the operator left them (only
        // the criterion's own click initialises them).
        std::function<void(int)> criterionRerun;
    };

    // The main window: ribbon, selection panels, ready-to-send list, message editor, the hidden
    // scheduled-send box and the status bar. It owns the data module and runs the start-up steps of
    // its first showing; closing it (or Esc) ends the program, after asking when the editor holds unsent text.
    class MainWindow : public QMainWindow
    {
        Q_OBJECT

    public:
        static const QString kCaption;
        // The tooltip of the greyed "ارسال فلش" and the answer of "ارسال پیام صوتی".
        static const QString kNoFlashSend;
        static const QString kNoVoiceGateway;
        static const QSize kMinimumSize;
        // Asked before closing while the editor holds text that was not sent.
        static const QString kUnsentTextQuestion;

        explicit MainWindow(RuntimeSettings& settings, QWidget* parent = nullptr);
        ~MainWindow() override;

        // Start-up step 2: creates the data module from the configuration folder. A failure is kept
        // and shown with its own text when the window first shows; the window then works without it.
        void openDataModule(const QString& configFolder);
        void setDataModule(std::unique_ptr<DataModule> data);
        DataModule* dataModule() const
        {
            return m_data.get();
        }

        void setSelectionHooks(SelectionHooks hooks)
        {
            m_hooks = std::move(hooks);
        }

        // The start-up steps of the first showing; runs once, queued by the first show event so the
        // window is drawn behind any message it shows.
        void FormShow();
        bool startupDone() const
        {
            return m_startupDone;
        }

        // Hidden commands, called by name.
        // Button1: resets the criterion controls and the third column's title.
        void Button1();
        // btn_query_general: re-runs the criterion of the expanded panel.
        void btn_query_general();
        // BitBtn3 "بررسی اعتبار": the credit check, its balloon, the status bar.
        void BitBtn3();

        // The editor holds text typed since the last send (or since start).
        bool hasUnsentText() const;

        // Which panel is expanded and which radio buttons are checked.
        PanelState panelState() const;

        // Operator actions.
        // "ارسال پیام": the send action; false when a failure ended it (its error box shown).
        bool Image5Click();
        void Image1Click(); // "ارسال پیام صوتی"
        void Image14Click(); // "ارسال زمان دار"
        void Image2Click(); // "ارسال فلش": no action
        void BitBtn12Click(); // export of the list
        void BitBtn9Click(); // "افزودن به لیست سیاه": the current row's number
        void BitBtn13Click(); // "خروج از لیست سیاه"
        void DBGrid1DblClick(); // the current row's ParamText
        // The editor: counters and the structure reset on every change of the text.
        void Memo1Change();
        // A structure choice of fixed or parametric re-runs the list.
        void rdg_msg_typClick(int index);
        // "انتخاب متن پیام": refused in single-number mode; otherwise the text library, then the
        // structure of the taken text, the list re-run and the length limit applied again.
        void BitBtn4Click();
        // "پیامهای پر کاربرد": the same library and the same steps after it, without the refusal.
        void ImageTextsClick();
        // "وارد کردن از اکسل": the other-recipient groups window, then the group's list runs again so
        // the main list never keeps the window's rows without their texts.
        void BitBtn5Click();
        // The controls, for the parts that wire them and for tests.
        MainRibbon* ribbon() const
        {
            return m_ribbon;
        }
        CategoryAccordion* accordion() const
        {
            return m_accordion;
        }
        RecipientListPane* listPane() const
        {
            return m_list;
        }
        MessageEditorPane* editorPane() const
        {
            return m_editor;
        }
        ScheduledSendBox* scheduledSendBox() const
        {
            return m_scheduled;
        }
        SendAction* sendAction() const
        {
            return m_send;
        }
        MainStatusBar* mainStatusBar() const
        {
            return m_status;
        }
        BalloonHint* balloon() const
        {
            return m_balloon;
        }
        AccountSettingsGroup* accountSettings() const
        {
            return m_account;
        }
        // The feature windows it opens (from the ribbon, the text library, the other groups).
        FeatureWindows* featureWindows() const
        {
            return m_windows;
        }
        // Null until the window was first opened.
        BlackListWindow* blackListWindow() const;
        TextLibraryWindow* textLibraryWindow() const;
        OtherGroupsWindow* otherGroupsWindow() const;
        ChargeWindow* chargeWindow() const;
        TransferWindow* transferWindow() const;
        AccountInfoWindow* accountInfoWindow() const;
        SentHistoryWindow* sentHistoryWindow() const;
        CampaignWindow* competitionWindow() const;
        CampaignWindow* pollWindow() const;
        ReportsTab* reportsTab() const
        {
            return m_reports;
        }
        QRadioButton* radioButton(int number) const
        {
            return m_radio.at(std::size_t(number));
        }
        const SelectionControls& selectionControls() const
        {
            return m_controls;
        }
        RecipientSelectionController* selection() const
        {
            return m_selection;
        }
        QTimer* periodicTimer()
        {
            return &m_timer;
        }
        PeriodicCycleController* periodicCycle() const
        {
            return m_cycle;
        }

    Q_SIGNALS:
        // The periodic cycle's tick (every 30 seconds once start-up enabled the timer).
        void timerTicked();

    protected:
        void showEvent(QShowEvent* event) override;
        void keyPressEvent(QKeyEvent* event) override;
        void closeEvent(QCloseEvent* event) override;

    private:
        // The reports' charts and the status bar's credit read again: after a send, a cycle, a round.
        void refreshFigures();
        void buildRibbon();
        void buildPanels();
        void onPanelExpanded(int index);
        void onPanelCollapsed(int index);
        void RadioButtonClick(int number);
        void showStartupMessage(const StartupMessage& message);

        RuntimeSettings& m_settings;
        StartupSequence m_startup;
        std::unique_ptr<DataModule> m_data;
        QString m_dataModuleError;
        bool m_shown = false;
        bool m_startupDone = false;
        QString m_sentText; // the editor's text at the last send that reached anyone
        QString m_editorText; // the editor's text before its latest change
        SelectionHooks m_hooks;
        QTimer m_timer;

        MainRibbon* m_ribbon = nullptr;
        CategoryAccordion* m_accordion = nullptr;
        RecipientListPane* m_list = nullptr;
        MessageEditorPane* m_editor = nullptr;
        ScheduledSendBox* m_scheduled = nullptr;
        SendAction* m_send = nullptr;
        MainStatusBar* m_status = nullptr;
        BalloonHint* m_balloon = nullptr;
        CreditCheckAction* m_credit = nullptr;
        AccountSettingsGroup* m_account = nullptr;
        std::array<QRadioButton*, 10> m_radio{}; // by design number 1..9
        std::array<QWidget*, 10> m_sections{}; // each criterion's controls, by the same number
        SelectionControls m_controls;
        RecipientSelectionController* m_selection = nullptr;
        FeatureWindows* m_windows = nullptr;
        ListRowActions* m_rowActions = nullptr;
        PeriodicCycleController* m_cycle = nullptr;
        ReminderCycleController* m_reminderCycle = nullptr;
        ScheduleCycleController* m_scheduleCycle = nullptr;
        ReportsTab* m_reports = nullptr; // the charts of the last ribbon tab
    };

} // namespace venor
