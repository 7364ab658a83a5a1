#pragma once

#include <QList>
#include <QWidget>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace venor
{

    // One collapsible selection panel: a header button with the caption and the panel's controls.
    class CategoryPanel : public QWidget
    {
        Q_OBJECT

    public:
        CategoryPanel(const QString& caption, QWidget* parent = nullptr);

        QString caption() const;
        bool isExpanded() const
        {
            return m_expanded;
        }
        // The layout the panel's controls go into.
        QVBoxLayout* contentLayout() const
        {
            return m_contentLayout;
        }
        QToolButton* header() const
        {
            return m_header;
        }
        // Scrolls the panel's controls so that one of them (and what it holds) is in view; with a
        // heading (a criterion's radio button above its controls), the heading is never scrolled past:
        // it stays in view and the control shows as far as the panel's height lets it.
        void ensureVisible(QWidget* control, QWidget* heading = nullptr);

    Q_SIGNALS:
        void headerClicked();

    private:
        friend class CategoryAccordion;
        void setExpandedState(bool expanded);

        QToolButton* m_header;
        QScrollArea* m_scroll;
        QWidget* m_content;
        QVBoxLayout* m_contentLayout;
        bool m_expanded = false;
    };

    // The column of selection panels: at most one is expanded. Expanding a panel collapses the
    // others first; expanding the panel that is already expanded does nothing. Clicking the header of
    // the expanded panel collapses it.
    class CategoryAccordion : public QWidget
    {
        Q_OBJECT

    public:
        explicit CategoryAccordion(QWidget* parent = nullptr);

        CategoryPanel* addPanel(const QString& objectName, const QString& caption);
        QList<CategoryPanel*> panels() const
        {
            return m_panels;
        }
        CategoryPanel* panel(int index) const
        {
            return m_panels.value(index);
        }
        // -1 when none is expanded.
        int expandedIndex() const;

        void expand(int index);
        void collapse(int index);
        void collapseAll();

    Q_SIGNALS:
        // After the others were collapsed.
        void panelExpanded(int index);
        void panelCollapsed(int index);

    private:
        void updateStretch();

        QList<CategoryPanel*> m_panels;
        QVBoxLayout* m_layout;
    };

} // namespace venor
