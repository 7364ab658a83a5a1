#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace venor
{

    // Screen readers and GUI automation find a control by its accessible name. A button's name is
    // its caption (or its tooltip when it shows only a picture); a box, a choice list or a grid takes
    // the label beside it, its placeholder, its tooltip or the title of its group, as a person would
    // name it. Object names stay as they are: they are the program's, not the operator's.

    // The name a person would read for this control; empty when nothing around it says one.
    QString accessibleNameFor(const QWidget* control);

    // Gives every control that has no accessible name the one accessibleNameFor finds, when it is
    // first shown. Installed once on the application.
    class AccessibleNamer : public QObject
    {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

} // namespace venor
