/*
 * Builds a hidden, framed panel with a date box, a time box and buttons to send, cancel and list
 * the schedules. The parent window shows it with open(). Its send button checks the date and the
 * time, then runs the send callback the owner set. Only a successful send, or a box with no
 * callback set, empties and hides the panel. An event filter on the date box puts the date in
 * normal form whenever that box loses focus, and turns Enter into a move to the send button. The
 * send code reads the boxes through scheduledDate() and scheduledTime() while they are filled.
 */
#include "ScheduledSendBox.h"
#include "DigitInput.h"

#include "Error.h"
#include "Jalali.h"
#include "MessageBox.h"
#include "ScheduleStore.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace venor
{

    // These are the messages BitBtn10Click shows when it refuses the date box's text.
    const QString ScheduledSendBox::kEmptyDate = QStringLiteral("تاریخ ارسال نمی تواند خالی باشد..!");
    const QString ScheduledSendBox::kPastDate = QStringLiteral("تاریخ ارسال نمی تواند کوچکتر از تاریخ روز باشد..!");

    ScheduledSendBox::ScheduledSendBox(QWidget* parent)
        : QFrame(parent)
        , m_date(new QLineEdit(this))
        , m_time(new QLineEdit(this))
        , m_send(new QPushButton(QStringLiteral("ارسال"), this))
        , m_schedules(new QPushButton(QStringLiteral("ارسالهای زمان دار"), this))
    {
        setObjectName(QStringLiteral("Panel2"));
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Raised);
        setAutoFillBackground(true);

        auto* title = new QLabel(QStringLiteral(".:: ارسال زمان دار ::."), this);
        title->setObjectName(QStringLiteral("Label30"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setAlignment(Qt::AlignCenter);
        auto* caption = new QLabel(QStringLiteral("تاریخ ارسال:"), this);
        caption->setObjectName(QStringLiteral("Label31"));
        m_date->setObjectName(QStringLiteral("Edit8"));
        foldDigitsWhileTyping(m_date);
        // The date and time are typed left to right even when the application lays itself out
        // right to left.
        m_date->setLayoutDirection(Qt::LeftToRight);
        // The sample is today's date, taken once when the panel is built.
        auto* example = new QLabel(QStringLiteral("نمونه فرمت تاریخ: ") + todayJalali(), this);
        example->setObjectName(QStringLiteral("Label32"));
        m_send->setObjectName(QStringLiteral("BitBtn10"));
        connect(m_send, &QPushButton::clicked, this, &ScheduledSendBox::BitBtn10Click);
        // Without this filter, eventFilter would never see the date box's focus-out and Enter key
        // events.
        m_date->installEventFilter(this);
        auto* cancelButton = new QPushButton(QStringLiteral("انصراف"), this);
        cancelButton->setObjectName(QStringLiteral("BitBtn11"));
        connect(cancelButton, &QPushButton::clicked, this, &ScheduledSendBox::cancel);

        auto* timeCaption = new QLabel(QStringLiteral("ساعت ارسال:"), this);
        timeCaption->setObjectName(QStringLiteral("Label33"));
        m_time->setObjectName(QStringLiteral("EditSendTime"));
        m_time->setPlaceholderText(QStringLiteral("14:30"));
        foldDigitsWhileTyping(m_time);
        m_time->setLayoutDirection(Qt::LeftToRight);
        auto* timeExample = new QLabel(QStringLiteral("(خالی: از آغاز روز، پس از ساعات سکوت)"), this);
        timeExample->setObjectName(QStringLiteral("Label34"));
        m_schedules->setObjectName(QStringLiteral("BtnSchedules"));
        // The button does nothing until setOpenSchedules has given it a target.
        connect(m_schedules, &QPushButton::clicked, this, [this] {
            if (m_openSchedules) {
                m_openSchedules();
            }
        });

        auto* layout = new QGridLayout(this);
        layout->addWidget(title, 0, 0, 1, 3);
        layout->addWidget(caption, 1, 0);
        layout->addWidget(m_date, 1, 1, 1, 2);
        layout->addWidget(example, 2, 0, 1, 3);
        layout->addWidget(timeCaption, 3, 0);
        layout->addWidget(m_time, 3, 1, 1, 2);
        layout->addWidget(timeExample, 4, 0, 1, 3);
        layout->addWidget(m_send, 5, 1);
        layout->addWidget(cancelButton, 5, 2);
        layout->addWidget(m_schedules, 6, 0, 1, 3);
        // The panel starts hidden; only open() shows it.
        hide();
    }

    // Both boxes are emptied so a date from an earlier use does not carry over. adjustSize runs
    // before centring so width() and height() are final. For example, a 300×200 panel over an
    // 800×600 host moves to (250, 200).
    void ScheduledSendBox::open()
    {
        m_date->clear();
        m_time->clear();
        adjustSize();
        // A panel with no parent keeps its current position.
        if (QWidget* host = parentWidget()) {
            move((host->width() - width()) / 2, (host->height() - height()) / 2);
        }
        show();
        raise();
        m_date->setFocus();
    }

    void ScheduledSendBox::cancel()
    {
        m_date->clear();
        m_time->clear();
        hide();
    }

} // namespace venor

namespace venor
{

    // Only events for the date box are handled here; every other event goes on to QFrame
    // unchanged.
    bool ScheduledSendBox::eventFilter(QObject* watched, QEvent* event)
    {
        if (watched == m_date) {
            if (event->type() == QEvent::FocusOut) {
                Edit8Exit();
            } else if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    // Moving focus raises FocusOut, which runs Edit8Exit. Returning true swallows
                    // the key, so the focused button is never activated by it.
                    m_send->setFocus(); // the leave rule runs; the button is not pressed
                    return true;
                }
            }
        }
        return QFrame::eventFilter(watched, event);
    }

    // The text is written back only when it differs, so an unchanged box keeps its cursor where it
    // was.
    void ScheduledSendBox::Edit8Exit()
    {
        const QString normal = normalDate(m_date->text().trimmed());
        if (normal != m_date->text()) {
            m_date->setText(normal);
        }
    }

    // A time with no date is never handed to the send.
    QString ScheduledSendBox::scheduledTime() const
    {
        return scheduledDate().isEmpty() ? QString() : m_time->text().trimmed();
    }

    // While the panel is shown, the box text is returned as it stands, even if it is empty. While
    // it is hidden, the text is returned only if it is non-empty, and otherwise a null string.
    QString ScheduledSendBox::scheduledDate() const
    {
        return isVisible() || !m_date->text().isEmpty() ? m_date->text() : QString();
    }

    // Edit8Exit runs first, so every check below sees the normal form of the date.
    void ScheduledSendBox::BitBtn10Click()
    {
        Edit8Exit();
        if (m_date->text().isEmpty()) {
            MessageBox::information(this, kEmptyDate);
            return;
        }
        // Fixed-width parts make the string order match the date order. For example, "1403/01/09"
        // < "1403/01/10".
        if (m_date->text() < todayJalali()) { // yyyy/mm/dd texts compare as dates
            MessageBox::information(this, kPastDate);
            return;
        }
        // checkDue returns an empty string when the date and time are acceptable, and otherwise
        // the reason to show.
        if (const QString why = ScheduleStore::checkDue(m_date->text(), m_time->text(), todayJalali());
            !why.isEmpty()) {
            MessageBox::information(this, why); // a time that is not HH:MM
            return;
        }
        // With no callback set, the panel goes straight on to clear and hide.
        if (m_sendAction && !m_sendAction()) {
            return; // the failure was shown; the date stays for another try
        }
        // Clearing makes scheduledDate() and scheduledTime() come back empty for the next ordinary
        // send.
        m_date->clear();
        m_time->clear();
        hide();
    }

} // namespace venor
