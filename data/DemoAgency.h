#pragma once

#include <QDate>
#include <QtGlobal>
#include <functional>

namespace venor
{

    class Database;

    struct DemoAgencyOptions
    {
        // Parties of all three groups together; at least 50 are generated.
        int parties = 3000;
        quint32 seed = 1;
        // The day the data is built around; invalid means Clock::today().
        QDate today;
        // Told the parties written so far and the total, every tenth of the holders and at the end.
        std::function<void(int written, int total)> progress;
    };

    // What generateDemoAgency wrote, row counts per table.
    struct DemoAgencySummary
    {
        int companies = 0; // P_TTHESAB CG 1
        int holders = 0; // P_TTHESAB CG 2
        int marketers = 0; // P_TTHESAB CG 3
        int lines = 0; // P_TBIMEH
        int policies = 0; // SUDUR
        qint64 instalments = 0; // P_AQSAT
        int blackList = 0; // T_SMS_BlackList
        int texts = 0; // P_SMS_TEXT
        int others = 0; // P_Others_sms
        int companyRows = 0; // COMPANY
        // Four weeks of traffic up to today.
        int sent = 0; // t_sms_sendbox, the secretary's replies included
        int received = 0; // T_sms_Inbox
        int replies = 0; // T_Auto_Response_Dt
        int polls = 0; // T_Sms_Vote (with four options each)

        qint64 parties() const
        {
            return companies + holders + marketers;
        }
        qint64 totalRows() const
        {
            return parties() + lines + policies + instalments + blackList + texts + others + companyRows + sent
                   + received + replies;
        }
    };

    // Fills an empty database (tables made by schema::createSqlite) with a believable insurance agency:
    // insurance companies, policy holders and marketers with Persian names, regions, genders and
    // sub-groups; insurance lines including life lines (COMPANY.CGB_OMR); policies and instalments
    // with dates around `today`; a few black-listed numbers, stored texts and other-recipient groups.
    // It also writes the awkward rows that the selections have to cope with: mobiles of 9, 10, 11 and
    // 12 characters and NULL, birth dates that are not 10 characters long or NULL, NULL policy fields,
    // blank due dates, birthdays today, tomorrow, in a week and at the ends of the Jalali year.
    // Four weeks of traffic end on `today`: sent messages with their delivery statuses, received
    // ones, the secretary's five rules with their replies and a running poll with its answers.
    //
    // The same options give the same rows on every platform (the generator has its own random
    // numbers). Everything is written in one transaction. The COMPANY row leaves the five SMS columns
    // NULL so that the program writes its defaults at first start.
    // Throws venor::Error when the database already holds parties or a statement fails.
    DemoAgencySummary generateDemoAgency(Database& db, const DemoAgencyOptions& options = {});

} // namespace venor
