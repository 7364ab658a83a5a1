#pragma once

class QAbstractItemView;
class QLineEdit;
class QPlainTextEdit;
class QString;

namespace venor
{

    // Persian text boxes: right-aligned, right-to-left paragraphs whatever their first character, so a
    // line that starts with a placeholder such as {NTH2} or a number still reads as Persian.
    void setPersianText(QPlainTextEdit* edit);
    void setPersianText(QLineEdit* edit);

    // A phone number as a right-to-left grid shows it: digits first, a black-listed number's mask
    // ("09214997***") after them, never before, and "+98…" with its plus first. Other texts are
    // returned as they are. Display only:
    // the stored value and what is sent do not change.
    QString numberForDisplay(const QString& text);
    // The view's cells show numbers (digits, "+" and the mask's "*") by numberForDisplay; the model's
    // values, sorting and exports stay as they are.
    void showNumbersLeftToRight(QAbstractItemView* view);

} // namespace venor
