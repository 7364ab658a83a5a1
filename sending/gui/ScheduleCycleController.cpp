/*
 * Connects the main window's periodic tick to a ScheduleCycle. Each finished round becomes a
 * refresh signal and, on failure, an error box. setDataModule must come first; until then, or
 * after a null data module, tick does nothing. The cycle's finished signal feeds onFinished, which
 * gathers errors and hands them to showError.
 */
#include "ScheduleCycleController.h"

#include "DataModule.h"
#include "MessageBox.h"
#include "Platform.h"
#include "ScheduleCycle.h"

#include <QWidget>

namespace venor
{

    ScheduleCycleController::ScheduleCycleController(QWidget* window, RuntimeSettings& settings)
        : QObject(window)
        , m_window(window)
        , m_settings(settings)
    {
    }

    ScheduleCycleController::~ScheduleCycleController() = default;

    void ScheduleCycleController::setDataModule(DataModule* data, const QuietHours& quiet)
    {
        // Dropping the old cycle first means a null data module leaves no cycle for tick to start.
        m_cycle.reset();
        if (!data) {
            return;
        }
        m_cycle = std::make_unique<ScheduleCycle>(data->database(), Platform::instance().computerName());
        m_cycle->setQuietHours(quiet);
        connect(m_cycle.get(), &ScheduleCycle::finished, this, &ScheduleCycleController::onFinished);
    }

    void ScheduleCycleController::tick()
    {
        if (!m_cycle || m_boxOpen) {
            return;
        }
        m_cycle->start(m_settings);
    }

    void ScheduleCycleController::showError(const QString& text)
    {
        // m_boxOpen blocks a second box while the modal one runs its own event loop, and text
        // equal to the last boxed text is skipped.
        if (m_boxOpen || text == m_lastBoxed) {
            return;
        }
        m_lastBoxed = text;
        m_boxOpen = true;
        MessageBox::critical(m_window, text);
        m_boxOpen = false;
    }

    void ScheduleCycleController::onFinished(const QList<ScheduleResult>& results, const QString& error)
    {
        if (!results.isEmpty()) {
            Q_EMIT schedulesChanged();
        }
        QStringList failures;
        if (!error.isEmpty()) {
            failures << error;
        }
        for (const ScheduleResult& r : results) {
            if (r.outcome == ScheduleResult::Outcome::Failed) {
                failures << QStringLiteral("ارسال زمان دار %1 (%2 ساعت %3) ناموفق بود (%4 پیام ارسال شده)\n%5")
                                .arg(r.schedule.id)
                                .arg(r.schedule.dueDate, r.schedule.dueTime)
                                .arg(r.schedule.sent)
                                .arg(r.error);
            }
        }
        if (failures.isEmpty()) {
            // Only a round with results clears the remembered text. A round with neither results
            // nor an error keeps it, so a repeat of the same failure stays silent.
            if (!results.isEmpty()) {
                m_lastBoxed.clear();
            }
            return;
        }
        showError(failures.join(u'\n'));
    }

} // namespace venor
