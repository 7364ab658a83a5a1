#include "MainRibbon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace venor
{

    namespace
    {
        QHBoxLayout* pageLayout(QWidget* page)
        {
            return static_cast<QHBoxLayout*>(page->layout());
        }
    } // namespace

    MainRibbon::MainRibbon(QWidget* parent)
        : QWidget(parent)
        , m_tabs(new QTabWidget(this))
    {
        setObjectName(QStringLiteral("dxRibbon1"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        // The caption, quotes included, as the office has always shown it. It was written to be read
        // in a left-to-right line, where its quotes close around "ونور"; a label takes its line's
        // direction from the text's first letter, so a left-to-right mark leads it.
        const QString text = QStringLiteral("\"سیستم هوشمند مدیریت و ارسال پیام کوتاه \"ونور");
        auto* caption = new QLabel(QChar(0x200E) + text, this);
        caption->setObjectName(QStringLiteral("RibbonCaption"));
        caption->setAccessibleName(QStringLiteral("سیستم هوشمند مدیریت و ارسال پیام کوتاه \"ونور\""));
        caption->setAlignment(Qt::AlignCenter);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        layout->addWidget(caption);

        m_tabs->setObjectName(QStringLiteral("RibbonTabs"));
        m_tabs->setDocumentMode(true);
        for (Tab tab : {Tab::Send, Tab::Messages, Tab::Features, Tab::Settings, Tab::Reports}) {
            auto* page = new QWidget(m_tabs);
            auto* row = new QHBoxLayout(page);
            row->setContentsMargins(6, 4, 6, 4);
            row->setSpacing(6);
            row->addStretch(1);
            m_tabs->addTab(page, tabCaption(tab));
        }
        layout->addWidget(m_tabs);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QString MainRibbon::tabCaption(Tab tab)
    {
        switch (tab) {
        case Tab::Send:
            return QStringLiteral("  ارسال  ");
        case Tab::Messages:
            return QStringLiteral("  پیامها  ");
        case Tab::Features:
            return QStringLiteral("  امکانات  ");
        case Tab::Settings:
            return QStringLiteral("  تنظیمات  ");
        case Tab::Reports:
            return QStringLiteral("  گزارشات و آمار نموداری  ");
        }
        return {};
    }

    QWidget* MainRibbon::page(Tab tab) const
    {
        return m_tabs->widget(int(tab));
    }

    QToolButton*
    MainRibbon::addButton(Tab tab, const QString& objectName, const QString& groupCaption, const QIcon& icon)
    {
        auto* group = new QWidget(page(tab));
        group->setObjectName(objectName + QStringLiteral("Group"));
        auto* column = new QVBoxLayout(group);
        column->setContentsMargins(4, 2, 4, 2);
        column->setSpacing(2);
        // The caption is the button's own text, under its picture: a click on either acts.
        auto* button = new QToolButton(group);
        button->setObjectName(objectName);
        button->setIcon(icon);
        button->setIconSize(QSize(40, 40));
        button->setText(groupCaption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setToolTip(groupCaption);
        column->addWidget(button, 0, Qt::AlignHCenter);
        addGroup(tab, group);
        return button;
    }

    void MainRibbon::addGroup(Tab tab, QWidget* group)
    {
        QHBoxLayout* row = pageLayout(page(tab));
        group->setParent(page(tab));
        row->insertWidget(row->count() - 1, group);
        // A thin rule between groups, as ribbons separate them.
        auto* rule = new QFrame(page(tab));
        rule->setFrameShape(QFrame::VLine);
        rule->setFrameShadow(QFrame::Sunken);
        row->insertWidget(row->count() - 1, rule);
    }

} // namespace venor
