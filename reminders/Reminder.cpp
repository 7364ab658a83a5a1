/*
 * Validates a reminder before it is stored and gives each criterion its caption. check() tests the
 * fields in a fixed order and returns only the first problem it finds, as a message for the user,
 * or an empty string when the reminder may be stored. The length limits come from the reminder's
 * own constants and from the sent-message log, so a stored text always fits the log.
 */
#include "Reminder.h"

#include "Error.h"
#include "SentLog.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace venor
{

    namespace reminder
    {

        QString criterionCaption(ReminderCriterion criterion)
        {
            // The switch names all four criteria; a value outside them, such as one cast from a
            // stored number, gets an empty caption.
            switch (criterion) {
            case ReminderCriterion::Birthday:
                return QStringLiteral("تولد اشخاص");
            case ReminderCriterion::PolicyExpiry:
                return QStringLiteral("سررسید بیمه نامه");
            case ReminderCriterion::Instalments:
                return QStringLiteral("سررسید اقساط");
            case ReminderCriterion::OtherGroupBirthday:
                return QStringLiteral("تولد سایر گیرندگان");
            }
            return {};
        }

        QString check(const Reminder& r)
        {
            if (r.name.trimmed().isEmpty()) {
                return QStringLiteral(".نام یادآوری را وارد کنید");
            }
            if (r.name.size() > kNameLength) {
                return QStringLiteral(".نام یادآوری حداکثر %1 حرف است").arg(kNameLength);
            }
            // The criterion is compared as an int, so a value cast from stored data outside 1 to 4
            // is refused here and not passed on.
            const int c = int(r.criterion);
            if (c < 1 || c > 4) {
                return QStringLiteral(".نوع رویداد را انتخاب کنید");
            }
            // Both ends are allowed: 0 means the event falls today and 365 is the furthest day.
            if (r.daysAhead < 0 || r.daysAhead > kMaxDaysAhead) {
                return QStringLiteral(".تعداد روز مانده به رویداد باید بین 0 و %1 باشد").arg(kMaxDaysAhead);
            }
            if (r.structure != 1 && r.structure != 2) {
                return QStringLiteral(".ساختار پیام (ثابت یا پارامتریک) را انتخاب کنید");
            }
            if (r.text.trimmed().isEmpty()) {
                return QStringLiteral(".متن پیام را وارد کنید");
            }
            // The message gives both numbers; a 450-character text reports 450 against the limit
            // of 400.
            if (r.text.size() > SentLog::kTextLength) {
                // The sent-message log keeps 400 characters of a text.
                return QStringLiteral(".متن پیام %1 حرف است؛ حداکثر %2 حرف مجاز است")
                    .arg(r.text.size())
                    .arg(SentLog::kTextLength);
            }
            if (!r.sendTime.isValid()) {
                return QStringLiteral(".ساعت ارسال معتبر نیست");
            }
            // These ranges are checked whatever the criterion, so a reminder that does not use
            // instalments passes only because its fields keep their default 0.
            if (r.instalmentKind < 0 || r.instalmentKind > 3 || r.instalmentState < 0 || r.instalmentState > 4) {
                return QStringLiteral(".نوع یا وضعیت قسط معتبر نیست");
            }
            // An empty string means every check passed.
            return {};
        }

    } // namespace reminder

} // namespace venor
