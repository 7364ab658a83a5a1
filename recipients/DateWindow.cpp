#include "DateWindow.h"

#include "Error.h"
#include "Jalali.h"

namespace venor {

JalaliToday JalaliToday::fromText(const QString& normalForm)
{
    JalaliToday t;
    t.text = normalForm;
    t.yyyy = normalForm.mid(0, 4);
    t.mm = normalForm.mid(5, 2);
    t.dd = normalForm.mid(8, 2);
    return t;
}

JalaliToday JalaliToday::current()
{
    return fromText(todayJalali());
}

namespace window {

int unitDays(int unitIndex)
{
    switch (unitIndex) {
    case 1: return 7;
    case 2: return 30;
    default: return 1;
    }
}

int instalmentUnitDays(int unitIndex)
{
    switch (unitIndex) {
    case 1: return 1;
    case 2: return 7;
    case 3: return 30;
    default: return 0;
    }
}

int count(const QString& text)
{
    if (text.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) {
        throw notAWholeNumber(text);
    }
    return n;
}

int zarib(int unitDays, int count)
{
    if (count < 0 || (unitDays > 0 && count > kMaxWindowDays / unitDays)) {
        throw Error(QStringLiteral(".تعداد %1 برای این بازه قابل قبول نیست؛ بازه حداکثر %2 روز (صد سال) می تواند باشد")
                        .arg(count)
                        .arg(kMaxWindowDays));
    }
    return unitDays * count;
}

QString baseDate(const JalaliToday& today, int zarib)
{
    int y = today.yyyy.toInt() - zarib / 365;
    int m = today.mm.toInt() - (zarib % 365) / 30;
    if (m == 0) {
        m = 1;
    }
    if (m < 0) {
        y -= 1;
        m += 12;
    }
    int d = today.dd.toInt() - (zarib % 365) % 30;
    if (d == 0) {
        d = 1;
    }
    if (d < 0) {
        d += 29;
        m -= 1;
        if (m == 0) {
            m = 1;
        }
        if (m < 0) {
            y -= 1;
            m += 12;
        }
    }
    const QString text = y >= 1000 ? AddZeroToDate(QStringLiteral("%1/%2/%3").arg(y).arg(m).arg(d)) : QString();
    if (text.isEmpty()) {
        throw Error(QStringLiteral(".تاریخ شروع بازه (%1 روز پیش از امروز) پیش از سال 1000 است و قابل قبول نیست").arg(zarib));
    }
    return text;
}

} // namespace window
} // namespace venor
