/*
 * Supplies the SQL Server functions that feature statements call, as SQLite scalar functions
 * registered on a connection. They cover Jalali conversion, Jalali day difference, getdate, len
 * and money text. Each returns NULL or the server's error message where the server would, so a
 * statement gives the same outcome on both. registerSqliteFunctions takes the raw sqlite3 handle
 * out of Qt's driver and registers them all. interruptSqlite aborts a statement running on such a
 * connection.
 */
#include "SqliteFunctions.h"

#include "Clock.h"
#include "Error.h"
#include "Jalali.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>
#include <tuple>

namespace venor
{

    namespace
    {

        void resultText(sqlite3_context* ctx, const QString& text)
        {
            const QByteArray utf8 = text.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is freed
            // when the function returns.
            sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        }

        QString argText(sqlite3_value* value)
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            // The length comes from the byte count, not a terminator; a NULL value gives a null
            // QString.
            return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
        }

        void miladiToShamsi(sqlite3_context* ctx, int, sqlite3_value** argv)
        {
            if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
                sqlite3_result_null(ctx);
                return;
            }
            const QDate date = parseGregorianText(argText(argv[0]));
            if (!date.isValid()) {
                // Text that is not a date fails the whole statement with the server's message
                // instead of giving NULL.
                sqlite3_result_error(
                    ctx, "Conversion failed when converting date and/or time from character string.", -1);
                return;
            }
            resultText(ctx, AddZeroToDate(MiladiToShamsi(date)));
        }

        // yyyy/mm/dd read straight from the stored bytes: the common case of every stored date.
        bool normalForm(sqlite3_value* value, int& y, int& m, int& d)
        {
            // Only TEXT of exactly 10 bytes qualifies, so "1402/1/5" or an integer goes to the
            // slower path.
            if (sqlite3_value_type(value) != SQLITE_TEXT || sqlite3_value_bytes(value) != 10) {
                return false;
            }
            const auto* t = sqlite3_value_text(value);
            auto digit = [t](int i) { return t[i] >= '0' && t[i] <= '9'; };
            if (!(digit(0) && digit(1) && digit(2) && digit(3) && t[4] == '/' && digit(5) && digit(6) && t[7] == '/'
                  && digit(8) && digit(9))) {
                return false;
            }
            y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
            m = (t[5] - '0') * 10 + (t[6] - '0');
            d = (t[8] - '0') * 10 + (t[9] - '0');
            // Esfand 30 only in a leap year, as the server's function reads it.
            return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= jalali::monthLength(y, m);
        }

        void dayDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
        {
            int ay, am, ad, by, bm, bd;
            // This is the fast path, taken when both arguments are in normal form. The result is
            // the second date minus the first, so a later second date gives a positive count.
            if (normalForm(argv[0], ay, am, ad) && normalForm(argv[1], by, bm, bd)) {
                sqlite3_result_int64(ctx, jalali::julianDay(by, bm, bd) - jalali::julianDay(ay, am, ad));
                return;
            }
            // NULL is checked only after the fast path fails, since normalForm already rejects
            // NULL.
            if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
                sqlite3_result_null(ctx);
                return;
            }
            int days = 0;
            // Any other shape is left to jalaliDayDiff. What it cannot read gives NULL, not an
            // error, unlike Fn_Miladi2shamsi.
            if (!jalaliDayDiff(argText(argv[0]), argText(argv[1]), days)) {
                sqlite3_result_null(ctx);
                return;
            }
            sqlite3_result_int(ctx, days);
        }

        void getdate(sqlite3_context* ctx, int, sqlite3_value**)
        {
            // The time comes from Clock::now, with milliseconds, in the text shape of the server's
            // datetime.
            resultText(ctx, Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        }

        void len(sqlite3_context* ctx, int, sqlite3_value** argv)
        {
            if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
                sqlite3_result_null(ctx);
                return;
            }
            QString text = argText(argv[0]);
            qsizetype end = text.size();
            // Only trailing blanks are dropped, as the server's LEN does: "ab  " gives 2, "  ab"
            // gives 4.
            while (end > 0 && text.at(end - 1) == u' ') {
                --end;
            }
            sqlite3_result_int64(ctx, end);
        }

        // This is money's largest value: the largest 64-bit integer in ten-thousandths.
        constexpr double kMoneyLimit = 922337203685477.5807;

        void money(sqlite3_context* ctx, int, sqlite3_value** argv)
        {
            const int type = sqlite3_value_type(argv[0]);
            if (type == SQLITE_NULL) {
                sqlite3_result_null(ctx);
                return;
            }
            double amount = 0;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                amount = sqlite3_value_double(argv[0]);
            } else {
                // The server reads plain decimals only: no exponent, no "nan" or "inf".
                const QString text = argText(argv[0]).trimmed();
                bool ok = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
                amount = ok ? text.toDouble(&ok) : 0.0;
                if (!ok) {
                    sqlite3_result_error(
                        ctx, "Cannot convert a char value to money. The char value has incorrect syntax.", -1);
                    return;
                }
            }
            // money holds about ±922 trillion; beyond it (or nan from a float) the server refuses.
            if (!(std::fabs(amount) <= kMoneyLimit)) {
                sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type money.", -1);
                return;
            }
            resultText(ctx, moneyText(amount));
        }

        int registerOne(sqlite3* handle,
                        const char* name,
                        int args,
                        void (*fn)(sqlite3_context*, int, sqlite3_value**),
                        bool deterministic)
        {
            // SQLITE_DETERMINISTIC lets SQLite treat calls with the same arguments as giving the
            // same result.
            const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
            return sqlite3_create_function_v2(handle, name, args, flags, nullptr, fn, nullptr, nullptr, nullptr);
        }

    } // namespace

    void prepareSqliteLibrary()
    {
        // The function-local static makes this run once per process. sqlite3_config takes effect
        // only before the library is initialised, so this must run before any connection opens;
        // MEMSTATUS 0 turns off memory statistics.
        static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        Q_UNUSED(configured);
    }

    QDate parseGregorianText(const QString& input)
    {
        const QString text = input.trimmed();
        if (text.isEmpty()) {
            return {};
        }
        // ISO forms are tried first, including a T time and milliseconds.
        const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (iso.isValid()) {
            return iso.date();
        }
        // Gateways report dates in several shapes: ISO with a blank before the time, slashes, or the
        // US month/day/year of Windows servers, with or without a time and an AM/PM marker.
        const QString datePart = text.section(u' ', 0, 0).section(u'T', 0, 0);
        // The date part is cut at the first blank or T. Formats are tried in order, so "3/4/2024"
        // reads month first, as March 4.
        static const char* const formats[] = {
            "yyyy-MM-dd", "yyyy/MM/dd", "yyyy/M/d", "yyyy-M-d", "M/d/yyyy", "MM/dd/yyyy"};
        for (const char* format : formats) {
            const QDate date = QDate::fromString(datePart, QLatin1String(format));
            if (date.isValid()) {
                return date;
            }
        }
        return {};
    }

    QString moneyText(double amount)
    {
        // SQL Server's money keeps four decimals and style 1 shows two, rounded half away from zero.
        const qint64 cents = std::llround(amount * 100.0);
        // llround rounds half away from zero: 12.125 becomes 1213 cents and "12.13", and -12.125
        // becomes "-12.13".
        const bool negative = cents < 0;
        // The sign is kept apart so that the digit grouping works on the magnitude.
        const quint64 abs = static_cast<quint64>(negative ? -cents : cents);
        QString whole = QString::number(abs / 100);
        // A comma goes in every three digits from the right: 1234567 gives "1,234,567".
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) {
            whole.insert(i, u',');
        }
        // The cents are padded to two digits: 5 cents gives "05".
        const QString fraction = QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
        return (negative ? QStringLiteral("-") : QString()) + whole + u'.' + fraction;
    }

    void registerSqliteFunctions(QSqlDatabase& db)
    {
        const QVariant handle = db.driver()->handle();
        // Only a handle of type sqlite3* is accepted; any other driver is refused.
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
            throw Error(QStringLiteral("The database connection is not an SQLite connection."));
        }
        // The QVariant holds the pointer itself, and data() points at it.
        auto* sqlite = *static_cast<sqlite3* const*>(handle.data());
        if (!sqlite) {
            throw Error(QStringLiteral("The SQLite connection is not open."));
        }
        // This calls the overload that takes the raw handle; on failure SQLite's last error text
        // goes into the message.
        if (registerSqliteFunctions(static_cast<void*>(sqlite)) != SQLITE_OK) {
            throw Error(QStringLiteral("Cannot register the SQLite functions: %1")
                            .arg(QString::fromUtf8(sqlite3_errmsg(sqlite))));
        }
    }

    void interruptSqlite(const QSqlDatabase& db)
    {
        const QSqlDriver* driver = db.driver();
        const QVariant handle = driver ? driver->handle() : QVariant();
        // On a connection that is not SQLite or not open, this does nothing instead of throwing.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            if (auto* sqlite = *static_cast<sqlite3* const*>(handle.data())) {
                sqlite3_interrupt(sqlite);
            }
        }
    }

    int registerSqliteFunctions(void* sqliteHandle)
    {
        auto* sqlite = static_cast<sqlite3*>(sqliteHandle);
        // The loop stops at the first function SQLite refuses and returns its code; the functions
        // registered before it stay registered.
        for (const auto& [name, args, fn, deterministic] : {std::tuple{"Fn_Miladi2shamsi", 1, &miladiToShamsi, true},
                                                            std::tuple{"Fn_Daydiff", 2, &dayDiff, true},
                                                            std::tuple{"getdate", 0, &getdate, true},
                                                            std::tuple{"len", 1, &len, true},
                                                            std::tuple{"money_text", 1, &money, true}}) {
            const int rc = registerOne(sqlite, name, args, fn, deterministic);
            if (rc != SQLITE_OK) {
                return rc;
            }
        }
        return SQLITE_OK;
    }

} // namespace venor
