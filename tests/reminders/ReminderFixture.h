/*
 * Supplies the shared data for the reminder tests. jalaliDay turns a Jalali date into a QDate, so
 * each test's "today" is written in the same calendar as the stored dates. fillAgency inserts
 * parties, policies, instalments, a black list and other recipients into an already open Database.
 * reminderOf builds an unsaved Reminder with the defaults most tests need. Tests fill the agency
 * once, then build reminders with reminderOf and store or preview them against days made by
 * jalaliDay.
 */
#pragma once

#include "Database.h"
#include "Jalali.h"
#include "ReminderStore.h"

#include <QDate>

namespace venor::test
{

    inline QDate jalaliDay(int y, int m, int d)
    {
        return jalali::toGregorian(y, m, d);
    }

    // A small agency: parties with birthdays around the year's end and Farvardin 1, policies ending
    // across the year's end, instalments, other recipients, a black-listed and an invalid number.
    inline void fillAgency(Database& db)
    {
        // Every party is in group 2 with a TT birth date. Party 5's number reappears in the black
        // list below, party 6's number has only 10 digits, party 7's number is written in Persian
        // digits, and party 8 has no birth date, so it never matches a birthday window.
        db.exec(QStringLiteral("INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT) VALUES "
                               "(2, 1, 'نوروز', '09120000001', '1360/01/01'),"
                               "(2, 2, 'دوم فروردین', '09120000002', '1361/01/02'),"
                               "(2, 3, 'اسفند ۲۹', '09120000003', '1362/12/29'),"
                               "(2, 4, 'اسفند ۳۰', '09120000004', '1363/12/30'),"
                               "(2, 5, 'سیاه', '09120000005', '1360/01/01'),"
                               "(2, 6, 'کوتاه', '0912000006', '1360/01/01'),"
                               "(2, 7, 'ارقام فارسی', '۰۹۱۲۰۰۰۰۰۰۷', '1360/01/01'),"
                               "(2, 8, 'بی تاریخ', '09120000008', NULL)"));
        // Party 5 still reaches a birthday list, so a run must see this row and skip the number.
        db.exec(QStringLiteral(
            "INSERT INTO T_SMS_BlackList (MOB, NTH, InsDate, Sts) VALUES ('09120000005', 'سیاه', '1402/01/01', 1)"));
        // Each QURTULUSH is one year after TA_SUDUR. A 30-day window from 1402/12/25 lands on
        // 1403/01/26 and picks policy 1 only.
        db.exec(QStringLiteral("INSERT INTO SUDUR (ID, CTH, CB, SH_B, NB, TA_SUDUR, QURTULUSH) VALUES "
                               "(1, 1, '10', 'B-1', 'بدنه', '1402/01/26', '1403/01/26'),"
                               "(2, 2, '20', 'B-2', 'ثالث', '1402/01/25', '1403/01/25'),"
                               "(3, 3, '10', 'B-3', 'بدنه', '1402/01/27', '1403/01/27')"));
        // Due days 1403/01/17, 18, 19 and 18. From 1403/01/15 with 3 days ahead, kind 0 returns
        // parties 1 and 4; kind 1 drops party 4, whose NOE_AQSAT differs.
        db.exec(QStringLiteral(
            "INSERT INTO P_AQSAT (SUDUR_ID, CG, CTH, TA_QEST, NOE_AQSAT, VAZ, MAB_QEST, MAN_QEST) VALUES "
            "(1, 2, 1, '1403/01/18', 'قسط در', 'جاری', 1000000, 500000),"
            "(2, 2, 2, '1403/01/17', 'قسط در', 'جاری', 1000000, 500000),"
            "(3, 2, 3, '1403/01/19', 'قسط در', 'جاری', 1000000, 500000),"
            "(3, 2, 4, '1403/01/18', 'قسط پر', 'جاری', 1000000, 500000)"));
        // On 1403/01/01 only the first row is expected: the Domain row shares the birthday but is
        // excluded, and the third row's birthday is a day later.
        db.exec(QStringLiteral("INSERT INTO P_Others_sms (NTH, MOB, TT, Group_Name) VALUES "
                               "('همکار', '09350000001', '1365/01/01', 'همکاران'),"
                               "('دامنه', '09350000002', '1365/01/01', 'Domain'),"
                               "('دوست', '09350000003', '1365/01/02', 'دوستان')"));
    }

    // Defaults to a parametric text with the {NTH2} placeholder and a 09:00 send time, which lies
    // outside the default quiet hours of 21:00 to 08:00. The id stays unset until the reminder is
    // saved.
    inline Reminder
    reminderOf(ReminderCriterion c, int days, const QString& text = QStringLiteral("سلام {NTH2}"), int structure = 2)
    {
        Reminder r;
        r.name = QStringLiteral("یادآوری");
        r.criterion = c;
        r.daysAhead = days;
        r.text = text;
        r.structure = structure;
        r.sendTime = QTime(9, 0);
        return r;
    }

} // namespace venor::test
