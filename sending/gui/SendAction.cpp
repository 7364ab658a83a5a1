#include "SendAction.h"

#include "CompanionHandoff.h"
#include "DataModule.h"
#include "Error.h"
#include "GatewaySession.h"
#include "MessageBox.h"
#include "MessageEditorRules.h"
#include "Platform.h"
#include "ProviderAdapters.h"
#include "RuntimeSettings.h"
#include "ScheduleWindow.h"
#include "ScheduleStore.h"
#include "SendRows.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace venor {

const QString SendAction::kStopCaption = QStringLiteral("توقف پس از این دسته");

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

SendProgressBox::SendProgressBox(QWidget* parent)
    : QDialog(parent)
    , m_label(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_stopButton(new QPushButton(SendAction::kStopCaption, this))
{
    setObjectName(QStringLiteral("FSendProgress"));
    setWindowTitle(QStringLiteral("ارسال پیام"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowModality(Qt::WindowModal);
    m_label->setObjectName(QStringLiteral("lbl_batch"));
    m_bar->setObjectName(QStringLiteral("pb_send"));
    m_stopButton->setObjectName(QStringLiteral("BtnStopAfterBatch"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_stopButton);
    layout->addLayout(row);
    setMinimumWidth(360);
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        m_stop = true;
        m_stopButton->setEnabled(false);
        m_label->setText(m_label->text() + QStringLiteral("\nارسال پس از این دسته متوقف می شود..."));
    });
}

void SendProgressBox::reset()
{
    m_stop = false;
    m_stopButton->setEnabled(true);
    m_label->clear();
    m_bar->setValue(0);
}

void SendProgressBox::showBatch(int index, int count)
{
    m_label->setText(QStringLiteral("ارسال دسته %1 از %2 ...").arg(index).arg(count));
    if (m_stop) {
        m_label->setText(m_label->text() + QStringLiteral("\nارسال پس از این دسته متوقف می شود..."));
    }
}

void SendProgressBox::showRows(int done, int total)
{
    m_bar->setMaximum(qMax(total, 1));
    m_bar->setValue(done);
}

namespace {
// The window's side of a send: boxes for the questions and notices, the gauge and the progress
// box per batch, the stop button read between batches.
class WindowObserver : public SendObserver
{
public:
    WindowObserver(QWidget* window, QProgressBar* gauge, SendProgressBox* box, int total)
        : m_window(window)
        , m_gauge(gauge)
        , m_box(box)
        , m_total(total)
    {
    }

    DuplicateChoice askDuplicates(const DuplicateCount& count) override
    {
        const int answer = MessageBox::choose(m_window, SendCore::duplicateQuestion(count),
                                              {QStringLiteral("کنار گذاشتن آنها"), QStringLiteral("ارسال به همه"),
                                               QStringLiteral("انصراف")},
                                              2);
        return answer == 0 ? DuplicateChoice::SkipSent : answer == 1 ? DuplicateChoice::SendAll : DuplicateChoice::Cancel;
    }
    void notice(const QString& text) override { MessageBox::information(m_window, text); }
    void batchStarting(const SendBatch& batch) override
    {
        if (m_box && batch.count > 1) {
            if (!m_box->isVisible()) {
                m_box->show();
            }
            m_box->showBatch(batch.index, batch.count);
        }
        QCoreApplication::processEvents(); // the window is painted while the gateway answers
    }
    bool batchDone(const SendBatch&, int rowsDone, const SendSummary&) override
    {
        if (m_gauge) {
            m_gauge->setValue(rowsDone);
        }
        if (m_box) {
            m_box->showRows(rowsDone, m_total);
        }
        QCoreApplication::processEvents(); // a press of the stop button arrives here
        return !(m_box && m_box->stopRequested());
    }

private:
    QWidget* m_window;
    QProgressBar* m_gauge;
    SendProgressBox* m_box;
    int m_total;
};
} // namespace

SendAction::SendAction(QWidget* window, RuntimeSettings& settings, QProgressBar* gauge)
    : QObject(window)
    , m_window(window)
    , m_settings(settings)
    , m_gauge(gauge)
    , m_programFolder(QCoreApplication::applicationDirPath())
    , m_progress(new SendProgressBox(window))
{
}

Dataset* SendAction::listFor(SendMode mode) const
{
    if (!m_data) {
        return nullptr;
    }
    switch (mode) {
    case SendMode::OtherGroup: return m_data->QP_Others_sms;
    case SendMode::Instalments: return m_data->QAqsat;
    case SendMode::Advanced: return m_data->QP_TTHESAB_Adv;
    case SendMode::Parties: return m_data->QP_TTHesab;
    default: return nullptr;
    }
}

// The question before a send names what will happen: how many numbers, how many message parts
// (for a parametric text the sum over the rows), which gateway and, for a scheduled send, when.
QString SendAction::confirmation(const SendInputs& in) const
{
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
        return SendCore::kConfirm;
    }
    QString text = SendCore::kConfirm + u'\n'
                   + QStringLiteral("%1 شماره، %2 بخش پیام، از درگاه «%3»").arg(numbers).arg(parts).arg(m_settings.sms_company);
    if (!in.scheduledDate.isEmpty()) {
        text += u'\n' + QStringLiteral("زمان ارسال: %1 %2").arg(in.scheduledDate, ScheduleStore::normalTime(in.scheduledTime)).trimmed();
    }
    return text;
}

bool SendAction::Image5Click(const SendInputs& in)
{
    m_wentOut = false;
    if (const QString refusal = SendCore::checkText(in.text, in.structure); !refusal.isEmpty()) {
        MessageBox::information(m_window, refusal);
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
    try {
        GatewaySession session = GatewaySession::fromSettings(m_settings);
        if (!in.scheduledDate.isEmpty() && !session.gateway().holdsDatedSends() && mode != SendMode::NumberRange) {
            // A gateway that takes no date: the list is stored and the program sends it when due.
            std::unique_ptr<DatasetRowSource> rows;
            if (Dataset* list = mode == SendMode::Single ? nullptr : listFor(mode)) {
                rows = std::make_unique<DatasetRowSource>(*list);
            }
            return ScheduleWindow::storeFromSend(m_window, *m_data, session.gateway(), in.scheduledDate, in.scheduledTime,
                                                 in.text, in.structure == 2, in.singleNumber, rows.get());
        }
        if (session.gateway().viaCompanion()) {
            after = handOff(in, mode) ? AfterSend::CheckCredit : AfterSend::Failed;
        } else {
            after = send(in, mode, session);
        }
        session.publish(m_settings);
    } catch (const Error& e) {
        m_progress->hide();
        MessageBox::critical(m_window, e.message());
        return false;
    }
    if (after == AfterSend::CheckCredit && m_creditCheck) {
        m_creditCheck();
    }
    return after != AfterSend::Failed;
}

SendAction::AfterSend SendAction::send(const SendInputs& in, SendMode mode, GatewaySession& session)
{
    std::unique_ptr<DatasetRowSource> rows;
    if (Dataset* list = listFor(mode)) {
        rows = std::make_unique<DatasetRowSource>(*list);
    }
    int total = 1;
    if (mode != SendMode::Single && mode != SendMode::NumberRange && rows) {
        total = rows->count(); // a list that is not open ends the action here
    }
    if (m_gauge) {
        m_gauge->setMaximum(qMax(total, 1));
    }
    SendRequest request;
    request.mode = mode;
    request.text = in.text;
    request.singleNumber = in.singleNumber;
    request.scheduledDate = in.scheduledDate;
    request.rows = rows.get();
    request.parametric = in.structure == 2;
    m_progress->reset();
    WindowObserver observer(m_window, m_gauge, mode == SendMode::Single ? nullptr : m_progress, total);
    const SendSummary summary = SendCore(*m_data, session).send(request, observer);
    m_progress->hide();
    m_wentOut = summary.batchesSent > 0;
    if (!in.scheduledDate.isEmpty() && m_wentOut) {
        ScheduleWindow::listHeldByGateway(m_window, *m_data, session.gateway(), in.scheduledDate, in.text, summary.rows,
                                          summary.reached());
    }
    if (mode == SendMode::Single && m_gauge && summary.batchesSent > 0
        && summary.outcome == SendSummary::Outcome::Completed) {
        m_gauge->setValue(1);
    }
    return showSummary(summary);
}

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
    const HandoffResult result = handoff.run(mode, in.text, in.singleNumber, rows.get(),
                                             Platform::instance().computerName(), m_programFolder);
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

void SendAction::Image1Click(const QString& singleNumber, const QString& scheduledDate)
{
    ProviderAdapters::SendVoice_ZarinCall(QString(), {singleNumber}, scheduledDate);
    MessageBox::information(m_window, SendCore::kSendFailed);
}

} // namespace venor
