#include "ScheduledSendBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace venor {

ScheduledSendBox::ScheduledSendBox(QWidget* parent)
    : QFrame(parent)
    , m_date(new QLineEdit(this))
    , m_send(new QPushButton(QStringLiteral("ارسال"), this))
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
    m_date->setLayoutDirection(Qt::LeftToRight);
    auto* example = new QLabel(QStringLiteral("نمونه فرمت تاریخ:1401/06/20"), this);
    example->setObjectName(QStringLiteral("Label32"));
    m_send->setObjectName(QStringLiteral("BitBtn10"));
    // Sending is wired by the send action; until then the box can only be cancelled.
    m_send->setEnabled(false);
    auto* cancelButton = new QPushButton(QStringLiteral("انصراف"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn11"));
    connect(cancelButton, &QPushButton::clicked, this, &ScheduledSendBox::cancel);

    auto* layout = new QGridLayout(this);
    layout->addWidget(title, 0, 0, 1, 3);
    layout->addWidget(caption, 1, 0);
    layout->addWidget(m_date, 1, 1, 1, 2);
    layout->addWidget(example, 2, 0, 1, 3);
    layout->addWidget(m_send, 3, 1);
    layout->addWidget(cancelButton, 3, 2);
    hide();
}

void ScheduledSendBox::open()
{
    adjustSize();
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
    hide();
}

} // namespace venor
