/*
 * Connects the periodic cycle to the main window. Settings given before any data module exists are
 * kept in members and replayed onto each runner that setDataModule builds, so setters may be
 * called in any order. tick starts a cycle only when a runner exists, the error gate allows it and
 * the runner is idle. onCycleFinished passes the report through the gate, updates the status
 * label, shows any error box the gate returns and then emits cycleDone.
 */
#include "PeriodicCycleController.h"

#include "CycleRunner.h"
#include "CycleSignIn.h"
#include "DataModule.h"
#include "MessageBox.h"
#include "RuntimeSettings.h"

#include <QLabel>
#include <QStatusBar>

namespace venor
{

    PeriodicCycleController::PeriodicCycleController(QWidget* window, RuntimeSettings& settings, QStatusBar* statusBar)
        : QObject(window)
        , m_window(window)
        , m_settings(settings)
        , m_status(new QLabel(statusBar))
    {
        m_status->setObjectName(QStringLiteral("CycleStatus"));
        m_status->setLayoutDirection(Qt::RightToLeft);
        m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Without a status bar the label is made but placed nowhere; stretch 1 lets it take the
        // bar's spare width.
        if (statusBar) {
            statusBar->addPermanentWidget(m_status, 1);
        }
    }

    PeriodicCycleController::~PeriodicCycleController() = default;

    void PeriodicCycleController::setDataModule(DataModule* data)
    {
        // The old runner goes first, so a null data module leaves no runner and every tick returns
        // at once.
        m_runner.reset();
        if (!data) {
            return;
        }
        m_runner = std::make_unique<CycleRunner>(data->database().db().connectionName());
        m_runner->setDailyLimit(m_dailyLimit);
        // Opt-out is replayed only once setOptOut has been called; until then the new runner gets
        // no setOptOut call.
        if (m_optOutSet) {
            m_runner->setOptOut(m_optOutWords, m_optOutConfirmation);
        }
        if (m_statusStep) {
            m_runner->setStatusStep(m_statusStep);
        }
        connect(m_runner.get(), &CycleRunner::cycleFinished, this, &PeriodicCycleController::onCycleFinished);
    }

    void PeriodicCycleController::setDailyLimit(int limit)
    {
        m_dailyLimit = limit;
        if (m_runner) {
            m_runner->setDailyLimit(limit);
        }
    }

    void PeriodicCycleController::setOptOut(const QStringList& words, const QString& confirmation)
    {
        m_optOutSet = true;
        m_optOutWords = words;
        m_optOutConfirmation = confirmation;
        if (m_runner) {
            m_runner->setOptOut(words, confirmation);
        }
    }

    void PeriodicCycleController::setStatusStep(StatusStep step)
    {
        m_statusStep = std::move(step);
        if (m_runner) {
            m_runner->setStatusStep(m_statusStep);
        }
    }

    void PeriodicCycleController::tick()
    {
        // A cycle still under way, or its error box still open: this tick passes.
        if (!m_runner || !m_gate.mayStartCycle() || m_runner->isBusy()) {
            return;
        }
        CycleSignIn::renewIfNeeded(m_settings); // without a line the cycle pulls nothing
        m_runner->startCycle(CycleInputs::fromSettings(m_settings));
    }

    void PeriodicCycleController::onCycleFinished(const CycleReport& report)
    {
        const QString box = m_gate.afterCycle(report);
        m_status->setText(m_gate.statusText());
        m_status->setToolTip(report.error());
        if (!box.isEmpty()) {
            MessageBox::critical(m_window, box);
            // boxClosed runs once critical returns, telling the gate the box is gone so later
            // ticks may start cycles again.
            m_gate.boxClosed();
        }
        Q_EMIT cycleDone();
    }

} // namespace venor
