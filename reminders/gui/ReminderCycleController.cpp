/*
 * Runs the reminder cycle from the main window's timer and shows its failures in a message box.
 * setDataModule builds a new ReminderCycle for the current database and reads the quiet hours.
 * Each tick starts the cycle, and onFinished gathers the errors of the results. showError shows at
 * most one box at a time and does not repeat the last text until a cycle ends with no failures.
 */
#include "ReminderCycleController.h"

#include "DataModule.h"
#include "Error.h"
#include "MessageBox.h"
#include "Platform.h"
#include "ReminderCycle.h"

#include <QWidget>
#include <utility>

namespace venor
{

    ReminderCycleController::ReminderCycleController(QWidget* window, RuntimeSettings& settings)
        : QObject(window)
        , m_window(window)
        , m_settings(settings)
    {
    }

    ReminderCycleController::~ReminderCycleController() = default;

    void ReminderCycleController::setDataModule(DataModule* data, const QString& configFolder)
    {
        // The old cycle is destroyed first. With no data module none is built, and tick then does
        // nothing.
        m_cycle.reset();
        m_settingsError.clear();
        if (!data) {
            return;
        }
        m_cycle = std::make_unique<ReminderCycle>(data->database(), Platform::instance().computerName());
        try {
            m_cycle->setQuietHours(QuietHours::read(configFolder));
        } catch (const Error& e) {
            // The error is kept and shown on the next tick, not during setup.
            m_settingsError = e.message(); // the default quiet hours stay
        }
        connect(m_cycle.get(), &ReminderCycle::finished, this, &ReminderCycleController::onFinished);
    }

    void ReminderCycleController::tick()
    {
        // No cycle starts while showError is waiting on its box, so ticks that arrive then are
        // dropped, not queued.
        if (!m_cycle || m_boxOpen) {
            return;
        }
        if (!m_settingsError.isEmpty()) {
            showError(std::exchange(m_settingsError, QString()));
        }
        m_cycle->start(m_settings);
    }

    void ReminderCycleController::showError(const QString& text)
    {
        if (m_boxOpen || text == m_lastBoxed) {
            return;
        }
        // The text is recorded before the box opens, so a second call with the same failures while
        // the box shows, or after it closes, is ignored.
        m_lastBoxed = text;
        m_boxOpen = true;
        MessageBox::critical(m_window, text);
        m_boxOpen = false;
    }

    void ReminderCycleController::onFinished(const QList<ReminderResult>& results, const QString& error)
    {
        QStringList failures;
        if (!error.isEmpty()) {
            failures << error;
        }
        for (const ReminderResult& r : results) {
            // Every outcome other than Done is reported, with its count of sent numbers and its
            // error text.
            if (r.outcome != ReminderResult::Outcome::Done) {
                failures << QStringLiteral("یادآوری «%1» ناموفق بود (%2 پیام ارسال شده)\n%3")
                                .arg(r.name)
                                .arg(r.run.sent)
                                .arg(r.error);
            }
        }
        if (failures.isEmpty()) {
            // An empty result list with no error leaves the last text in place. A clean cycle
            // clears it, so the same failure is shown again if it returns.
            if (!results.isEmpty()) {
                m_lastBoxed.clear();
            }
            return;
        }
        showError(failures.join(u'\n'));
    }

} // namespace venor
