#pragma once

#include "ActiveCriterion.h"
#include "SendCore.h"
#include "WindowJob.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace venor
{

    class DataModule;
    class Dataset;
    class GatewaySession;
    struct RuntimeSettings;

    // The send mode of the main window's state: the first row of the mode table that holds.
    SendMode sendModeFor(const PanelState& state);

    // Shown over the main window while the send runs on its worker: which batch of how many is going,
    // and "توقف", which ends the send cleanly after the batch on its way. Window-modal, so the operator
    // cannot start a second send meanwhile.
    class SendProgressBox : public JobProgressBox
    {
        Q_OBJECT

    public:
        static const QString kCaption; // "در حال ارسال…"

        explicit SendProgressBox(QWidget* parent);

        void showBatch(int index, int count);
        QLabel* batchLabel() const
        {
            return stepLabel();
        }
    };

    // What the send action reads from the main window.
    struct SendInputs
    {
        QString text; // Memo1
        int structure = 0; // rdg_msg_typ: 0 not chosen, 1 fixed, 2 parametric
        PanelState panels; // the criterion panels
        QString singleNumber; // Edit5
        QString scheduledDate; // Edit8
        QString scheduledTime; // the scheduled send's time of day (empty: the start of the day)
        QWidget* editor = nullptr; // focused when the text is empty
        QWidget* structureChoice = nullptr; // focused when no structure is chosen
    };

    // The send action of the main window ("ارسال پیام", Image5Click) and the voice send: the
    // refusals, the confirmation, the hand-off to the companion program or the send through the
    // send core with its progress, the duplicate question and the messages, then the credit check.
    // The send core runs on a worker thread (a WindowJob) with its own connection and gateway session,
    // whatever the list's size; its questions come to the window's boxes. Every failure, the worker's
    // too, is shown in a box; nothing escapes to the event loop.
    class SendAction : public QObject
    {
        Q_OBJECT

    public:
        static const QString kStopCaption; // the stop button's tooltip: "توقف پس از این دسته"

        SendAction(QWidget* window, RuntimeSettings& settings, QProgressBar* gauge);

        void setDataModule(DataModule* data)
        {
            m_data = data;
        }
        // The credit check that ends a send (BitBtn3).
        void setCreditCheck(std::function<void()> check)
        {
            m_creditCheck = std::move(check);
        }
        // Where the companion program lives (the folder of our executable unless set).
        void setProgramFolder(const QString& folder)
        {
            m_programFolder = folder;
        }

        // Image5Click. Returns false when a failure ended the send (its error box was shown).
        bool Image5Click(const SendInputs& inputs);
        // Whether the last Image5Click sent (or handed off) the text to at least one recipient.
        bool textWentOut() const
        {
            return m_wentOut;
        }
        // Image1Click: the voice send, which reaches no gateway.
        void Image1Click(const QString& singleNumber, const QString& scheduledDate);

        // The list dataset of a mode (nullptr for the single number and the number range).
        Dataset* listFor(SendMode mode) const;
        SendProgressBox* progressBox() const
        {
            return m_progress;
        }

    private:
        QString confirmation(const SendInputs& inputs) const;
        // What follows a send: nothing more, the credit check, or nothing because a failure ended it.
        enum class AfterSend
        {
            Done,
            CheckCredit,
            Failed
        };

        bool handOff(const SendInputs& inputs, SendMode mode);
        AfterSend send(const SendInputs& inputs, SendMode mode, GatewaySession& session);
        // The boxes after a send.
        AfterSend showSummary(const SendSummary& summary);

        QWidget* m_window;
        RuntimeSettings& m_settings;
        QProgressBar* m_gauge;
        DataModule* m_data = nullptr;
        std::function<void()> m_creditCheck;
        QString m_programFolder;
        SendProgressBox* m_progress;
        bool m_wentOut = false;
    };

} // namespace venor
