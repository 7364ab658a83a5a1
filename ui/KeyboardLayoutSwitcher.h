#pragma once

#include <QObject>

class QWidget;

namespace venor
{

    // Boxes meant for Latin input (user names, passwords, numbers): entering one switches the
    // keyboard to US English, leaving it switches back to Persian, through Platform.
    class KeyboardLayoutSwitcher : public QObject
    {
        Q_OBJECT

    public:
        explicit KeyboardLayoutSwitcher(QObject* parent = nullptr);

        void watch(QWidget* latinBox);

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

} // namespace venor
