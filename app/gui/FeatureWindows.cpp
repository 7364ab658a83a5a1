/*
 * Keeps the main window's feature dialogs, each in an OnceWindow whose get() takes a factory
 * lambda, and opens them modally with exec(). Windows built over the DataModule are opened only
 * when m_window.dataModule() is non-null; the charge window is the exception and takes the pointer
 * as it is. forgetDataModule() calls forget() on the ten holders tied to the data module and
 * leaves only the transfer and account-info holders. textLibrary() and otherGroups() return their
 * window without opening it, so the caller drives it.
 */
#include "FeatureWindows.h"

#include "AccountWindows.h"
#include "AutoResponseWindow.h"
#include "BlackListWindow.h"
#include "CampaignWindow.h"
#include "DataModule.h"
#include "MainWindow.h"
#include "MessageEditorPane.h"
#include "OtherGroupsWindow.h"
#include "PeriodicCycleController.h"
#include "ReceivedMessagesWindow.h"
#include "ReminderWindow.h"
#include "RuntimeSettings.h"
#include "SentHistoryWindow.h"
#include "TextLibraryWindow.h"

#include <QPlainTextEdit>

namespace venor
{

    FeatureWindows::FeatureWindows(MainWindow& window, RuntimeSettings& settings)
        : QObject(&window)
        , m_window(window)
        , m_settings(settings)
    {
    }

    void FeatureWindows::forgetDataModule()
    {
        m_blackList.forget(); // its datasets belong to the data module
        m_textLibrary.forget();
        m_otherGroups.forget();
        m_charge.forget();
        m_sentHistory.forget(); // so do these windows' datasets
        m_competition.forget();
        m_poll.forget();
        m_received.forget(); // the inbound windows show the data module's datasets
        m_secretary.forget();
        m_reminders.forget();
    }

    void FeatureWindows::ImageReminderClick()
    {
        if (DataModule* data = m_window.dataModule()) {
            // reload() runs on every opening, not only the first, so the reminders are read again
            // each time the kept window is shown.
            ReminderWindow& w = m_reminders.get([&] { return new ReminderWindow(*data, m_settings, &m_window); });
            w.reload();
            w.exec();
        }
    }

    void FeatureWindows::ImageBlackListClick()
    {
        if (DataModule* data = m_window.dataModule()) {
            // Its changes reach the main list at the next run of a criterion.
            m_blackList.get([&] { return new BlackListWindow(*data, &m_window); }).exec();
        }
    }

    void FeatureWindows::ImageSentClick()
    {
        if (DataModule* data = m_window.dataModule()) {
            m_sentHistory.get([&] { return new SentHistoryWindow(*data, &m_window); }).exec();
        }
    }

    void FeatureWindows::ImageCompetitionClick()
    {
        if (DataModule* data = m_window.dataModule()) {
            // The competition and poll windows are the same class in two separate holders, told
            // apart only by CampaignKind, so each keeps its own window.
            m_competition.get([&] { return new CampaignWindow(*data, CampaignKind::Competition, &m_window); }).exec();
        }
    }

    void FeatureWindows::ImageVoteClick()
    {
        if (DataModule* data = m_window.dataModule()) {
            m_poll.get([&] { return new CampaignWindow(*data, CampaignKind::Poll, &m_window); }).exec();
        }
    }

    void FeatureWindows::ImageReceivedClick()
    {
        if (DataModule* data = m_window.dataModule()) {
            m_received
                .get([&] {
                    // The periodic cycle must exist when this window is first made, because its
                    // runner is taken at construction.
                    return new ReceivedMessagesWindow(*data, m_settings, m_window.periodicCycle()->runner(), &m_window);
                })
                .exec();
        }
    }

    void FeatureWindows::ImageSecretaryClick()
    {
        if (DataModule* data = m_window.dataModule()) {
            m_secretary.get([&] { return new AutoResponseWindow(*data, &m_window); }).exec();
        }
    }

    void FeatureWindows::ImageChargeClick()
    {
        // Without a database the charge window still shows; it records nothing.
        m_charge.get([&] { return new ChargeWindow(m_window.dataModule(), m_settings, &m_window); }).exec();
    }

    void FeatureWindows::ImageTransferClick()
    {
        // Needs only the settings, so it opens with or without a database; the account-info window
        // below is the same.
        m_transfer.get([&] { return new TransferWindow(m_settings, &m_window); }).exec();
    }

    void FeatureWindows::ImageAccInfoClick()
    {
        m_accInfo.get([&] { return new AccountInfoWindow(m_settings, &m_window); }).exec();
    }

    TextLibraryWindow& FeatureWindows::textLibrary()
    {
        return m_textLibrary.get([this] {
            // The data module is dereferenced here, so callers must have a database before the
            // first call.
            auto* library = new TextLibraryWindow(*m_window.dataModule(), m_settings, &m_window);
            MessageEditorPane* editor = m_window.editorPane();
            // Puts the text chosen in the library into the message editor, turning each CRLF into
            // LF: "a\r\nb" becomes "a\nb". The copy is needed because replace() works in place and
            // text is const. The editor pointer is taken at first construction and used for the
            // whole run.
            library->setTakeText([editor](const QString& text) {
                editor->memo()->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            });
            // Whatever limit the library sets becomes the editor memo's maximum length.
            library->setMainMaxLength([editor](int maxLength) { editor->memo()->setMaxLength(maxLength); });
            return library;
        });
    }

    OtherGroupsWindow& FeatureWindows::otherGroups()
    {
        return m_otherGroups.get([this] { return new OtherGroupsWindow(*m_window.dataModule(), &m_window); });
    }

} // namespace venor
