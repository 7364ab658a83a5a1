#pragma once

#include "SqlStatement.h"

#include <QList>
#include <QString>
#include <optional>

namespace venor
{

    class SqlDialect;

    // The sent history: the rows of t_sms_sendbox filtered by delivery status, by the age of the
    // send date in days and by a range of send dates. The same filter narrows the delivery-status
    // update.
    namespace sent
    {

        // An item of the status filter and the STS word it selects (empty: every status).
        struct StatusItem
        {
            QString caption;
            QString word;
        };
        // The seven items, "همه پیامها" last.
        const QList<StatusItem>& statusItems();
        // The Persian caption of a status word; the word itself when it is not one of the six.
        QString statusCaption(const QString& word);

        // An item of the period filter and its day limit (none: every date).
        struct PeriodItem
        {
            QString caption;
            std::optional<int> days;
        };
        // "امروز" 0, "هفته اخیر" 7, "ماه اخیر" 30, "سه ماه اخیر" 90, "سال اخیر" 365, "همه پیامها" none.
        const QList<PeriodItem>& periodItems();

        struct Filter
        {
            QString status; // STS word; empty: every status
            std::optional<int> dayLimit; // keeps rows whose send date is at most this many days old
            bool byDates = false; // "ارسال طی تاریخ": the two dates below, where not empty
            QString from; // Jalali yyyy/mm/dd
            QString to;
        };

        // The displayed list, ordered by id.
        SqlStatement search(const SqlDialect& d, const Filter& filter);
        // The rows the status update asks about: not sent through AtlasSoft ("PrivateSimCard"), not
        // final ("SentToMobile"), narrowed like the search.
        SqlStatement updateSelection(const SqlDialect& d, const Filter& filter);

        QString doneMessage(); // ".عملیات به روز رسانی با موفقیت به اتمام رسید"
        QString exportTitle(); // "Venor_SendSmsList"

    } // namespace sent
} // namespace venor
