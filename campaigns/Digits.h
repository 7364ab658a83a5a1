#pragma once

#include "DigitFolding.h"

#include <QString>

namespace venor {

// The text with Persian and Arabic-Indic digits replaced by 0-9: the operator may type either on
// a Persian keyboard.
inline QString latinDigits(QString text)
{
    return foldDigits(std::move(text));
}

} // namespace venor
