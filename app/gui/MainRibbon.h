#pragma once

#include <QWidget>

class QIcon;
class QTabWidget;
class QToolButton;

namespace venor
{

    // The ribbon of the main window: its caption and five tabs of picture buttons, each with the
    // caption of its group under its picture, as part of the button. Which buttons exist is the
    // window's business.
    class MainRibbon : public QWidget
    {
        Q_OBJECT

    public:
        enum class Tab
        {
            Send,
            Messages,
            Features,
            Settings,
            Reports
        };

        explicit MainRibbon(QWidget* parent = nullptr);

        QTabWidget* tabs() const
        {
            return m_tabs;
        }
        QToolButton* addButton(Tab tab, const QString& objectName, const QString& groupCaption, const QIcon& icon);
        // A group whose content is a whole control (the settings editor).
        void addGroup(Tab tab, QWidget* group);

        static QString tabCaption(Tab tab);

    private:
        QWidget* page(Tab tab) const;

        QTabWidget* m_tabs;
    };

} // namespace venor
