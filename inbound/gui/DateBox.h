#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace venor::dateBox {

// What a date box does when the focus leaves it: its text becomes the normal form yyyy/mm/dd
// (Persian digits count as digits; a text that is not a date becomes empty). A part that is not
// a number is told in a warning box and the text stays for the operator to mend.
void normalise(QLineEdit* box, QWidget* parent);

} // namespace venor::dateBox
