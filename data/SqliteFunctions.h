#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace venor
{

    // Turns SQLite's memory statistics off before the process opens its first connection. They take
    // one process-wide lock on every allocation, so two connections working at once (a list counted
    // beside the grid's first rows, the reminders' worker beside the window) spent most of their time
    // waiting on each other. Once SQLite has started this changes nothing.
    void prepareSqliteLibrary();

    // Registers on an open SQLite connection the server functions of the office database and the
    // SQL Server built-ins that the statements use:
    //   Fn_Miladi2shamsi(d)  Jalali text yyyy/mm/dd of getdate() or of a Gregorian date text
    //   Fn_Daydiff(a, b)     days from Jalali a to Jalali b; NULL when either is not a date
    //   getdate()            the clock's current date and time (the fixed "today" when set)
    //   len(x)               characters without trailing blanks, as SQL Server counts them
    //   money_text(x)        x with comma thousands separators and two decimals (1,200,000.00)
    // Throws venor::Error when the connection is not SQLite or the registration fails.
    void registerSqliteFunctions(QSqlDatabase& db);
    // The same on a raw SQLite handle (the loadable extension for the sqlite3 shell uses it).
    // Returns an SQLite result code.
    int registerSqliteFunctions(void* sqliteHandle);

    // Makes the statement running on an SQLite connection fail with "interrupted"; safe from any thread.
    void interruptSqlite(const QSqlDatabase& db);

    // The pieces behind those functions, for the tests and for the client side.
    QDate parseGregorianText(const QString& text);
    QString moneyText(double amount);

} // namespace venor
