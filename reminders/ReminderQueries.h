#pragma once

#include "RecipientQuery.h"
#include "Reminder.h"

#include <QDate>

namespace venor::reminder
{

    // The Jalali day (yyyy/mm/dd) that is daysAhead real days after today.
    QString targetDay(const QDate& today, int daysAhead);

    // The list of a reminder for today: the rows whose event falls exactly on targetDay(), with the
    // columns of the ready-to-send lists (NTH, MOB, ParamText, BlockSts). A birthday is matched on its
    // month and day; one on Esfand 30 is matched on Esfand 29 in a year without Esfand 30.
    RecipientQuery listQuery(const SqlDialect& d, const Reminder& r, const QDate& today);

} // namespace venor::reminder
