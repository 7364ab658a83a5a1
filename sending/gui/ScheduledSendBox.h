#pragma once

#include <QFrame>
#include <functional>

class QLineEdit;
class QPushButton;

namespace venor
{

    // The scheduled-send box (Panel2): hidden until the ribbon's "ارسال زمان دار" opens it over
    // the middle of the window; not modal. Its "ارسال" checks the date (and the time of day, empty for
    // the start of the day) and runs the ordinary send action while the boxes hold them: a gateway
    // that holds dated sends itself gets the date, for every other one the send action stores the list
    // as a schedule that the program sends when it is due. "ارسالهای زمان دار" lists the schedules.
    class ScheduledSendBox : public QFrame
    {
        Q_OBJECT

    public:
        static const QString kEmptyDate;
        static const QString kPastDate;

        explicit ScheduledSendBox(QWidget* parent);

        // The send action that "ارسال" runs (the main window's Image5Click); it returns false when a
        // failure ended it (its error box shown).
        void setSendAction(std::function<bool()> send)
        {
            m_sendAction = std::move(send);
        }
        // What "ارسالهای زمان دار" opens (the schedule window).
        void setOpenSchedules(std::function<void()> open)
        {
            m_openSchedules = std::move(open);
        }

        // Image14Click: empties the date box, shows the box centred over its parent, focus in the date.
        void open();
        // "انصراف": hides the box and empties the date box.
        void cancel();
        // Edit8Exit: the date box's text in normal form (yyyy/mm/dd), empty when it is not a date.
        void Edit8Exit();
        // BitBtn10Click: refuses an empty date or one before today; otherwise runs the send action
        // and then, whatever it did, empties the date box and hides the box. An error raised by the
        // send leaves the box open with its date.
        void BitBtn10Click();

        // The date the send reads; empty whenever the box is not in use.
        QString scheduledDate() const;
        // The time of day the send reads (HH:MM as typed; empty: the start of the day).
        QString scheduledTime() const;

        QLineEdit* dateBox() const
        {
            return m_date;
        }
        QPushButton* sendButton() const
        {
            return m_send;
        }
        QLineEdit* timeBox() const
        {
            return m_time;
        }
        QPushButton* schedulesButton() const
        {
            return m_schedules;
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        QLineEdit* m_date;
        QLineEdit* m_time;
        QPushButton* m_send;
        QPushButton* m_schedules;
        std::function<bool()> m_sendAction;
        std::function<void()> m_openSchedules;
    };

} // namespace venor
