/*
 * Runs the main window's send. sendModeFor turns the panel state into a SendMode, and listFor
 * picks the dataset that mode reads. Image5Click checks the text and asks a question that counts
 * the numbers and message parts. Inside ui::guarded it then takes one of three paths: store a
 * dated list as a schedule, hand the list to the companion, or run SendCore on a worker through
 * WindowJob. On the worker path, WorkerObserver carries duplicate questions, notices, batch steps
 * and the stop request between the worker and the window, and showSummary turns the outcome into
 * message boxes and a decision on the credit check. m_wentOut records whether anything actually
 * went out.
 */
#include "SendAction.h"

#include "CompanionHandoff.h"
#include "DataModule.h"
#include "Error.h"
#include "GatewaySession.h"
#include "Guarded.h"
#include "MessageBox.h"
#include "MessageEditorRules.h"
#include "Platform.h"
#include "ProviderAdapters.h"
#include "RuntimeSettings.h"
#include "ScheduleStore.h"
#include "ScheduleWindow.h"
#include "SendRows.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <optional>

namespace venor
{

    // This caption is used as the tooltip of the progress box's stop button.
    const QString SendAction::kStopCaption = QStringLiteral("توقف پس از این دسته");

    // The checks run in this order and the first match wins. For example, panel 1 with both
    // radio[6] and radio[3] set gives Single. Any other state, such as panel 2, gives Parties.
    SendMode sendModeFor(const PanelState& s)
    {
        if (s.expandedPanel == 1 && s.radio[6]) {
            return SendMode::Single;
        }
        if (s.expandedPanel == 1 && s.radio[3]) {
            return SendMode::OtherGroup;
        }
        if (s.expandedPanel == 3 && s.radio[9]) {
            return SendMode::Instalments;
        }
        if (s.expandedPanel == 4 && s.radio[7]) {
            return SendMode::Advanced;
        }
        if (s.expandedPanel == 4 && s.radio[8]) {
            return SendMode::NumberRange;
        }
        return SendMode::Parties;
    }

    const QString SendProgressBox::kCaption = QStringLiteral("در حال ارسال…");

    // Names the progress box's widgets and sets the note it shows once stop has been asked.
    SendProgressBox::SendProgressBox(QWidget* parent)
        : JobProgressBox(parent)
    {
        setObjectName(QStringLiteral("FSendProgress"));
        batchLabel()->setObjectName(QStringLiteral("lbl_batch"));
        bar()->setObjectName(QStringLiteral("pb_send"));
        stopButton()->setObjectName(QStringLiteral("BtnStopAfterBatch"));
        stopButton()->setToolTip(SendAction::kStopCaption);
        setStopNote(QStringLiteral("ارسال پس از این دسته متوقف می شود..."));
    }

    // For example, index 2 and count 5 show "ارسال دسته 2 از 5 ...".
    void SendProgressBox::showBatch(int index, int count)
    {
        showStep(QStringLiteral("ارسال دسته %1 از %2 ...").arg(index).arg(count));
    }

    namespace
    {
        // The send's questions and progress, from its worker to the window: the duplicate question and the
        // notices in the window's boxes, the batch in the progress box and the gauge, the stop button read
        // after each batch.
        class WorkerObserver : public SendObserver
        {
        public:
            WorkerObserver(JobControl& control, QProgressBar* gauge, SendProgressBox* box, bool showBatches, int total)
                : m_control(control)
                , m_gauge(gauge)
                , m_box(box)
                , m_showBatches(showBatches)
                , m_total(total)
            {
            }

