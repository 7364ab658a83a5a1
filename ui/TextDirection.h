#pragma once

class QLineEdit;
class QPlainTextEdit;

namespace venor {

// Persian text boxes: right-aligned, right-to-left paragraphs whatever their first character, so a
// line that starts with a placeholder such as {NTH2} or a number still reads as Persian.
void setPersianText(QPlainTextEdit* edit);
void setPersianText(QLineEdit* edit);

} // namespace venor
