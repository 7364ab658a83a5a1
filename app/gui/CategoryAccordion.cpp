/*
 * Builds an accordion of collapsible panels stacked vertically. Each CategoryPanel is a header
 * button above a scroll area holding its controls, and the scroll area is hidden while the panel
 * is collapsed. Clicking a header emits headerClicked, which the accordion turns into expand or
 * collapse of that panel's index. Expanding first collapses every other panel, then updates the
 * layout stretch so the open panel takes the spare height, and a signal is emitted for each
 * change.
 */
#include "CategoryAccordion.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace venor
{

    CategoryPanel::CategoryPanel(const QString& caption, QWidget* parent)
        : QWidget(parent)
        , m_header(new QToolButton(this))
        , m_scroll(new QScrollArea(this))
        , m_content(new QWidget)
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
        // The controls scroll inside the panel when the screen is too short for them, so the headers
        // of the other panels stay in view.
        m_scroll->setWidget(m_content);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(m_scroll, 1);
        m_contentLayout->setContentsMargins(8, 4, 8, 8);
        // Panels start collapsed: the scroll area stays hidden until setExpandedState(true) is
        // called.
        m_scroll->setVisible(false);
        connect(m_header, &QToolButton::clicked, this, &CategoryPanel::headerClicked);
    }

    QString CategoryPanel::caption() const
    {
        return m_header->text();
    }

    void CategoryPanel::ensureVisible(QWidget* control, QWidget* heading)
    {
        // After the layouts took the latest change of the panels into account.
        QTimer::singleShot(0, this, [this, control = QPointer<QWidget>(control), heading = QPointer<QWidget>(heading)] {
            if (!m_expanded) {
                return;
            }
            if (control) {
                m_scroll->ensureWidgetVisible(control, 0, 0);
            }
            if (heading) {
                m_scroll->ensureWidgetVisible(
                    heading, 0, 0); // scrolls back up when the control is taller than the view
            }
        });
    }

    void CategoryPanel::setExpandedState(bool expanded)
    {
        m_expanded = expanded;
        m_scroll->setVisible(expanded);
        // A collapsed panel is fixed to its header's height, while an expanded one may grow.
        setSizePolicy(QSizePolicy::Preferred, expanded ? QSizePolicy::Expanding : QSizePolicy::Fixed);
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
        // Panels go in before the trailing stretch, which always stays the last item. With two
        // panels already added, count is 3, so the third panel goes in at position 2.
        m_layout->insertWidget(m_layout->count() - 1, panel);
        // The index captured here is both the panel's place in m_panels and its layout position,
        // since panels are inserted in order before the stretch.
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

    void CategoryAccordion::updateStretch()
    {
        // The expanded panel takes the free height; with none expanded the headers stay at the top.
        const int expanded = expandedIndex();
        for (int i = 0; i < m_panels.size(); ++i) {
            m_layout->setStretch(i, i == expanded ? 1 : 0);
        }
        // Layout item n is the trailing stretch. With three panels and panel 1 open, the stretches
        // are 0, 1, 0 and 0; with none open, they are 0, 0, 0 and 1.
        m_layout->setStretch(int(m_panels.size()), expanded < 0 ? 1 : 0);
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
        // value returns null for an index out of range, so a bad index or an already open panel
        // does nothing and emits nothing.
        CategoryPanel* target = m_panels.value(index);
        if (!target || target->isExpanded()) {
            return;
        }
        // Every other open panel is collapsed first, emitting panelCollapsed before the target's
        // panelExpanded.
        for (int i = 0; i < m_panels.size(); ++i) {
            if (i != index) {
                collapse(i);
            }
        }
        target->setExpandedState(true);
        updateStretch();
        Q_EMIT panelExpanded(index);
    }

    void CategoryAccordion::collapse(int index)
    {
        CategoryPanel* target = m_panels.value(index);
        if (!target || !target->isExpanded()) {
            return;
        }
        target->setExpandedState(false);
        updateStretch();
        Q_EMIT panelCollapsed(index);
    }

    void CategoryAccordion::collapseAll()
    {
        for (int i = 0; i < m_panels.size(); ++i) {
            collapse(i);
        }
    }

} // namespace venor
