#pragma once

#include "StartupSequence.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class QRadioButton;
class QToolButton;

namespace venor {

class AccountSettingsGroup;
class BalloonHint;
class CategoryAccordion;
class FDataConnect;
class MainRibbon;
class MainStatusBar;
class MessageEditorPane;
class RecipientListPane;
class ScheduledSendBox;
struct RuntimeSettings;

// What the selection criteria do. The recipient selection installs them; until then choosing a
// criterion only shows its controls.
struct SelectionHooks
{
    std::function<void()> resetCriteria;        // the reset command Button1
    std::function<void(int)> criterionClicked;  // RadioButtonNClick, N = the radio button's number
    std::function<void()> otherGroupChanged;    // ComboBox11Change
};

// The main window: ribbon, selection panels, ready-to-send list, message editor, the hidden
// scheduled-send box and the status bar. It owns the data module and runs the start-up steps of
// its first showing; closing it (or Esc) ends the program.
class TFMain : public QMainWindow
{
    Q_OBJECT

public:
    static const QString kCaption;

    explicit TFMain(RuntimeSettings& settings, QWidget* parent = nullptr);
    ~TFMain() override;

    // Start-up step 2: creates the data module from the configuration folder. A failure is kept
    // and shown with its own text when the window first shows; the window then works without it.
    void openDataModule(const QString& configFolder);
    void setDataModule(std::unique_ptr<FDataConnect> data);
    FDataConnect* dataModule() const { return m_data.get(); }

    void setSelectionHooks(SelectionHooks hooks) { m_hooks = std::move(hooks); }

    // The start-up steps of the first showing; runs once, queued by the first show event so the
    // window is drawn behind any message it shows.
    void FormShow();
    bool startupDone() const { return m_startupDone; }

    // Hidden commands, called by name.
    // Button1: resets the criterion controls and the third column's title.
    void Button1();
    // btn_query_general: re-runs the criterion of the expanded panel.
    void btn_query_general();
    // BitBtn3 "بررسی اعتبار": the credit check, its balloon, the status bar.
    void BitBtn3();
    // ComboBox_CB: line codes parallel to the visible line lists (filled by the criteria).
    QStringList ComboBox_CB;

    // Operator actions.
    void Image14Click();  // "ارسال زمان دار"
    void Image2Click();   // "ارسال فلش": no action
    void ImageReminderClick(); // "یادآوری رویداد": no action
    void BitBtn12Click(); // export of the list

    // The controls, for the parts that wire them and for tests.
    MainRibbon* ribbon() const { return m_ribbon; }
    CategoryAccordion* accordion() const { return m_accordion; }
    RecipientListPane* listPane() const { return m_list; }
    MessageEditorPane* editorPane() const { return m_editor; }
    ScheduledSendBox* scheduledSendBox() const { return m_scheduled; }
    MainStatusBar* mainStatusBar() const { return m_status; }
    BalloonHint* balloon() const { return m_balloon; }
    AccountSettingsGroup* accountSettings() const { return m_account; }
    QRadioButton* radioButton(int number) const { return m_radio.at(std::size_t(number)); }
    QTimer* periodicTimer() { return &m_timer; }

Q_SIGNALS:
    // The periodic cycle's tick (every 30 seconds once start-up enabled the timer).
    void timerTicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildRibbon();
    void buildPanels();
    void onPanelExpanded(int index);
    void onPanelCollapsed(int index);
    void RadioButtonClick(int number);
    void showCreditOutcome(const CreditCheckResult& result);
    void showStartupMessage(const StartupMessage& message);

    RuntimeSettings& m_settings;
    StartupSequence m_startup;
    std::unique_ptr<FDataConnect> m_data;
    QString m_dataModuleError;
    bool m_shown = false;
    bool m_startupDone = false;
    SelectionHooks m_hooks;
    QTimer m_timer;

    MainRibbon* m_ribbon = nullptr;
    CategoryAccordion* m_accordion = nullptr;
    RecipientListPane* m_list = nullptr;
    MessageEditorPane* m_editor = nullptr;
    ScheduledSendBox* m_scheduled = nullptr;
    MainStatusBar* m_status = nullptr;
    BalloonHint* m_balloon = nullptr;
    AccountSettingsGroup* m_account = nullptr;
    std::array<QRadioButton*, 10> m_radio{}; // by design number 1..9
};

} // namespace venor
