#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace venor::dateBox
{

    // The note for a typed text that is no date, with the form a date takes.
    QString notADateMessage(const QString& typed);

    // What a date box does when the focus leaves it: its text becomes the normal form yyyy/mm/dd
    // (Persian digits count as digits). A text that is not a date stays in the box for the operator to
    // mend, and a warning box says why and which form a date takes. True when the box is empty or
    // holds a date in normal form.
    bool normalise(QLineEdit* box, QWidget* parent);

} // namespace venor::dateBox
