/*
 * Runs the credit check for the main window. run() asks the gateway on a worker, through a session
 * built from a copy of the settings without clients, while WindowJob shows that it waits. The
 * worker's session state is then restored into a session built from the window's own settings and
 * published back into m_settings. This happens whether the check succeeds or throws. On success,
 * showOutcome refreshes the status bar and shows the result's balloon text over it.
 */
#include "CreditCheckAction.h"

#include "BalloonHint.h"
#include "Error.h"
#include "GatewaySession.h"
#include "Guarded.h"
#include "MainStatusBar.h"
#include "MessageBox.h"
#include "RuntimeSettings.h"
#include "WindowJob.h"

namespace venor
{

    CreditCheckAction::CreditCheckAction(QWidget& window,
                                         RuntimeSettings& settings,
                                         MainStatusBar& status,
                                         BalloonHint& balloon)
        : QObject(&window)
        , m_window(window)
        , m_settings(settings)
        , m_status(status)
        , m_balloon(balloon)
    {
    }

    void CreditCheckAction::run()
    {
        // The gateway is asked on a worker with a session of its own (clients belong to their
        // thread); what it learnt comes back to the window's session, which keeps its clients.
        const RuntimeSettings settings = m_settings.withoutClients();
        GatewaySession session = GatewaySession::fromSettings(m_settings);
        // state starts as the window session's own state, so a failure before the worker records
        // its state restores only what the session already had.
        GatewaySession::State state = session.state();
        CreditCheckResult result;
        ui::guarded(
            &m_window,
            [&] {
                WindowJob::run(&m_window, {QStringLiteral("در حال بررسی اعتبار…"), false, nullptr}, [&](JobControl&) {
                    GatewaySession worker = GatewaySession::fromSettings(settings);
                    try {
                        result = CreditCheck::run(worker);
                    } catch (...) {
                        state = worker.state();
                        throw;
                    }
                    state = worker.state();
                });
                // Restore comes first because publish writes the session's state into m_settings.
                session.restore(state);
                session.publish(m_settings);
                showOutcome(result);
            },
            ui::OnFailure().first([&] {
                session.restore(state);
                session.publish(m_settings);
            }));
        // Runs after both the success and the failure path; on success showOutcome has already
        // updated the bar once.
        m_status.update();
    }

    void CreditCheckAction::showOutcome(const CreditCheckResult& result)
    {
        m_status.update();
        const QString text = result.balloonText();
        if (text.isEmpty()) {
            return;
        }
        // The top centre of the status bar in window coordinates; an 800-pixel-wide bar anchors at
        // x = 400 along its top edge.
        const QPoint anchor = m_status.mapTo(&m_window, QPoint(m_status.width() / 2, 0));
        m_balloon.showAt(text, anchor);
    }

} // namespace venor
