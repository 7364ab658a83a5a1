#pragma once

#include <QString>

namespace venor::editor
{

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

    // Whether a text holds a placeholder such as {NTH2}: a closing brace is what tells.
    inline bool holdsPlaceholders(const QString& text)
    {
        return text.contains(u'}');
    }

    // The structure choice after the text changed from before to after: fixed (1) while the
    // single-number criterion of the occasions panel is in use; otherwise the choice made stays while
    // the edit leaves the text with placeholders or without them as it was (mending a word of a
    // parametric text keeps it parametric), and goes back to unspecified (0) when the edit adds the
    // first placeholder or removes the last one, so the operator chooses again.
    inline int structureAfterTextChange(int current,
                                        const QString& before,
                                        const QString& after,
                                        bool occasionsPanelExpanded,
                                        bool singleNumberChecked)
    {
        if (occasionsPanelExpanded && singleNumberChecked) {
            return 1;
        }
        return holdsPlaceholders(before) == holdsPlaceholders(after) ? current : 0;
    }

    // The note that tells why an edit set the structure back to unspecified.
    inline QString structureResetNote(bool placeholdersNow)
    {
        return placeholdersNow ? QStringLiteral(
                   "متن اکنون جای خالی {…} دارد؛ ساختار متن پیام به «نامشخص» برگشت: «پیام پارامتریک» را انتخاب کنید.")
                               : QStringLiteral("متن دیگر جای خالی {…} ندارد؛ ساختار متن پیام به «نامشخص» برگشت: «پیام "
                                                "ثابت» را انتخاب کنید.");
    }

    // The structure of a text taken from the library: parametric (2) when it holds a closing brace.
    inline int structureOfStoredText(const QString& text)
    {
        return holdsPlaceholders(text) ? 2 : 1;
    }

    // The refusal of the library button in single-number mode.
    inline QString storedTextRefusal()
    {
        return QStringLiteral("برای ارسال پیام تکی، استفاده از این امکان مجاز نمی باشد.");
    }

} // namespace venor::editor