            // Answer 0 skips numbers already sent and 1 sends to all. Any other answer, including
            // the third button, cancels the send.
            DuplicateChoice askDuplicates(const DuplicateCount& count) override
            {
                const int answer = m_control.choose(
                    SendCore::duplicateQuestion(count),
                    {QStringLiteral("کنار گذاشتن آنها"), QStringLiteral("ارسال به همه"), QStringLiteral("انصراف")},
                    2);
                return answer == 0   ? DuplicateChoice::SkipSent
                       : answer == 1 ? DuplicateChoice::SendAll
                                     : DuplicateChoice::Cancel;
            }
            void notice(const QString& text) override
            {
                m_control.inform(text);
            }
            // Single sends show no batch steps. The values are captured by copy, so the
            // window-side call does not read the observer.
            void batchStarting(const SendBatch& batch) override
            {
                if (m_showBatches) {
                    m_control.onWindow(
                        [box = m_box, index = batch.index, count = batch.count] { box->showBatch(index, count); });
                }
            }
            // Returning false ends the send after this batch when the stop button has been
            // pressed.
            bool batchDone(const SendBatch&, int rowsDone, const SendSummary&) override
            {
                m_control.onWindow([gauge = m_gauge, box = m_box, rowsDone, total = m_total] {
                    if (gauge) {
                        gauge->setValue(rowsDone);
                    }
                    box->showRows(rowsDone, total);
                });
                return !m_control.stopRequested();
            }

        private:
            JobControl& m_control;
            // Held as a QPointer so that a gauge destroyed during the send is skipped rather than
            // touched.
            QPointer<QProgressBar> m_gauge;
            SendProgressBox* m_box;
            bool m_showBatches;
            int m_total;
        };
    } // namespace

    // The action is a child of the window. Its one progress box is created here and reused by
    // every send.
    SendAction::SendAction(QWidget* window, RuntimeSettings& settings, QProgressBar* gauge)
        : QObject(window)
        , m_window(window)
        , m_settings(settings)
        , m_gauge(gauge)
        , m_programFolder(QCoreApplication::applicationDirPath())
        , m_progress(new SendProgressBox(window))
    {
    }

    // Single, NumberRange and a missing DataModule all give no dataset.
    Dataset* SendAction::listFor(SendMode mode) const
    {
        if (!m_data) {
            return nullptr;
        }
        switch (mode) {
        case SendMode::OtherGroup:
            return m_data->QP_Others_sms;
        case SendMode::Instalments:
            return m_data->QAqsat;
        case SendMode::Advanced:
            return m_data->QP_TTHESAB_Adv;
        case SendMode::Parties:
            return m_data->QP_TTHesab;
        default:
            return nullptr;
        }
    }

    // The question before a send names what will happen: how many numbers, how many message parts
    // (for a parametric text the sum over the rows), which gateway and, for a scheduled send, when.
    QString SendAction::confirmation(const SendInputs& in) const
    {
        // Single counts one number and the editor text's parts. Other modes walk their open list
        // and skip blocked rows and mobiles shorter than 10 characters. For example, with 3 rows
        // of which one is blocked, numbers is 2 and parts is the sum of partCount for the two
        // texts counted. A parametric structure (2) counts each row's own paramText.
        const SendMode mode = sendModeFor(in.panels);
        int numbers = 0;
        int parts = 0;
        if (mode == SendMode::Single) {
            numbers = 1;
            parts = editor::partCount(int(in.text.size()));
        } else if (Dataset* list = listFor(mode); list && list->isOpen()) {
            try {
                DatasetRowSource rows(*list);
                rows.rewind();
                SendRow row;
                while (rows.next(row)) {
                    if (row.blockSts == 1 || row.mob.size() < 10) {
                        continue; // masked or empty: nothing reaches them
                    }
                    ++numbers;
                    parts += editor::partCount(int((in.structure == 2 ? row.paramText : in.text).size()));
                }
            } catch (const Error&) {
                return SendCore::kConfirm; // the send itself reports the unreadable list
            }
        } else {
            // Reached when there is no list, or it is not open (NumberRange for one); only the
            // plain question is asked.
            return SendCore::kConfirm;
        }
        QString text = SendCore::kConfirm + u'\n'
                       + QStringLiteral("%1 شماره، %2 بخش پیام، از درگاه «%3»")
                             .arg(numbers)
                             .arg(parts)
                             .arg(m_settings.sms_company);
        // trimmed() drops the trailing space when normalTime gives an empty time.
        if (!in.scheduledDate.isEmpty()) {
            text += u'\n'
                    + QStringLiteral("زمان ارسال: %1 %2")
                          .arg(in.scheduledDate, ScheduleStore::normalTime(in.scheduledTime))
                          .trimmed();
        }
        return text;
    }

