/*
 * Fills an empty database with a reproducible demo insurance agency: lines of insurance, the
 * agency row, insurers, marketers, policy holders with policies and instalments, a black list,
 * message texts, other contact lists and four weeks of sent and received messages.
 * generateDemoAgency checks that P_TTHESAB is empty, relaxes SQLite durability through FastWrites
 * and runs one Generator inside a single transaction. Generator draws every value from one
 * splitmix64 Random seeded from the options, in a fixed order of calls, so the same seed and day
 * give the same rows. The message history draws from a second Random, so it leaves the parties as
 * they are. The first holders are given fixed rows (birthdays around today, short and long
 * numbers, null fields) so the date windows and number checks meet known cases; the rest are
 * random, with a small share of malformed values.
 */
#include "DemoAgency.h"

#include "Clock.h"
#include "Database.h"
#include "Error.h"
#include "Jalali.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace venor
{

    namespace
    {

        // splitmix64: a few lines, the same numbers on every compiler and library (the standard
        // distributions are not specified bit for bit, so they cannot give a reproducible agency).
        class Random
        {
        public:
            // The state is derived from the seed by one multiply and one add, and nothing else
            // feeds it, so the same seed always gives the same sequence.
            explicit Random(quint64 seed)
                : m_state(seed * 0x9E3779B97F4A7C15ULL + 0x5DEECE66DULL)
            {
            }

            quint64 next()
            {
                // Each call advances the state by a fixed step and returns a mix of it through
                // three xor-shift and multiply rounds; the state itself never goes through the
                // mix, so an output depends only on the seed and the number of calls made.
                quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
                return z ^ (z >> 31);
            }
            // 0 <= result < n
            int below(int n)
            {
                // An n of 0 or 1 returns 0 without a draw, so a pick from a one-item list leaves
                // the sequence where it was. Otherwise the top 53 bits of a draw are taken modulo
                // n; for n = 12 the result is 0 to 11.
                return n <= 1 ? 0 : static_cast<int>((next() >> 11) % static_cast<quint64>(n));
            }
            // lo <= result <= hi
            int between(int lo, int hi)
            {
                // between(1, 12) is 1 + below(12), so 1 to 12 inclusive; a hi below lo gives below
                // of zero or less, which returns lo.
                return lo + below(hi - lo + 1);
            }
            bool percent(int p)
            {
                // percent(3) is true when a draw in 0..99 falls below 3, three times in a hundred;
                // percent(0) is never true and percent(100) is always true.
                return below(100) < p;
            }
            bool permille(int p)
            {
                // The same, in thousandths: permille(5) is true five times in a thousand.
                return below(1000) < p;
            }
            const QString& pick(const QStringList& list)
            {
                // The list must hold at least one item: below(0) gives index 0.
                return list.at(below(static_cast<int>(list.size())));
            }

        private:
            quint64 m_state;
        };

        // Keeps the order of the literals, so pick() indexes and the draws that select them follow
        // that order.
        QStringList words(std::initializer_list<const char*> utf8)
        {
            QStringList list;
            for (const char* word : utf8) {
                list.append(QString::fromUtf8(word));
            }
            return list;
        }

        // Every non-ASCII text written to the database goes through this UTF-8 conversion.
        QString u(const char* utf8)
        {
            return QString::fromUtf8(utf8);
        }

        // Empty text, stored as '' and not as NULL (a null QString binds as NULL).
        QVariant emptyText()
        {
            return QString::fromUtf8("");
        }

        // Zero-padded year/month/day: (1402, 3, 5) gives 1402/03/05, ten characters. The loose and
        // two-digit birth dates below are written in other shapes.
        QString jalaliText(int year, int month, int day)
        {
            return QStringLiteral("%1/%2/%3")
                .arg(year, 4, 10, QLatin1Char('0'))
                .arg(month, 2, 10, QLatin1Char('0'))
                .arg(day, 2, 10, QLatin1Char('0'));
        }

        QString jalaliText(const JalaliDate& date)
        {
            return jalaliText(date.year, date.month, date.day);
        }

        // The same day and month a number of years later; 30 Esfand becomes 29 Esfand in a common year.
        JalaliDate addYears(JalaliDate date, int years)
        {
            // The day is clamped to the month's length in the new year; any other day is kept as
            // it is, so a day 15 stays 15.
            date.year += years;
            date.day = std::min(date.day, jalali::monthLength(date.year, date.month));
            return date;
        }

        // Jalali dates of days counted from today, converted once: a million instalments use a few
        // hundred distinct days.
        class DayTable
        {
        public:
            // One slot per day, from kBefore days before today to kAfter days after, each
            // converted to Jalali on first use.
            explicit DayTable(const QDate& today)
                : m_today(today)
                , m_days(static_cast<size_t>(kAfter + kBefore + 1))
            {
            }

            const JalaliDate& date(int offset)
            {
                // Offsets outside the table are clamped to its ends. Offset 3 maps to index
                // kBefore + 3, which converts today + 3 days.
                const int index = std::clamp(offset, -kBefore, kAfter) + kBefore;
                JalaliDate& slot = m_days[static_cast<size_t>(index)];
                // A slot whose year is zero is taken as not yet converted; the first call converts
                // it and every later call returns the stored date.
                if (slot.year == 0) {
                    slot = jalali::fromGregorian(m_today.addDays(index - kBefore));
                }
                return slot;
            }
            QString text(int offset)
            {
                return jalaliText(date(offset));
            }

        private:
            // About twenty years back and twenty-five ahead: a fifteen-year policy is issued at
            // most 15 × 365 + 30 days back, which stays inside the table.
            static constexpr int kBefore = 20 * 366;
            static constexpr int kAfter = 25 * 366;
            QDate m_today;
            std::vector<JalaliDate> m_days;
        };

        // One prepared INSERT reused for every row; values are bound by position.
        class Insert
        {
        public:
            // Prepared once on the connection; a statement the database rejects throws here,
            // before any row is written.
            Insert(Database& db, const QString& sql)
                : m_query(db.db())
            {
                if (!m_query.prepare(sql)) {
                    throw Error(Database::errorText(m_query.lastError()));
                }
            }

            void run(std::initializer_list<QVariant> values)
            {
                // Binds the values to placeholders 0, 1, 2 … in list order, so each run must give
                // one value per placeholder, in the column order of the statement. A failed exec
                // throws Error with the database's text and ends the whole generation.
                int position = 0;
                for (const QVariant& value : values) {
                    m_query.bindValue(position++, value);
                }
                if (!m_query.exec()) {
                    throw Error(Database::errorText(m_query.lastError()));
                }
            }

        private:
            QSqlQuery m_query;
        };

        // A default QVariant, used for every field that is to be NULL.
        const QVariant kNull;

        struct Line
        {
            // Line code, written as CB and, as text, as CB_STR and SUDUR.CB.
            int cb;
            const char* name;
            // Line group; kLifeGroup marks the life lines.
            int cgb;
            // insertPolicy takes these years off the end date to get the issue date.
            int years; // length of cover
        };

        // Group 4 is life insurance (COMPANY.CGB_OMR).
        constexpr int kLifeGroup = 4;
        // Twelve lines. Indexes 0 to 8 are groups 1 to 3 with one-year cover, and indexes 9 to 11
        // are the life group; randomLine and fixedPolicies pick by index, so reordering the table
        // changes which lines they get.
        const Line kLines[] = {
            {1, "بدنه اتومبیل", 1, 1},
            {2, "شخص ثالث", 1, 1},
            {3, "حوادث راننده", 1, 1},
            {4, "آتش سوزی", 2, 1},
            {5, "باربری", 2, 1},
            {6, "مهندسی", 2, 1},
            {7, "مسئولیت مدنی", 3, 1},
            {8, "درمان تکمیلی", 3, 1},
            {9, "حوادث انفرادی", 3, 1},
            {10, "عمر و سرمایه گذاری", kLifeGroup, 15},
            {11, "عمر زمانی", kLifeGroup, 1},
            {12, "عمر مانده بدهکار", kLifeGroup, 5},
        };
        constexpr int kLineCount = static_cast<int>(std::size(kLines));

        // Insurers are written as parties of group 1 with CTH 1 to 8 in this order; the insurer
        // numbers on policies are drawn from the same 1 to 8.
        const char* const kCompanies[] = {
            "بیمه ایران",
            "بیمه آسیا",
            "بیمه البرز",
            "بیمه دانا",
            "بیمه پارسیان",
            "بیمه ملت",
            "بیمه سامان",
            "بیمه کوثر",
        };
        constexpr int kCompanyCount = static_cast<int>(std::size(kCompanies));

        // Each field is a QVariant, so a party can carry NULL, an empty text or a malformed text
        // in any column. insertParty writes them in the column order of the P_TTHESAB insert.
        struct Person
        {
            QVariant name;
            QVariant mobile;
            QVariant birth;
            QVariant gender;
            QVariant subGroup;
            QVariant region;
            QVariant address;
            QVariant title;
        };

        // Writes the agency table by table through run(). All draws come from m_random in call
        // order, so adding, removing or reordering a draw changes every row after it for the same
        // seed.
        class Generator
        {
        public:
            // The party count is raised to at least 50. Today comes from the options when it is
            // valid and from Clock::today() otherwise; m_days is built from m_today, which is
            // declared, and so initialised, before it.
            Generator(Database& db, const DemoAgencyOptions& options)
                : m_db(db)
                , m_random(options.seed)
                , m_seed(options.seed)
                , m_today(options.today.isValid() ? options.today : Clock::today())
                , m_days(m_today)
                , m_parties(std::max(options.parties, 50))
                , m_progress(options.progress)
                , m_female(words({"مریم", "زهرا",   "فاطمه", "سارا",   "نرگس",  "لیلا", "الهام",
                                  "مینا", "شیرین",  "پریسا", "نازنین", "سمیرا", "مهسا", "فرزانه",
                                  "زینب", "معصومه", "اعظم",  "طاهره",  "رویا",  "هانیه"}))
                , m_male(words({"علی",  "محمد",  "حسین", "رضا",  "مهدی",  "حمید",  "سعید", "مجید",  "احمد", "جواد",
                                "امیر", "مصطفی", "حسن",  "کاظم", "بهروز", "فرهاد", "داود", "مسعود", "یوسف", "ابراهیم"}))
                , m_families(
                      words({"محمدی", "حسینی", "احمدی",  "رضایی",  "کریمی",    "موسوی",  "جعفری",   "صادقی",   "رحیمی",
                             "هاشمی", "قاسمی", "نوری",   "کاظمی",  "عباسی",    "اکبری",  "طاهری",   "زمانی",   "شریفی",
                             "باقری", "نجفی",  "یزدانی", "تهرانی", "اصفهانی",  "شیرازی", "فراهانی", "میرزایی", "سلطانی",
                             "افشار", "کیانی", "خسروی",  "بهرامی", "پورمحمدی", "رستمی",  "ملکی"}))
                , m_regions(words({"تهران - ونک",
                                   "تهران - نارمک",
                                   "تهران - شهرری",
                                   "تهران - تجریش",
                                   "تهران - پونک",
                                   "کرج",
                                   "اصفهان",
                                   "شیراز",
                                   "مشهد",
                                   "تبریز",
                                   "قم",
                                   "رشت",
                                   "ساری",
                                   "کرمان",
                                   "یزد",
                                   "اهواز"}))
                , m_subGroups(words({"مشتریان ویژه",
                                     "فرهنگیان",
                                     "کارمندان دولت",
                                     "بازنشستگان",
                                     "پزشکان",
                                     "رانندگان",
                                     "کسبه",
                                     "شرکت ها"}))
                , m_streets(words({"آزادی",
                                   "انقلاب",
                                   "ولیعصر",
                                   "شریعتی",
                                   "امام خمینی",
                                   "بهار",
                                   "گلستان",
                                   "فردوسی",
                                   "حافظ",
                                   "سعدی",
                                   "لاله",
                                   "نیایش"}))
                , m_mobilePrefixes(
                      words({"0912", "0935", "0919", "0936", "0938", "0911", "0917", "0901", "0991", "0921"}))
            {
                // Today's Jalali date, for the fixed policies that end on this year's last day or
                // on a day next year.
                m_todayJalali = jalali::fromGregorian(m_today);
            }

            DemoAgencySummary run()
            {
                // Marketers are one party in a hundred, at least five, and holders are the parties
                // left after insurers and marketers: 1000 parties give 10 marketers and 982
                // holders, and 50 give 5 and 37.
                m_marketers = std::max(5, m_parties / 100);
                m_holders = m_parties - kCompanyCount - m_marketers;

                // The three inserts that run once per party, policy and instalment are prepared
                // once here and reused.
                m_partyInsert.emplace(
                    m_db,
                    QStringLiteral(
                        "INSERT INTO P_TTHESAB (CG, CTH, NTH, MOB, TT, Jensiat, Secondry_grp, Location, ADR, TITLE)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                m_policyInsert.emplace(
                    m_db,
                    QStringLiteral(
                        "INSERT INTO SUDUR (ID, CTH, Pursant_Codu, INS_COM_CD, CB, SH_B, NB, TA_SUDUR, QURTULUSH)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                m_instalmentInsert.emplace(
                    m_db,
                    QStringLiteral(
                        "INSERT INTO P_AQSAT (SUDUR_ID, CG, CTH, TA_QEST, NOE_AQSAT, VAZ, MAB_QEST, MAN_QEST)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));

                // The order matters. writePayables draws policy ids from those writeHolders wrote,
                // writeBlackList reads holders 3 and 4 back and uses the numbers writeHolders set
                // aside, and writeHistory reads both holders and the black list back.
                writeLines();
                writeCompanyRow();
                writeCompanies();
                writeMarketers();
                writeHolders();
                writePayables();
                writeBlackList();
                writeTexts();
                writeOthers();
                // The history gets the seed itself and builds its own Random from it.
                writeHistory(options_seed());
                return m_summary;
            }

        private:
            // --- parties ---------------------------------------------------------------------------

            QString mobile11()
            {
                // One draw per statement: the order in which operands are evaluated is not fixed.
                const QString prefix = m_random.pick(m_mobilePrefixes);
                // A four-character prefix and a seven-digit subscriber number, zero-padded, so the
                // result always has 11 characters: subscriber 42 gives 0000042.
                const int subscriber = m_random.below(10000000);
                return prefix % QStringLiteral("%1").arg(subscriber, 7, 10, QLatin1Char('0'));
            }

            QVariant mobile()
            {
                // Of 1000 rolls: 2% NULL, 1% each of 9, 10 and 12 characters, and 95% the whole
                // 11-character number. The NULL case returns before mobile11, so it makes fewer
                // draws than the others.
                const int roll = m_random.below(1000);
                if (roll < 20) {
                    return kNull;
                }
                const QString number = mobile11();
                if (roll < 30) {
                    return number.mid(2); // 9 characters: neither zero nor the 9
                }
                if (roll < 40) {
                    return number.mid(1); // 10 characters: 912...
                }
                if (roll < 50) {
                    return QString(QStringLiteral("98") % number.mid(1)); // 12 characters: 98912...
                }
                return number;
            }

            QString birthDate(int year, int month, int day)
            {
                return jalaliText(year, month, day);
            }

            QVariant birthDate()
            {
                // Of 1000 rolls: 2% NULL, 0.5% loose and unpadded, 0.3% with a two-digit year,
                // 0.2% empty, 0.2% a single space and 96.8% padded. Year, month and day are drawn
                // in every case but NULL, even in those that do not show them.
                const int roll = m_random.below(1000);
                if (roll < 20) {
                    return kNull;
                }
                const int year = m_random.between(1320, 1385);
                const int month = m_random.between(1, 12);
                // The day is drawn within that month of that year, so no padded birth date names a
                // day the month lacks.
                const int day = m_random.between(1, jalali::monthLength(year, month));
                if (roll < 25) {
                    return QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(day); // loose, 8 to 10 characters
                }
                if (roll < 28) {
                    // Year 1365, month 3, day 7 gives 65/3/7: two year digits, with month and day
                    // unpadded.
                    return QStringLiteral("%1/%2/%3").arg(year % 100, 2, 10, QLatin1Char('0')).arg(month).arg(day);
                }
                if (roll < 30) {
                    return emptyText(); // typed and erased
                }
                if (roll < 32) {
                    return QStringLiteral(" ");
                }
                return birthDate(year, month, day);
            }

            Person person(bool female)
            {
                Person p;
                // Fields are drawn in a fixed order: first name, family name, mobile, birth,
                // gender (2% NULL), subgroup (10% NULL), then a region and an address built from
                // it.
                const QString first = m_random.pick(female ? m_female : m_male);
                const QString family = m_random.pick(m_families);
                p.name = QString(first % QLatin1Char(' ') % family);
                p.mobile = mobile();
                p.birth = birthDate();
                p.gender = m_random.percent(2) ? kNull : QVariant(female ? u("زن") : u("مرد"));
                p.subGroup = m_random.percent(10) ? kNull : QVariant(m_random.pick(m_subGroups));
                // 5% of people get neither region nor address; both keep Person's NULL default.
                if (!m_random.percent(5)) {
                    const QString region = m_random.pick(m_regions);
                    const QString street = m_random.pick(m_streets);
                    const int number = m_random.between(1, 250);
                    p.region = region;
                    p.address = QString(region % u("، خیابان ") % street % u("، پلاک ") % QString::number(number));
                }
                p.title = female ? u("خانم") : u("آقای");
                return p;
            }

            void insertParty(int cg, int cth, const Person& p)
            {
                // CG names the party group, as the writers below use it: 1 insurers, 2 policy
                // holders, 3 marketers. CTH counts from 1 within each group.
                m_partyInsert->run(
                    {cg, cth, p.name, p.mobile, p.birth, p.gender, p.subGroup, p.region, p.address, p.title});
            }

            // Month and day of a day counted from today, as a birth date in some year.
            QString birthdayIn(int offset, int year = 1360)
            {
                // Year 1360 by default. The day is cut to the month's length in that year, so a
                // day 30 of month 12 becomes 29 when that year's month 12 has 29 days.
                const JalaliDate& d = m_days.date(offset);
                return birthDate(year, d.month, std::min(d.day, jalali::monthLength(year, d.month)));
            }

            int leapYearBefore(int year) const
            {
                // Returns year itself when it is a leap year, and otherwise the nearest leap year
                // below it.
                while (!jalali::isLeapYear(year)) {
                    --year;
                }
                return year;
            }

            QString monthDay(int offset)
            {
                const JalaliDate& d = m_days.date(offset);
                // Zero-padded MM/DD, the tail that holders 14 and 15 put after a malformed year.
                return QStringLiteral("%1/%2")
                    .arg(d.month, 2, 10, QLatin1Char('0'))
                    .arg(d.day, 2, 10, QLatin1Char('0'));
            }

            // The first policy holders are the rows every selection must meet, at any scale.
            void applyFixedHolder(int cth, Person& p)
            {
                // good gives a whole 11-character mobile with the given birth date. Cases 9 to 12
                // instead set a NULL, 9-, 10- or 12-character mobile, each with a birthday
                // tomorrow.
                const auto good = [&](const QVariant& birth) {
                    p.mobile = mobile11();
                    p.birth = birth;
                };
                // These values overwrite what person() drew for the holder. mobile11 still draws
                // here, so these holders use more draws than a random holder.
                switch (cth) {
                case 1:
                    good(birthdayIn(0));
                    break; // birthday today
                case 2:
                    good(birthdayIn(1));
                    break; // tomorrow
                case 3:
                    good(birthdayIn(7));
                    break; // in a week
                case 4:
                    good(birthdayIn(3));
                    break;
                case 5:
                    good(birthDate(1358, 12, 29));
                    break; // last day of a common year
                case 6:
                    good(birthDate(leapYearBefore(1379), 12, 30));
                    break; // last day of a leap year
                case 7:
                    good(birthDate(1366, 1, 1));
                    break; // first day of the year
                case 8:
                    good(birthdayIn(-1));
                    break; // yesterday
                case 9:
                    p.mobile = kNull;
                    p.birth = birthdayIn(1);
                    break;
                case 10:
                    p.mobile = mobile11().mid(2);
                    p.birth = birthdayIn(1);
                    break; // 9 characters
                case 11:
                    p.mobile = mobile11().mid(1);
                    p.birth = birthdayIn(1);
                    break; // 10 characters
                case 12:
                    p.mobile = QString(QStringLiteral("98") % mobile11().mid(1));
                    p.birth = birthdayIn(1);
                    break; // 12
                case 13:
                    good(kNull);
                    break;
                case 14:
                    good(QString(QStringLiteral("65/") % monthDay(1)));
                    break; // 8 characters
                case 15:
                    good(QString(QStringLiteral("01365/") % monthDay(1)));
                    break; // 11 characters
                case 16:
                    good(emptyText());
                    break;
                case 17:
                    good(QStringLiteral(" "));
                    break;
                default:
                    break;
                }
                // Odd holders are female and even ones male, with the matching title, whatever
                // person() drew.
                if (cth <= 17) {
                    const bool female = cth % 2 == 1;
                    p.gender = female ? u("زن") : u("مرد");
                    p.title = female ? u("خانم") : u("آقای");
                }
            }

            void writeCompanies()
            {
                // Insurers take no person() draws: only the street and the mobiles are random, and
                // the last insurer has no mobile at all.
                for (int cth = 1; cth <= kCompanyCount; ++cth) {
                    Person p;
                    p.name = u(kCompanies[cth - 1]);
                    p.mobile = cth == kCompanyCount ? kNull : QVariant(mobile11());
                    p.subGroup = u("شرکت های بیمه");
                    p.region = u("تهران - ونک");
                    p.address = QString(u("تهران، خیابان ") % m_random.pick(m_streets) % u("، ساختمان مرکزی"));
                    p.title = u("شرکت");
                    insertParty(1, cth, p);
                }
                m_summary.companies = kCompanyCount;
            }

            void writeMarketers()
            {
                for (int cth = 1; cth <= m_marketers; ++cth) {
                    // 40% of marketers are female. Marketer 1 always has a whole number and a
                    // birthday tomorrow.
                    Person p = person(m_random.percent(40));
                    if (cth == 1) {
                        p.mobile = mobile11();
                        p.birth = birthdayIn(1);
                        p.gender = u("زن");
                        p.title = u("خانم");
                    }
                    insertParty(3, cth, p);
                }
                m_summary.marketers = m_marketers;
            }

            // --- policies and instalments ------------------------------------------------------------

            struct Policy
            {
                // Written to SUDUR.ID and to the instalments' SUDUR_ID.
                int id = 0;
                // Null for the policies writePayables builds, which read only the id.
                const Line* line = nullptr;
            };

            const Line& randomLine()
            {
                if (m_random.percent(20)) {
                    // 20% life: indexes 9 to 11. Otherwise one of indexes 0 to 8.
                    return kLines[m_random.between(9, 11)];
                }
                return kLines[m_random.below(9)];
            }

            // end: the last day of cover; the policy was issued line.years earlier.
            Policy insertPolicy(int holder, const Line& line, const JalaliDate& end, int flags = 0)
            {
                // Ids count up from 1, one per policy, so writePayables can draw any id in
                // 1..m_policyId.
                Policy policy{++m_policyId, &line};
                const JalaliDate issue = addYears(end, -line.years);
                const int insurer = m_random.between(1, kCompanyCount);
                // 3% of policies have no marketer; the others name a marketer CTH from 1 to
                // m_marketers.
                const QVariant marketer = m_random.percent(3) ? kNull : QVariant(m_random.between(1, m_marketers));
                const QString number = QStringLiteral("%1/%2/%3")
                                           .arg(issue.year)
                                           .arg(insurer * 100 + line.cb)
                                           .arg(policy.id, 6, 10, QLatin1Char('0'));
                QVariant sh_b = number;
                QVariant nb = u(line.name);
                QVariant ending = jalaliText(end);
                // At most one field is spoiled per policy, tested in this order: number NULL, line
                // name NULL, end NULL, end a single space. A roll below 10, 20, 30 or 35 of 1000
                // takes the same branch as its flag, so 3.5% of policies without flags are
                // spoiled.
                const int roll = m_random.below(1000);
                if ((flags & NullNumber) || roll < 10) {
                    sh_b = kNull;
                } else if ((flags & NullLineName) || roll < 20) {
                    nb = kNull;
                } else if ((flags & NullEnd) || roll < 30) {
                    ending = kNull;
                } else if ((flags & BlankEnd) || roll < 35) {
                    ending = QStringLiteral(" ");
                }
                // The line code goes in as text, and the issue date always in the padded form.
                m_policyInsert->run({policy.id,
                                     holder,
                                     marketer,
                                     insurer,
                                     QString::number(line.cb),
                                     sh_b,
                                     nb,
                                     jalaliText(issue),
                                     ending});
                ++m_summary.policies;
                return policy;
            }

            // Bit flags that fixedPolicies passes to force one spoiled field on a policy.
            enum PolicyFlags
            {
                NullNumber = 1,
                NullLineName = 2,
                NullEnd = 4,
                BlankEnd = 8
            };

            Policy randomPolicy(int holder)
            {
                const Line& line = randomLine();
                // Issued in the last years of its cover, so the end dates spread over the year ahead
                // and, for a few, just behind today.
                const int issuedDaysAgo = m_random.between(-20, line.years * 365 + 30);
                const JalaliDate issue = m_days.date(-issuedDaysAgo);
                return insertPolicy(holder, line, addYears(issue, line.years));
            }

            void insertInstalment(const QVariant& policyId,
                                  int cg,
                                  int cth,
                                  const QVariant& due,
                                  const QString& kind,
                                  const QString& state,
                                  const QVariant& amountValue,
                                  const QVariant& remaining)
            {
                // Each instalment written also counts toward the summary.
                m_instalmentInsert->run({policyId, cg, cth, due, kind, state, amountValue, remaining});
                ++m_summary.instalments;
            }

            QString stateFor(int dueOffset)
            {
                // Due in the past: 55% settled, 35% overdue, 10% void. Due today or later: 80%
                // current, 12% settled, 8% void. Offset 0 counts as not past.
                const int roll = m_random.below(100);
                if (dueOffset < 0) {
                    return roll < 55 ? m_settled : roll < 90 ? m_overdue : m_void;
                }
                return roll < 80 ? m_current : roll < 92 ? m_settled : m_void;
            }

            void randomInstalment(int cg, int cth, const Policy* policy, const QString& kind)
            {
                // Due from 150 days back to 200 days ahead. The state is drawn from this offset
                // before the due text may be spoiled.
                const int dueOffset = m_random.between(-150, 200);
                const QString state = stateFor(dueOffset);
                QVariant due = m_days.text(dueOffset);
                // 1% of due dates become a single space and 0.5% NULL; the state keeps what the
                // offset gave.
                const int roll = m_random.below(1000);
                if (roll < 10) {
                    due = QStringLiteral(" ");
                } else if (roll < 15) {
                    due = kNull;
                }
                // The amount runs from 100,000 to 50,000,000 in steps of 100,000.
                const qint64 whole = qint64(m_random.between(1, 500)) * 100000;
                QVariant mab = whole;
                QVariant man = whole;
                // 3% add half a unit to both amount and remaining. Of the rest, 30% owe only some
                // tenths: 3,000,000 leaves 300,000 times 1 to 9. percent(30) is drawn only when
                // percent(3) fails.
                if (m_random.percent(3)) {
                    mab = double(whole) + 0.5;
                    man = mab;
                } else if (m_random.percent(30)) {
                    man = whole / 10 * m_random.between(1, 9);
                }
                // Settled and void instalments owe nothing, whatever was drawn above.
                if (state == m_settled || state == m_void) {
                    man = 0;
                }
                // Without a policy, and for 1% of the others, the policy id is NULL.
                const QVariant policyId = (policy == nullptr || m_random.percent(1)) ? kNull : QVariant(policy->id);
                insertInstalment(policyId, cg, cth, due, kind, state, mab, man);
            }

            QString kindFor(const Policy& policy)
            {
                // Life policies get 85% life instalments, otherwise receivable; other policies 92%
                // receivable, otherwise payable.
                if (policy.line->cgb == kLifeGroup) {
                    return m_random.percent(85) ? m_lifeKind : m_receivable;
                }
                return m_random.percent(92) ? m_receivable : m_payable;
            }

            // Policies of the first holders, so that every date window finds someone.
            void fixedPolicies(int cth, std::vector<Policy>& policies)
            {
                // kLines[1] is a one-year line of group 1, kLines[10] a one-year life line,
                // kLines[3] a one-year line of group 2, and kLines[9] the fifteen-year life line.
                const Line& car = kLines[1];
                const Line& termLife = kLines[10];
                const int lastDay = jalali::monthLength(m_todayJalali.year, 12);
                // Holder 1's policy ends in 3 days, 2's in 10, 3's on the last day of this Jalali
                // year, 4's on the third day of next year. Holders 6 to 8 end in 5 days with one
                // field forced empty, 9 to 12 in 2 days (12 with a blank end), 13 ended yesterday,
                // and 14's life policy ends today. Holders above 14 get no fixed policy.
                switch (cth) {
                case 1:
                    policies.push_back(insertPolicy(cth, car, m_days.date(3)));
                    break;
                case 2:
                    policies.push_back(insertPolicy(cth, termLife, m_days.date(10)));
                    break;
                case 3:
                    policies.push_back(insertPolicy(cth, car, {m_todayJalali.year, 12, lastDay}));
                    break;
                case 4:
                    policies.push_back(insertPolicy(cth, kLines[3], {m_todayJalali.year + 1, 1, 3}));
                    break;
                case 5:
                    policies.push_back(insertPolicy(cth, car, addYears(m_todayJalali, 1)));
                    break; // issued today
                case 6:
                    policies.push_back(insertPolicy(cth, car, m_days.date(5), NullNumber));
                    break;
                case 7:
                    policies.push_back(insertPolicy(cth, car, m_days.date(5), NullLineName));
                    break;
                case 8:
                    policies.push_back(insertPolicy(cth, car, m_days.date(5), NullEnd));
                    break;
                case 9:
                case 10:
                case 11:
                    policies.push_back(insertPolicy(cth, car, m_days.date(2)));
                    break;
                case 12:
                    policies.push_back(insertPolicy(cth, car, m_days.date(2), BlankEnd));
                    break;
                case 13:
                    policies.push_back(insertPolicy(cth, car, m_days.date(-1)));
                    break; // ended yesterday
                case 14:
                    policies.push_back(insertPolicy(cth, kLines[9], m_days.date(0)));
                    break; // life, ends today
                default:
                    break;
                }
            }

            // Holder 1 owes or is owed one instalment of every kind in every state, due around today.
            void fixedInstalments(int cth, const Policy& policy)
            {
                // Only holder 1 gets these. Its front policy is the fixed one from case 1, since
                // fixedPolicies runs before the random policies are added.
                if (cth != 1) {
                    return;
                }
                const QStringList kinds{m_receivable, m_payable, m_lifeKind};
                const QStringList states{m_overdue, m_current, m_settled, m_void};
                // Offsets run from -5 to 6 over the twelve kind and state pairs. Overdue is pushed
                // to yesterday or earlier, current to today or later, and the rest keep the
                // offset. The first kind gets overdue -5, current 0, settled -3, void -2; the
                // third gets overdue -1, current 4, settled 5, void 6.
                int offset = -5;
                for (const QString& kind : kinds) {
                    for (const QString& state : states) {
                        const bool open = state == m_overdue || state == m_current;
                        const int due = state == m_overdue   ? std::min(offset, -1)
                                        : state == m_current ? std::max(offset, 0)
                                                             : offset;
                        // Each is 2,500,000; open ones owe all of it, while settled and void ones
                        // owe 0.
                        insertInstalment(policy.id,
                                         2,
                                         cth,
                                         m_days.text(due),
                                         kind,
                                         state,
                                         QVariant(qint64(2500000)),
                                         open ? QVariant(qint64(2500000)) : QVariant(0));
                        ++offset;
                    }
                }
                // Then a fractional amount due today and a whole 1,200,000 due tomorrow, both
                // current.
                insertInstalment(policy.id, 2, cth, m_days.text(0), m_receivable, m_current, 1500.5, 1500.5);
                insertInstalment(policy.id,
                                 2,
                                 cth,
                                 m_days.text(1),
                                 m_receivable,
                                 m_current,
                                 QVariant(qint64(1200000)),
                                 QVariant(qint64(1200000)));
            }

            void writeHolders()
            {
                std::vector<Policy> policies;
                // Progress is reported about ten times, and the count includes the insurers and
                // marketers already written: with 1000 parties and 982 holders, holder 98 reports
                // 116 of 1000.
                const int step = std::max(1, m_holders / 10);
                for (int cth = 1; cth <= m_holders; ++cth) {
                    if (m_progress && cth % step == 0) {
                        m_progress(m_parties - m_holders + cth, m_parties);
                    }
                    // Each holder first gets random fields, then the fixed ones if it is among the
                    // first 17.
                    Person p = person(m_random.percent(50));
                    applyFixedHolder(cth, p);
                    insertParty(2, cth, p);
                    // Holders 7, 307, 607 … are set aside for the black list when their number is
                    // whole; holder 7 always is, since its fixed number has 11 characters.
                    if (cth % 300 == 7 && p.mobile.toString().size() == 11) {
                        m_blackListed.push_back({p.mobile, p.name});
                    }

                    policies.clear();
                    fixedPolicies(cth, policies);
                    const int roll = m_random.below(100);
                    // 10% get no random policy, 50% one, 28% two and 12% three, after any fixed
                    // one.
                    const int count = roll < 10 ? 0 : roll < 60 ? 1 : roll < 88 ? 2 : 3;
                    for (int i = 0; i < count; ++i) {
                        policies.push_back(randomPolicy(cth));
                    }
                    // A holder with no policy gets no instalment at all.
                    if (policies.empty()) {
                        continue;
                    }
                    fixedInstalments(cth, policies.front());
                    // Three to eight random instalments, each on one of this holder's policies
                    // drawn at random. The vector is not changed inside the loop, so the reference
                    // stays valid.
                    const int instalments = m_random.between(3, 8);
                    for (int i = 0; i < instalments; ++i) {
                        const Policy& policy =
                            policies[static_cast<size_t>(m_random.below(static_cast<int>(policies.size())))];
                        randomInstalment(2, cth, &policy, kindFor(policy));
                    }
                }
                m_summary.holders = m_holders;
            }

            // What the agency pays on: commissions of marketers and premiums due to the companies.
            void writePayables()
            {
                // Two payables per marketer in group 3 and three per insurer in group 1, each
                // naming a random policy id from 1 to the last one written.
                for (int cth = 1; cth <= m_marketers; ++cth) {
                    for (int i = 0; i < 2; ++i) {
                        const Policy policy{m_random.between(1, m_policyId), nullptr};
                        randomInstalment(3, cth, &policy, m_payable);
                    }
                }
                for (int cth = 1; cth <= kCompanyCount; ++cth) {
                    for (int i = 0; i < 3; ++i) {
                        const Policy policy{m_random.between(1, m_policyId), nullptr};
                        randomInstalment(1, cth, &policy, m_payable);
                    }
                }
            }

            // --- the rest ------------------------------------------------------------------------------

            void writeLines()
            {
                // Each line code is written twice: as a number in CB and as text in CB_STR.
                Insert insert(m_db, QStringLiteral("INSERT INTO P_TBIMEH (CB, CB_STR, NB, CGB) VALUES (?, ?, ?, ?)"));
                for (const Line& line : kLines) {
                    insert.run({line.cb, QString::number(line.cb), u(line.name), line.cgb});
                }
                m_summary.lines = kLineCount;
            }

            void writeCompanyRow()
            {
                Insert insert(m_db, QStringLiteral("INSERT INTO COMPANY (NAME, CGB_OMR) VALUES (?, ?)"));
                // CGB_OMR carries the same group number as the life lines in kLines.
                insert.run({u("نمایندگی بیمه ونور"), kLifeGroup});
                m_summary.companyRows = 1;
            }

            void writeBlackList()
            {
                Insert insert(
                    m_db, QStringLiteral("INSERT INTO T_SMS_BlackList (MOB, NTH, InsDate, Sts) VALUES (?, ?, ?, ?)"));
                // Holder 4 has a birthday in three days and holder 3 in a week: both are blocked, the
                // second by a row whose state is not 1.
                QSqlQuery fixed = m_db.exec(
                    QStringLiteral("SELECT CTH, MOB, NTH FROM P_TTHESAB WHERE CG = 2 AND CTH IN (3, 4) ORDER BY CTH"));
                while (fixed.next()) {
                    // Holder 3 is written with Sts 0 and holder 4 with Sts 1; the insert dates
                    // fall 1 to 400 days back.
                    const int sts = fixed.value(0).toInt() == 3 ? 0 : 1;
                    insert.run({fixed.value(1), fixed.value(2), m_days.text(-m_random.between(1, 400)), sts});
                    ++m_summary.blackList;
                }
                // Then the numbers writeHolders set aside, all with Sts 1.
                for (const auto& [mobileNumber, name] : m_blackListed) {
                    insert.run({mobileNumber, name, m_days.text(-m_random.between(1, 400)), 1});
                    ++m_summary.blackList;
                }
                // A number nobody in the agency has.
                insert.run({QStringLiteral("09120000000"), u("ناشناس"), m_days.text(-30), 1});
                ++m_summary.blackList;
            }

            void writeTexts()
            {
                Insert insert(m_db,
                              QStringLiteral("INSERT INTO P_SMS_TEXT (TextID, TextDsc, TextType) VALUES (?, ?, ?)"));
                // Seven texts, given TextID 1 to 7 in this order; the words in braces are stored
                // as written.
                const std::pair<const char*, const char*> texts[] = {
                    {"{NTH2} عزیز، زادروزتان ({TT}) را صمیمانه تبریک می گوییم. نمایندگی بیمه ونور", "تبریک"},
                    {"فرا رسیدن نوروز را به شما و خانواده محترمتان تبریک می گوییم.", "مناسبت"},
                    {"{NTH2} گرامی، اعتبار بیمه نامه {NB} به شماره {SH_B} در تاریخ {INS_END_DT} به پایان می رسد.",
                     "اطلاع رسانی"},
                    {"{NTH2} گرامی، قسط بیمه نامه {SH_B} به مبلغ {QEST_AMT} ریال در تاریخ {QEST_DT} سررسید می شود."
                     " مانده: {QEST_REM}",
                     "هشدار"},
                    {"میزان رضایت خود از خدمات نمایندگی را با عدد 1 تا 5 ارسال کنید.", "نظرسنجی"},
                    {"پاسخ صحیح سوال مسابقه را تا پایان هفته ارسال نمایید.", "مسابقه"},
                    {"نشانی جدید نمایندگی: تهران، خیابان ولیعصر، پلاک 120", "متفرقه"},
                };
                int id = 0;
                for (const auto& [text, type] : texts) {
                    insert.run({++id, u(text), u(type)});
                }
                // id ends at the last TextID given, which is 7.
                m_summary.texts = id;
            }

            void writeOthers()
            {
                Insert insert(
                    m_db, QStringLiteral("INSERT INTO P_Others_sms (NTH, MOB, TT, Group_Name) VALUES (?, ?, ?, ?)"));
                const QString colleagues = u("همکاران");
                const QString fair = u("مشتریان نمایشگاه");
                // Six colleagues, female for even i, each with a whole number and a padded birth
                // date whose day stays at or below 29, so the day exists in every month.
                for (int i = 0; i < 6; ++i) {
                    // person() is called for the name only; its other fields are drawn and
                    // dropped.
                    const Person p = person(i % 2 == 0);
                    const int year = m_random.between(1340, 1380);
                    const int month = m_random.between(1, 12);
                    const int day = m_random.between(1, 29);
                    insert.run({p.name, mobile11(), birthDate(year, month, day), colleagues});
                }
                for (int i = 0; i < 6; ++i) {
                    const Person p = person(i % 2 == 1);
                    QVariant mob = mobile11();
                    // For the fair list, the first row has a NULL birth, the second an empty one
                    // and the rest the loose 1370/1/1; the third row's number has 10 characters.
                    QVariant birth = i == 0 ? kNull : i == 1 ? emptyText() : QVariant(u("1370/1/1"));
                    if (i == 2) {
                        mob = mobile11().mid(1); // no length condition on these lists
                    }
                    insert.run({p.name, mob, birth, fair});
                }
                // The last number range, kept until it is deleted; never listed as a group.
                for (int i = 0; i < 3; ++i) {
                    // Three rows of group Domain with numbers ending 0 to 2 and the birth left as
                    // a null QString.
                    insert.run(
                        {u("ناشناس"), QStringLiteral("0912000100%1").arg(i), QString(), QStringLiteral("Domain")});
                }
                // 6 + 6 + 3 rows.
                m_summary.others = 15;
            }

            quint32 options_seed() const
            {
                // Kept apart from m_random, so writeHistory can derive its own generator from the
                // seed alone.
                return m_seed;
            }

            // --- four weeks of traffic -------------------------------------------------------------
            //
            // What the office sent and received over the 28 days that end today, so the reports, the sent
            // and received lists, the secretary and the poll show something on the first start. Its own
            // random numbers: the parties above stay the same rows with or without it. Only final
            // delivery statuses ("SentToMobile", "FailedToMobile"), so no follow-up asks the gateway about
            // them; gateway ids (RESPONSE_ID, Msg_ID) far above the simulator's, so a message pulled later
            // never meets one of these.

            static constexpr int kHistoryDays = 28;

            qint64 insertedId(QSqlQuery& query, const char* table)
            {
                // The driver's last insert id when it gives one; otherwise the largest ID in the
                // table, which is the row just written as long as nothing else writes in the
                // meantime. 0 when the table is empty.
                const QVariant id = query.lastInsertId();
                if (id.isValid()) {
                    return id.toLongLong();
                }
                QSqlQuery max = m_db.exec(QStringLiteral("SELECT MAX(ID) FROM ") + QLatin1String(table));
                return max.next() ? max.value(0).toLongLong() : 0;
            }

            void writeHistory(quint32 seed)
            {
                // Seeded from the same seed through its own multiply and add. m_random is not used
                // below, so the parties are the same whether or not this runs.
                Random random(quint64(seed) * 7919 + 104729);
                const QString line = QStringLiteral("30001234567");
                const QString user = QStringLiteral("bwmhp_0000");
                const QString delivered = QStringLiteral("SentToMobile");
                const QString failed = QStringLiteral("FailedToMobile");

                // Holders with a whole mobile number that is not black-listed, first come first.
                struct Customer
                {
                    QString name;
                    QString mobile;
                };
                std::vector<Customer> customers;
                // MOB LIKE 09 followed by nine single-character wildcards matches exactly 11
                // characters starting 09. Numbers on the black list with any Sts are left out, and
                // at most the first 120 holders by CTH are kept.
                QSqlQuery rows = m_db.exec(QStringLiteral(
                    "SELECT NTH, MOB FROM P_TTHESAB WHERE CG = 2 AND MOB LIKE '09_________' AND NTH IS NOT NULL"
                    " AND MOB NOT IN (SELECT MOB FROM T_SMS_BlackList WHERE MOB IS NOT NULL) ORDER BY CTH"));
                while (rows.next() && customers.size() < 120) {
                    customers.push_back({rows.value(0).toString(), rows.value(1).toString()});
                }
                // Without a customer, nothing of the history is written, not even the rules and
                // the poll.
                if (customers.empty()) {
                    return;
                }

                // The secretary's rules (none answers every text) and the poll of the last three weeks.
                struct Rule
                {
                    int id;
                    const char* receive;
                    const char* response;
                };
                const Rule rules[] = {
                    {1, "قیمت", "برای استعلام قیمت بیمه نامه با شماره 021-88001234 تماس بگیرید. نمایندگی بیمه ونور"},
                    {2, "آدرس", "نشانی نمایندگی: تهران، خیابان ولیعصر، پلاک 120"},
                    {3, "ساعت کاری", "ساعت کاری نمایندگی: شنبه تا چهارشنبه 8 تا 17، پنجشنبه 8 تا 13"},
                    {4,
                     "تمدید",
                     "برای تمدید بیمه نامه، شماره بیمه نامه را با کلمه تمدید بفرستید تا همکاران ما تماس بگیرند."},
                    {5, "خسارت", "برای اعلام خسارت با شماره 021-88001235 تماس بگیرید."},
                };
                Insert rule(m_db,
                            QStringLiteral(
                                "INSERT INTO T_Auto_Response (ID, Receive_Text, Response_Text, BEGIN_DT, END_DT, Sts)"
                                " VALUES (?, ?, ?, ?, ?, ?)"));
                for (const Rule& r : rules) {
                    // Each rule is active from 90 days back to 275 days ahead.
                    rule.run({r.id, u(r.receive), u(r.response), m_days.text(-90), m_days.text(275), u("فعال")});
                }
                const int pollStart = -20;
                Insert poll(
                    m_db,
                    QStringLiteral("INSERT INTO T_Sms_Vote (VOTE_ID, VOTE_TITLE, BEGIN_DT, END_DT, IS_COMPETITION)"
                                   " VALUES (?, ?, ?, ?, ?)"));
                // The poll runs from pollStart (20 days back) to 10 days ahead, and votes are
                // taken only from day pollStart on.
                poll.run({1, u("رضایت از خدمات نمایندگی"), m_days.text(pollStart), m_days.text(10), 0});
                Insert option(
                    m_db,
                    QStringLiteral(
                        "INSERT INTO T_Sms_Vote_Dt (ID, VOTE_ID, SMS_OPTION, SMS_OPTION_SYNONYM,"
                        " Auto_Response_Msg_Text, Auto_Response_Line_Num, IS_Correct) VALUES (?, ?, ?, ?, ?, ?, ?)"));
                const char* options[] = {"عالی", "خوب", "متوسط", "ضعیف"};
                for (int i = 0; i < 4; ++i) {
                    // Options 1 to 4, each with its digit as synonym; these digits are the texts
                    // the voters send below.
                    option.run({i + 1,
                                1,
                                u(options[i]),
                                QString::number(i + 1),
                                u("از شرکت شما در نظر سنجی سپاسگزاریم."),
                                line,
                                0});
                }
                ++m_summary.polls;

                // The sendbox and inbox use QSqlQuery rather than Insert, because insertedId needs
                // the query that ran the insert.
                QSqlQuery sendbox(m_db.db());
                sendbox.prepare(QStringLiteral(
                    "INSERT INTO t_sms_sendbox (FROM_NUM, TO_NUM, SMS_TEXT, SEND_DT, USER_ZEREV, RESPONSE_ID, STS)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?)"));
                QSqlQuery inbox(m_db.db());
                inbox.prepare(QStringLiteral(
                    "INSERT INTO T_sms_Inbox (FROM_NUM, TO_NUM, SMS_TEXT, Receive_DT, USER_ZEREV, Receive_SA, Msg_ID)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?)"));
                Insert reply(
                    m_db,
                    QStringLiteral("INSERT INTO T_Auto_Response_Dt (id, Secretary_id, Receive_Msg_id, Send_Msg_id)"
                                   " VALUES (?, ?, ?, ?)"));
                // The same binding as Insert::run, for the two queries above.
                const auto exec = [](QSqlQuery& query, std::initializer_list<QVariant> values) {
                    int position = 0;
                    for (const QVariant& value : values) {
                        query.bindValue(position++, value);
                    }
                    if (!query.exec()) {
                        throw Error(Database::errorText(query.lastError()));
                    }
                };
                // Gateway ids count up from fixed starts: one response id per sent message and one
                // message id per received message.
                qint64 responseId = 880000001;
                qint64 messageId = 900000001;
                // Counts the replies written and gives each T_Auto_Response_Dt row its id.
                int replies = 0;
                const auto send =
                    [&](const Customer& c, const QString& text, const QString& day, bool mayFail) -> qint64 {
                    // 9% of sends that may fail are marked failed. Today's sends and the
                    // secretary's replies are always delivered.
                    const QString status = mayFail && random.percent(9) ? failed : delivered;
                    exec(sendbox, {line, c.mobile, text, day, user, QString::number(responseId++), status});
                    ++m_summary.sent;
                    // The id of the sendbox row, which the reply link stores as Send_Msg_id.
                    return insertedId(sendbox, "t_sms_sendbox");
                };
                // A time of day from 08:00:00 to 20:59:59.
                const auto clock = [&random] {
                    return QStringLiteral("%1:%2:%3")
                        .arg(random.between(8, 20), 2, 10, QLatin1Char('0'))
                        .arg(random.between(0, 59), 2, 10, QLatin1Char('0'))
                        .arg(random.between(0, 59), 2, 10, QLatin1Char('0'));
                };
                const QStringList greetings{
                    u("%1 عزیز، زادروزتان خجسته باد. نمایندگی بیمه ونور"),
                    u("%1 گرامی، اعتبار بیمه نامه شما رو به پایان است؛ برای تمدید با نمایندگی تماس بگیرید."),
                    u("%1 گرامی، قسط بیمه نامه شما در این هفته سررسید می شود.")};
                const QStringList chatter{u("سلام، لطفا تماس بگیرید"),
                                          u("ممنون از پیگیری شما"),
                                          u("دریافت شد، متشکرم"),
                                          u("بیمه نامه بدنه می خواهم")};
                // One flag per customer, so each customer answers the poll at most once.
                std::vector<bool> voted(customers.size(), false);
                // Returns the index as well, so voted can mark the customer.
                const auto customer = [&]() -> std::pair<std::size_t, const Customer*> {
                    const auto i = static_cast<std::size_t>(random.below(static_cast<int>(customers.size())));
                    return {i, &customers[i]};
                };

                // Offsets -27 to 0: the 28 days ending today.
                for (int offset = 1 - kHistoryDays; offset <= 0; ++offset) {
                    const QString day = m_days.text(offset);
                    // Fridays get 0 to 2 sends and 0 to 2 received messages; other days 4 to 14
                    // sends and 2 to 8 received.
                    const bool friday = m_today.addDays(offset).dayOfWeek() == Qt::Friday;
                    // The day's sends: birthdays, expiries and instalments, one text each; a campaign on
                    // Saturdays; few on Fridays.
                    int sends = friday ? random.between(0, 2) : random.between(4, 14);
                    // Saturday adds 30 campaign texts: sends is then 34 to 44 and the last 30 get
                    // the campaign text. No other day reaches 20 sends, and a Friday is never a
                    // Saturday.
                    if (m_today.addDays(offset).dayOfWeek() == Qt::Saturday) {
                        sends += 30;
                    }
                    for (int i = 0; i < sends; ++i) {
                        const Customer& c = *customer().second;
                        QString text = random.pick(greetings).arg(c.name);
                        if (sends > 20 && i >= sends - 30) {
                            text = u("نمایندگی بیمه ونور از این هفته پنجشنبه ها تا ساعت 13 پاسخگوی شماست.");
                        }
                        send(c, text, day, offset < 0);
                    }
                    // The day's received messages: poll answers while the poll runs, questions to the
                    // secretary (each answered the same day) and a few other words.
                    const int received = friday ? random.between(0, 2) : random.between(2, 8);
                    for (int i = 0; i < received; ++i) {
                        const auto [index, c] = customer();
                        const int kind = random.below(10);
                        QString text;
                        const Rule* asked = nullptr;
                        // A vote needs kind 0 to 3, a day inside the poll and a customer who has
                        // not voted; the answer is 1 for 40%, 2 for 30%, 3 for 20% and 4 for 10%.
                        // When kind is below 4 but no vote can be taken, the question branch takes
                        // the message.
                        if (kind < 4 && offset >= pollStart && !voted[index]) {
                            voted[index] = true;
                            const int answer = random.below(10);
                            text = QString::number(answer < 4 ? 1 : answer < 7 ? 2 : answer < 9 ? 3 : 4);
                        } else if (kind < 8) {
                            // Kind below 6 (including a vote that could not be taken) asks rule 1
                            // or 2, kind 6 or 7 any of the five; kind 8 or 9 sends chatter.
                            asked = &rules[random.below(kind < 6 ? 2 : 5)]; // price and address most
                            text = u(asked->receive);
                        } else {
                            text = random.pick(chatter);
                        }
                        exec(inbox, {c->mobile, line, text, day, user, clock(), messageId++});
                        ++m_summary.received;
                        // A question is answered the same day with its rule's response, and
                        // T_Auto_Response_Dt links the inbox row to the sent reply.
                        if (asked) {
                            const qint64 inboxId = insertedId(inbox, "T_sms_Inbox");
                            const qint64 sentId = send(*c, u(asked->response), day, false);
                            reply.run({++replies, asked->id, inboxId, sentId});
                        }
                    }
                }
                m_summary.replies = replies;
            }

            Database& m_db;
            Random m_random;
            quint32 m_seed;
            QDate m_today;
            JalaliDate m_todayJalali;
            // Every Jalali date text of the run comes through this shared table.
            DayTable m_days;
            int m_parties;
            // Called with (parties written, all parties) while holders are written; it may be
            // empty, and is then skipped.
            std::function<void(int, int)> m_progress;
            int m_marketers = 0;
            int m_holders = 0;
            // The last policy id given; ids run from 1 to this.
            int m_policyId = 0;
            DemoAgencySummary m_summary;
            // Created in run() and empty before it.
            std::optional<Insert> m_partyInsert;
            std::optional<Insert> m_policyInsert;
            std::optional<Insert> m_instalmentInsert;
            // Mobile and name of the holders to black-list, filled by writeHolders and read by
            // writeBlackList.
            std::vector<std::pair<QVariant, QVariant>> m_blackListed;

            const QStringList m_female;
            const QStringList m_male;
            const QStringList m_families;
            const QStringList m_regions;
            const QStringList m_subGroups;
            const QStringList m_streets;
            const QStringList m_mobilePrefixes;
            const QString m_receivable = u("دریافتنی");
            const QString m_payable = u("پرداختنی");
            const QString m_lifeKind = u("عمر");
            const QString m_overdue = u("معوق");
            const QString m_current = u("جاری");
            const QString m_settled = u("تسویه شده");
            const QString m_void = u("باطل شده");
        };

        // Generation writes a million rows in one transaction: the file is fsynced once at the end
        // either way, so the per-statement durability of the connection is relaxed meanwhile.
        class FastWrites
        {
        public:
            explicit FastWrites(Database& db)
                : m_db(db)
                , m_active(!db.dialect().isSqlServer())
            {
                if (!m_active) {
                    return;
                }
                m_synchronous = readPragma("synchronous");
                m_cacheSize = readPragma("cache_size");
                // synchronous OFF stops syncing at each write. A negative cache_size is a size in
                // KiB, so -65536 asks for 64 MiB of page cache.
                m_db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
                m_db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
            }
            ~FastWrites()
            {
                if (!m_active) {
                    return;
                }
                // A destructor must not let an exception out, so an Error while restoring is
                // swallowed.
                try {
                    m_db.exec(QStringLiteral("PRAGMA synchronous = %1").arg(m_synchronous));
                    m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_cacheSize));
                } catch (const Error&) {
                    // The connection stays usable with the faster settings.
                }
            }

        private:
            int readPragma(const char* name)
            {
                QSqlQuery query = m_db.exec(QStringLiteral("PRAGMA ") + QLatin1String(name));
                return query.next() ? query.value(0).toInt() : 0;
            }

            Database& m_db;
            bool m_active;
            // Fallback values, replaced by readPragma when the object is active.
            int m_synchronous = 2;
            int m_cacheSize = -2000;
        };

    } // namespace

    DemoAgencySummary generateDemoAgency(Database& db, const DemoAgencyOptions& options)
    {
        {
            // Any party at all refuses the run. The inner block ends the count query before
            // writing starts.
            QSqlQuery count = db.exec(QStringLiteral("SELECT COUNT(*) FROM P_TTHESAB"));
            if (count.next() && count.value(0).toLongLong() > 0) {
                throw Error(QStringLiteral(
                    "The database already holds parties; demo data is written into an empty database only."));
            }
        }
        // Lives across the transaction, so the relaxed settings hold for every insert and are
        // restored when the function returns or throws.
        FastWrites fast(db);
        DemoAgencySummary summary;
        // The generator is built and run inside the transaction's function, so its prepared
        // inserts exist only while the transaction is open.
        db.transaction([&] {
            Generator generator(db, options);
            summary = generator.run();
        });
        return summary;
    }

} // namespace venor
