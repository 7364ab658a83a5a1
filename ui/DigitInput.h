#pragma once

class QLineEdit;

namespace venor
{

    // Makes a date or number box turn Persian and Arabic-Indic digits into 0-9 as they are typed or
    // pasted, so the operator sees and the program reads the digits meant.
    void foldDigitsWhileTyping(QLineEdit* edit);

} // namespace venor