    // Returns true when the text is refused or the question is declined, and false on failure.
    // ScheduledSendBox therefore keeps its date open only after a failure.
    bool SendAction::Image5Click(const SendInputs& in)
    {
        m_wentOut = false;
        if (const QString refusal = SendCore::checkText(in.text, in.structure); !refusal.isEmpty()) {
            MessageBox::information(m_window, refusal);
            // Focus goes to the editor for an empty text, and otherwise to the structure choice.
            if (QWidget* focus = in.text.isEmpty() ? in.editor : in.structureChoice) {
                focus->setFocus();
            }
            return true;
        }
        if (!MessageBox::confirm(m_window, confirmation(in))) {
            return true; // nothing else, not even the credit check
        }
        if (m_gauge) {
            m_gauge->setValue(0);
        }
        if (!m_data) {
            MessageBox::critical(m_window, QStringLiteral(".پایگاه داده در دسترس نیست؛ پیامی ارسال نشد"));
            return false;
        }
        const SendMode mode = sendModeFor(in.panels);
        AfterSend after = AfterSend::CheckCredit;
        // This is set only on the schedule path; it tells the steps after guarded to skip the
        // credit check.
        std::optional<bool> storedForLater; // the answer when the list was stored to be sent when due
        if (!ui::guarded(
                m_window,
                [&] {
                    GatewaySession session = GatewaySession::fromSettings(m_settings);
                    // A dated NumberRange send does not take this path. It goes to the ordinary
                    // send with its date in the request.
                    if (!in.scheduledDate.isEmpty() && !session.gateway().holdsDatedSends()
                        && mode != SendMode::NumberRange) {
                        // A gateway that takes no date: the list is stored and the program sends it when due.
                        std::unique_ptr<DatasetRowSource> rows;
                        // Single has no list, so storeFromSend receives null rows.
                        if (Dataset* list = mode == SendMode::Single ? nullptr : listFor(mode)) {
                            rows = std::make_unique<DatasetRowSource>(*list);
                        }
                        storedForLater = ScheduleWindow::storeFromSend(m_window,
                                                                       *m_data,
                                                                       session.gateway(),
                                                                       in.scheduledDate,
                                                                       in.scheduledTime,
                                                                       in.text,
                                                                       in.structure == 2,
                                                                       in.singleNumber,
                                                                       rows.get());
                        // Returning here skips publishing the session, since nothing was sent.
                        return;
                    }
                    if (session.gateway().viaCompanion()) {
                        after = handOff(in, mode) ? AfterSend::CheckCredit : AfterSend::Failed;
                    } else {
                        after = send(in, mode, session);
                    }
                    // Carries the session's state back into the shared settings after a send or a
                    // handoff.
                    session.publish(m_settings);
                },
                ui::OnFailure().first([&] { m_progress->hide(); }))) {
            return false;
        }
        if (storedForLater) {
            return *storedForLater;
        }
        // Runs only when the outcome asks for it and a credit-check callback was set.
        if (after == AfterSend::CheckCredit && m_creditCheck) {
            m_creditCheck();
        }
        return after != AfterSend::Failed;
    }

