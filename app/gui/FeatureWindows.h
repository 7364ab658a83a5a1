#pragma once

#include "OnceWindow.h"

#include <QObject>

namespace venor
{

    class AccountInfoWindow;
    class AutoResponseWindow;
    class BlackListWindow;
    class CampaignWindow;
    class ChargeWindow;
    class MainWindow;
    class OtherGroupsWindow;
    class ReceivedMessagesWindow;
    class ReminderWindow;
    class SentHistoryWindow;
    class TextLibraryWindow;
    class TransferWindow;
    struct RuntimeSettings;

    // The feature windows the main window opens from its ribbon and its panels, each modally, each
    // made at its first opening and kept for the run. A window that needs the database is not opened
    // without one: the start-up has shown why.
    class FeatureWindows : public QObject
    {
        Q_OBJECT

    public:
        FeatureWindows(MainWindow& window, RuntimeSettings& settings);

        // The windows made over the data module go with it.
        void forgetDataModule();

        // The ribbon's buttons.
        void ImageReminderClick(); // "یادآوری رویداد": the reminders window
        void ImageBlackListClick(); // "لیست سیاه"
        void ImageReceivedClick(); // "پیامهای دریافتی"
        void ImageSecretaryClick(); // "منشی پیام"
        void ImageSentClick(); // "پیامهای ارسالی"
        void ImageCompetitionClick(); // "مسابقه"
        void ImageVoteClick(); // "نظر سنجی"
        void ImageChargeClick(); // "شارژ حساب کاربری"
        void ImageTransferClick(); // "انتقال شارژ"
        void ImageAccInfoClick(); // "حساب کاربری"

        // The windows the main window opens with steps of its own around them; they need the database.
        TextLibraryWindow& textLibrary();
        OtherGroupsWindow& otherGroups();

        // Null until the window was first opened.
        BlackListWindow* blackListWindow() const
        {
            return m_blackList.window();
        }
        TextLibraryWindow* textLibraryWindow() const
        {
            return m_textLibrary.window();
        }
        OtherGroupsWindow* otherGroupsWindow() const
        {
            return m_otherGroups.window();
        }
        ChargeWindow* chargeWindow() const
        {
            return m_charge.window();
        }
        TransferWindow* transferWindow() const
        {
            return m_transfer.window();
        }
        AccountInfoWindow* accountInfoWindow() const
        {
            return m_accInfo.window();
        }
        SentHistoryWindow* sentHistoryWindow() const
        {
            return m_sentHistory.window();
        }
        CampaignWindow* competitionWindow() const
        {
            return m_competition.window();
        }
        CampaignWindow* pollWindow() const
        {
            return m_poll.window();
        }

    private:
        MainWindow& m_window;
        RuntimeSettings& m_settings;
        // Made over the data module.
        OnceWindow<BlackListWindow> m_blackList;
        OnceWindow<TextLibraryWindow> m_textLibrary;
        OnceWindow<OtherGroupsWindow> m_otherGroups;
        OnceWindow<ChargeWindow> m_charge; // it records requests through the data module
        OnceWindow<SentHistoryWindow> m_sentHistory;
        OnceWindow<CampaignWindow> m_competition;
        OnceWindow<CampaignWindow> m_poll;
        OnceWindow<ReceivedMessagesWindow> m_received;
        OnceWindow<AutoResponseWindow> m_secretary;
        OnceWindow<ReminderWindow> m_reminders;
        // Over the settings alone.
        OnceWindow<TransferWindow> m_transfer;
        OnceWindow<AccountInfoWindow> m_accInfo;
    };

} // namespace venor
