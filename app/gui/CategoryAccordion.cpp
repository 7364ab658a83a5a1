#include "CategoryAccordion.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace venor {

CategoryPanel::CategoryPanel(const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_header(new QToolButton(this))
    , m_content(new QWidget(this))
    , m_contentLayout(new QVBoxLayout(m_content))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header->setText(caption);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::LeftArrow);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_header->setAutoRaise(false);
    m_header->setObjectName(QStringLiteral("header"));
    layout->addWidget(m_header);
    layout->addWidget(m_content);
    m_contentLayout->setContentsMargins(8, 4, 8, 8);
    m_content->setVisible(false);
    connect(m_header, &QToolButton::clicked, this, &CategoryPanel::headerClicked);
}

QString CategoryPanel::caption() const
{
    return m_header->text();
}

void CategoryPanel::setExpandedState(bool expanded)
{
    m_expanded = expanded;
    m_content->setVisible(expanded);
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::LeftArrow);
}

CategoryAccordion::CategoryAccordion(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
}

CategoryPanel* CategoryAccordion::addPanel(const QString& objectName, const QString& caption)
{
    auto* panel = new CategoryPanel(caption, this);
    panel->setObjectName(objectName);
    m_layout->insertWidget(m_layout->count() - 1, panel);
    const int index = int(m_panels.size());
    m_panels.append(panel);
    connect(panel, &CategoryPanel::headerClicked, this, [this, index] {
        if (m_panels.at(index)->isExpanded()) {
            collapse(index);
        } else {
            expand(index);
        }
    });
    return panel;
}

int CategoryAccordion::expandedIndex() const
{
    for (int i = 0; i < m_panels.size(); ++i) {
        if (m_panels.at(i)->isExpanded()) {
            return i;
        }
    }
    return -1;
}

void CategoryAccordion::expand(int index)
{
    CategoryPanel* target = m_panels.value(index);
    if (!target || target->isExpanded()) {
        return;
    }
    for (int i = 0; i < m_panels.size(); ++i) {
        if (i != index) {
            collapse(i);
        }
    }
    target->setExpandedState(true);
    Q_EMIT panelExpanded(index);
}

void CategoryAccordion::collapse(int index)
{
    CategoryPanel* target = m_panels.value(index);
    if (!target || !target->isExpanded()) {
        return;
    }
    target->setExpandedState(false);
    Q_EMIT panelCollapsed(index);
}

void CategoryAccordion::collapseAll()
{
    for (int i = 0; i < m_panels.size(); ++i) {
        collapse(i);
    }
}

} // namespace venor