    // The list is captured as a statement on the window's side, so the worker can run it on its
    // own connection.
    SendAction::AfterSend SendAction::send(const SendInputs& in, SendMode mode, GatewaySession& session)
    {
        // The list is read again on the worker's connection, with the values the window opened it with.
        std::optional<ListStatement> list;
        if (Dataset* dataset = listFor(mode)) {
            list = ListStatement::of(*dataset); // a list that is not open ends the action here
        }
        SendRequest request;
        request.mode = mode;
        request.text = in.text;
        request.singleNumber = in.singleNumber;
        request.scheduledDate = in.scheduledDate;
        request.parametric = in.structure == 2;
        // The worker gets a copy of the settings made by withoutClients.
        const RuntimeSettings settings = m_settings.withoutClients();
        SendSummary summary;
        // The worker's final session state is copied out and restored into the window's session
        // after the job.
        GatewaySession::State state = session.state();
        const bool single = mode == SendMode::Single;
        QPointer<QProgressBar> gauge = m_gauge;
        WindowJob::Options options;
        options.caption = SendProgressBox::kCaption;
        options.stoppable = !single;
        options.source = &m_data->database();
        WindowJob::run(m_progress, options, [&](JobControl& control) {
            DataModule data(control.database());
            GatewaySession worker = GatewaySession::fromSettings(settings);
            std::optional<StatementRowSource> rows;
            // Single and NumberRange keep a total of 1, and the gauge maximum is never below 1.
            int total = 1;
            if (list) {
                rows.emplace(data.database(), *list);
                request.rows = &*rows;
                if (mode != SendMode::NumberRange) {
                    total = rows->count();
                }
            }
            control.onWindow([gauge, total] {
                if (gauge) {
                    gauge->setMaximum(qMax(total, 1));
                }
            });
            WorkerObserver observer(control, gauge, m_progress, !single, total);
            summary = SendCore(data, worker).send(request, observer);
            state = worker.state();
        });
        session.restore(state);
        // True once at least one batch went out, whatever the final outcome.
        m_wentOut = summary.batchesSent > 0;
        // Only a gateway that holds dated sends, or a dated NumberRange, reaches this point with a
        // date; what went out is listed as a schedule.
        if (!in.scheduledDate.isEmpty() && m_wentOut) {
            ScheduleWindow::listHeldByGateway(
                m_window, *m_data, session.gateway(), in.scheduledDate, in.text, summary.rows, summary.reached());
        }
        // A single send fills its one-step gauge only on a completed send with a batch out.
        if (single && m_gauge && summary.batchesSent > 0 && summary.outcome == SendSummary::Outcome::Completed) {
            m_gauge->setValue(1);
        }
        return showSummary(summary);
    }

    // Failed shows an error and skips the credit check. Cancelled and Refused also skip it.
    // NothingSent, Completed and Stopped lead to the check.
    SendAction::AfterSend SendAction::showSummary(const SendSummary& summary)
    {
        switch (summary.outcome) {
        case SendSummary::Outcome::Failed:
            MessageBox::critical(m_window, SendCore::failureMessage(summary));
            return AfterSend::Failed;
        case SendSummary::Outcome::Cancelled:
            return AfterSend::Done;
        case SendSummary::Outcome::Refused:
            MessageBox::information(m_window, summary.error);
            return AfterSend::Done;
        case SendSummary::Outcome::NothingSent:
            MessageBox::information(m_window, summary.error);
            break;
        case SendSummary::Outcome::Completed:
        case SendSummary::Outcome::Stopped:
            for (const QString& message : summary.messages) {
                MessageBox::information(m_window, message);
            }
            break;
        }
        return AfterSend::CheckCredit;
    }

    // The gauge maximum is the row count, at least 1, or 1 when there is no list. Failed and
    // Refused return false. Every other outcome shows its messages, moves the gauge on by
    // result.progress and marks m_wentOut.
    bool SendAction::handOff(const SendInputs& in, SendMode mode)
    {
        std::unique_ptr<DatasetRowSource> rows;
        if (Dataset* list = listFor(mode)) {
            rows = std::make_unique<DatasetRowSource>(*list);
            if (m_gauge && mode != SendMode::NumberRange) {
                m_gauge->setMaximum(qMax(rows->count(), 1));
            }
        } else if (m_gauge) {
            m_gauge->setMaximum(1);
        }
        CompanionHandoff handoff(*m_data);
        const HandoffResult result = handoff.run(
            mode, in.text, in.singleNumber, rows.get(), Platform::instance().computerName(), m_programFolder);
        switch (result.outcome) {
        case HandoffResult::Outcome::Failed:
            MessageBox::critical(m_window, result.error);
            return false;
        case HandoffResult::Outcome::Refused:
            MessageBox::information(m_window, result.error);
            return false;
        default:
            break;
        }
        for (const QString& message : result.messages) {
            MessageBox::information(m_window, message);
        }
        if (m_gauge) {
            m_gauge->setValue(m_gauge->value() + result.progress);
        }
        m_wentOut = true;
        return true;
    }

    // Calls the provider's voice send with the single number and date, then shows
    // SendCore::kSendFailed whatever that call did.
    void SendAction::Image1Click(const QString& singleNumber, const QString& scheduledDate)
    {
        ProviderAdapters::SendVoice_ZarinCall(QString(), {singleNumber}, scheduledDate);
        MessageBox::information(m_window, SendCore::kSendFailed);
    }

} // namespace venor
