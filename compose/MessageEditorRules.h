#pragma once

#include <QString>

namespace venor::editor {

// Characters of a message text as the gateways count them: UTF-16 code units, so a line break
// (CR LF) counts two.
inline int characterCount(const QString& text)
{
    return static_cast<int>(text.size());
}

// Message parts of a text of n characters: 0 for none, 1 up to 70, then 63 characters a part,
// whatever the script.
inline int partCount(int n)
{
    if (n <= 0) {
        return 0;
    }
    if (n <= 70) {
        return 1;
    }
    return (n - 1) / 63 + 1;
}

// The structure choice after the text changed: fixed (1) while the single-number criterion of the
// occasions panel is in use, otherwise back to unspecified (0).
inline int structureAfterTextChange(bool occasionsPanelExpanded, bool singleNumberChecked)
{
    return occasionsPanelExpanded && singleNumberChecked ? 1 : 0;
}

// The structure of a text taken from the library: parametric (2) when it holds a closing brace.
inline int structureOfStoredText(const QString& text)
{
    return text.contains(u'}') ? 2 : 1;
}

// The refusal of the library button in single-number mode.
inline QString storedTextRefusal()
{
    return QStringLiteral("برای ارسال پیام تکی، استفاده از این امکان مجاز نمی باشد.");
}

} // namespace venor::editor
