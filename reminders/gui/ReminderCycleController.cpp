#include "ReminderCycleController.h"

#include "DataModule.h"
#include "Error.h"
#include "MessageBox.h"
#include "Platform.h"
#include "ReminderCycle.h"

#include <QWidget>

namespace venor {

ReminderCycleController::ReminderCycleController(QWidget* window, RuntimeSettings& settings)
    : QObject(window)
    , m_window(window)
    , m_settings(settings)
{
}

ReminderCycleController::~ReminderCycleController() = default;

void ReminderCycleController::setDataModule(DataModule* data, const QString& configFolder)
{
    m_cycle.reset();
    if (!data) {
        return;
    }
    m_cycle = std::make_unique<ReminderCycle>(data->database(), Platform::instance().computerName());
    try {
        m_cycle->setQuietHours(QuietHours::read(configFolder));
    } catch (const Error& e) {
        m_lastText = e.message(); // the default quiet hours stay
    }
    connect(m_cycle.get(), &ReminderCycle::finished, this, &ReminderCycleController::onFinished);
}

void ReminderCycleController::tick()
{
    if (m_cycle) {
        m_cycle->start(m_settings);
    }
}

void ReminderCycleController::onFinished(const QList<ReminderResult>& results, const QString& error)
{
    QStringList failures;
    if (!error.isEmpty()) {
        failures << error;
    }
    QStringList lines;
    for (const ReminderResult& r : results) {
        if (r.outcome == ReminderResult::Outcome::Done) {
            lines << QStringLiteral("یادآوری «%1»: %2 پیام ارسال شد").arg(r.name).arg(r.run.sent);
        } else {
            failures << QStringLiteral("یادآوری «%1» ناموفق بود (%2 پیام ارسال شده)\n%3").arg(r.name).arg(r.run.sent).arg(r.error);
        }
    }
    if (!lines.isEmpty()) {
        m_lastText = lines.join(u'\n');
    }
    if (failures.isEmpty()) {
        if (!results.isEmpty()) {
            m_lastBoxed.clear();
        }
    } else {
        const QString text = failures.join(u'\n');
        m_lastText = text;
        if (text != m_lastBoxed) {
            m_lastBoxed = text;
            MessageBox::critical(m_window, text);
        }
    }
    Q_EMIT roundDone();
}

} // namespace venor
