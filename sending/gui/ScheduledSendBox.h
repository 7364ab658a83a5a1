#pragma once

#include <QFrame>

class QLineEdit;
class QPushButton;

namespace venor {

// The scheduled-send box (Panel2): hidden until the ribbon's "ارسال زمان دار" opens it over
// the middle of the window; not modal. Its send button belongs to the send action.
class ScheduledSendBox : public QFrame
{
    Q_OBJECT

public:
    explicit ScheduledSendBox(QWidget* parent);

    // Shows the box centred over its parent.
    void open();
    // "انصراف": hides the box and empties the date box.
    void cancel();

    QLineEdit* dateBox() const { return m_date; }
    QPushButton* sendButton() const { return m_send; }

private:
    QLineEdit* m_date;
    QPushButton* m_send;
};

} // namespace venor
