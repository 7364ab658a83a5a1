// The statements as the office's SQL Server receives them: the design's own text, line by line,
// with every value (the message text included) as a bound parameter.
#include "AdvancedQuery.h"
#include "BlackList.h"
#include "InstalmentQuery.h"
#include "ListCounter.h"
#include "NumberRange.h"
#include "OccasionQueries.h"
#include "PartyPicker.h"
#include "PolicyQueries.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

using namespace venor;

namespace
{
    // Every builder takes a dialect; the SQLite rows show where its text differs from SQL
    // Server's, for instance Fn_Daydiff without the dbo. prefix.
    const SqlDialect ms(SqlDialect::Kind::SqlServer);
    const SqlDialect lite(SqlDialect::Kind::Sqlite);
    // The BlockSts line each recipient statement carries second: 0 when the left join found no
    // black-list row for the MOB, otherwise 1, whatever Sts holds.
    const QString kBlock = QStringLiteral(
        " ,(case when B.MOB IS NULL then 0 when B.MOB IS not NULL AND B.Sts=1 then 1 else 1 end) BlockSts ");
    // An empty column empties only its own placeholder: each value is isnull(…,'') ({TT} keeps "**").
    const QString kPartyParam = QStringLiteral(", REPLACE(REPLACE(CAST(:MSG_TEXT AS nvarchar(max)) , '{NTH2}' , "
                                               "isnull(T.NTH,'')) ,'{TT}',isnull(tt,'**') ) as ParamText  ");
    // The policy form of the parametric line: five nested REPLACE calls, innermost first, so
    // {NTH2} is replaced before {SH_B}, {INS_DT}, {INS_END_DT} and {NB}; the message enters only
    // as :MSG_TEXT.
    const QString kPolicyParam =
        QStringLiteral(", REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(CAST(:MSG_TEXT AS nvarchar(max)) , '{NTH2}' , "
                       "isnull(T.NTH,'')) ,'{SH_B}',isnull(S.SH_B,'') ),"
                       "'{INS_DT}',isnull(S.TA_SUDUR,'') ),'{INS_END_DT}',isnull(S.QURTULUSH,'') "
                       "),'{NB}',isnull(S.NB,'') ) as ParamText  ");
    // A parametric spec whose text is never compared; the statements carry :MSG_TEXT in its place.
    const MessageSpec kParam{MessageStructure::Parametric, QStringLiteral("x")};
    // The fixed today for most rows; rows that need another day build their own from text.
    const JalaliToday kToday = JalaliToday::fromText(QStringLiteral("1402/05/10"));
} // namespace

// Checks that each recipient builder yields exactly the expected SQL text, line by line, and that
// it binds the values it was given rather than writing them into the text.
class TestStatementText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statements_data();
    void statements();
    void paramTextForms_data();
    void paramTextForms();
    void valuesAreBound();
    void listCountStatement();
};

void TestStatementText::listCountStatement()
{
    // One aggregate pass over the list's own statement; SQL Server refuses an ORDER BY in a derived
    // table, so it is left out, and a number's length counts its trailing blanks as the list does.
    QSqlRecord columns;
    // The record supplies only column names; whether BlockSts is among them decides whether
    // black_listed is a real sum or the constant 0.
    for (const char* name : {"NTH", "MOB", "TT", "ParamText", "BlockSts"}) {
        columns.append(QSqlField(QString::fromLatin1(name)));
    }
    // The list ends in an ORDER BY line after a CRLF; the expected text shows that line dropped
    // and the rest wrapped as derived table L.
    const QString list =
        QStringLiteral("SELECT DISTINCT V.NTH,V.MOB,TA_QEST AS TT\r\n FROM V_AQSAT_STS V\r\n ORDER BY TA_QEST");
    // DATALENGTH counts two bytes per nvarchar character, so /2 gives the length with trailing
    // blanks, unlike LEN. Only a length of exactly 11 counts as valid; 10, 12 or a NULL MOB (NULL
    // fails the comparison) each add 1 to invalid_mobiles.
    QCOMPARE(statisticsSql(ms, list, columns),
             QStringLiteral("SELECT COUNT(*) AS list_rows, SUM(CASE WHEN DATALENGTH(CAST(L.[MOB] AS nvarchar(4000)))/2 "
                            "= 11 THEN 0 ELSE 1 END)"
                            " AS invalid_mobiles, SUM(CASE WHEN L.[BlockSts] = 1 THEN 1 ELSE 0 END) AS black_listed\r\n"
                            "FROM (\r\nSELECT DISTINCT V.NTH,V.MOB,TA_QEST AS TT\r\n FROM V_AQSAT_STS V\r\n) L"));
    // Without a BlockSts column (the stored number range) nothing is black-listed.
    columns.remove(columns.indexOf(QStringLiteral("BlockSts")));
    // Only the black_listed part is checked; the rest of the statement for this list is left free.
    QVERIFY(statisticsSql(ms, QStringLiteral("select * from p_others_sms"), columns)
                .contains(QStringLiteral(", 0 AS black_listed")));
}

// Each row pairs the lines a builder returned with the lines expected. Rows that call .mid(n) drop
// the first n lines, the select list, BlockSts and ParamText among them, to compare only the
// filter the row is about.
void TestStatementText::statements_data()
{
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<QStringList>("expected");

    // Birthdays: the month/day texts of the window's days, computed by the program and bound.
    QTest::newRow("birthday ahead exactly")
        << occasion::birthday(ms, kParam, kToday, occasion::Direction::Ahead, occasion::Mode::Exactly, 1).lines()
        << QStringList{" SELECT DISTINCT CG , CTH , T.NTH , T.MOB , TT ",
                       kBlock,
                       kPartyParam,
                       " FROM P_TTHESAB T ",
                       " left outer join T_SMS_BlackList B on T.mob=B.mob ",
                       " WHERE   LEN(tt)=10 and len(T.mob)>= 10 ",
                       "AND TT IS NOT NULL AND SUBSTRING(TT , 6 , 5) IN (:D1) "};
    // From 1402/12/25, LessThan 7 yields nine day placeholders, not seven. valuesAreBound shows
    // they hold six texts from 12/25 to 12/30 and then 01/01 to 01/03; mid(6) keeps only the
    // filter line.
    QTest::newRow("birthday ahead less than, across the year end")
        << occasion::birthday(
               ms, kParam, JalaliToday::fromText("1402/12/25"), occasion::Direction::Ahead, occasion::Mode::LessThan, 7)
               .lines()
               .mid(6)
        << QStringList{"AND TT IS NOT NULL AND SUBSTRING(TT , 6 , 5) IN (:D1 , :D2 , :D3 , :D4 , :D5 , :D6 , :D7 , :D8 "
                       ", :D9) "};
    // Past with Exactly 2 still binds a single day, so only :D1 appears.
    QTest::newRow("birthday past exactly")
        << occasion::birthday(ms, kParam, kToday, occasion::Direction::Past, occasion::Mode::Exactly, 2).lines().mid(6)
        << QStringList{"AND TT IS NOT NULL AND SUBSTRING(TT , 6 , 5) IN (:D1) "};
    // With the arguments false, false, true the filter is CG=2 OR CG=3. The blanks at the line
    // ends differ from the birthday form, and the line-by-line compare holds them exactly.
    QTest::newRow("party group, both") << occasion::partyGroup(ms, kParam, false, false, true).lines()
                                       << QStringList{"SELECT DISTINCT CG , CTH , T.NTH , T.MOB , TT ",
                                                      kBlock,
                                                      kPartyParam,
                                                      " FROM P_TTHESAB T",
                                                      " left outer join T_SMS_BlackList B on T.mob=B.mob ",
                                                      "WHERE  1=1 and len(T.mob)>= 10 ",
                                                      " AND (CG=2 OR CG=3)"};
    // mid(3) skips the select, BlockSts and ParamText lines; given no number, the filter AND 1=0
    // makes the statement match no row.
    QTest::newRow("single number") << occasion::singleNumber(ms, kParam).lines().mid(3)
                                   << QStringList{" FROM P_TTHESAB T ",
                                                  " left outer join T_SMS_BlackList B on T.mob=B.mob ",
                                                  " WHERE  1=1 and len(T.mob)>= 10 ",
                                                  " AND 1=0"};
    // The group name reaches SQL only as :p1, and with alias O the replacement reads O.NTH.
    QTest::newRow("other group") << occasion::otherGroup(ms, kParam, "g").lines()
                                 << QStringList{"select O.NTH,O.MOB,Group_Name,O.TT ",
                                                kBlock,
                                                ", REPLACE(REPLACE(CAST(:MSG_TEXT AS nvarchar(max)) , '{NTH2}' , "
                                                "isnull(O.NTH,'')) ,'{TT}',isnull(tt,'**') ) as ParamText  ",
                                                " from p_others_sms O ",
                                                " left outer join T_SMS_BlackList B on O.mob=B.mob ",
                                                " where Group_Name <> 'Domain' ",
                                                "and Group_Name=:p1"};
    // LessThan becomes BETWEEN 0 AND :P1 on the days from :P_TODAY to QURTULUSH. "10" becomes
    // S.CB=:P2, and the trailing true adds the line that excludes the CB values of the CGB_OMR
    // group.
    QTest::newRow("policy expiry, less than, one line, without life")
        << policy::expiry(ms, kParam, kToday, policy::Mode::LessThan, 7, "10", true).lines()
        << QStringList{"SELECT DISTINCT CG , T.CTH , T.NTH , T.MOB ,QURTULUSH AS  TT  ",
                       kBlock,
                       kPolicyParam,
                       " FROM SUDUR S , P_TTHESAB T ",
                       " left outer join T_SMS_BlackList B on T.mob=B.mob ",
                       " WHERE S.CTH=T.CTH and T.CG=2 and  len(T.mob)>= 10 ",
                       "AND QURTULUSH IS NOT NULL AND QURTULUSH <> ' ' and dbo.Fn_Daydiff (:P_TODAY ,QURTULUSH) "
                       "BETWEEN 0 AND :P1 ",
                       " AND S.CB=:P2",
                       " and S.CB not in (select CB from P_TBIMEH where CGB=(select CGB_OMR from COMPANY))"};
    // Exactly compares with = :P1; an empty line argument adds no S.CB filter and false adds no
    // exclusion. The first line ends in one blank here and in two in the LessThan form, and the
    // compare holds that difference.
    QTest::newRow("policy expiry, exactly")
        << policy::expiry(ms, kParam, kToday, policy::Mode::Exactly, 7, {}, false).lines()
        << QStringList{
               "SELECT DISTINCT CG , T.CTH , T.NTH , T.MOB ,QURTULUSH AS  TT ",
               kBlock,
               kPolicyParam,
               " FROM SUDUR S , P_TTHESAB T ",
               " left outer join T_SMS_BlackList B on T.mob=B.mob ",
               "WHERE S.CTH=T.CTH and T.CG=2 and len(T.mob)>= 10 ",
               "AND QURTULUSH IS NOT NULL AND QURTULUSH <> ' ' and dbo.Fn_Daydiff (:P_TODAY ,QURTULUSH) = :P1 "};
    // mid(5) keeps the WHERE and window lines; SQLite calls Fn_Daydiff without dbo.
    QTest::newRow("policy expiry, SQLite")
        << policy::expiry(lite, kParam, kToday, policy::Mode::Exactly, 7, {}, false).lines().mid(5)
        << QStringList{"WHERE S.CTH=T.CTH and T.CG=2 and len(T.mob)>= 10 ",
                       "AND QURTULUSH IS NOT NULL AND QURTULUSH <> ' ' and Fn_Daydiff (:P_TODAY ,QURTULUSH) = :P1 "};
    // Issue turns the arguments around: days from TA_SUDUR to :P_TODAY, at most :P1, with 15 here.
    QTest::newRow("policy issue")
        << policy::issue(ms, kParam, kToday, 15).lines()
        << QStringList{"SELECT DISTINCT CG , T.CTH , T.NTH , T.MOB ,TA_SUDUR AS  TT  ",
                       kBlock,
                       kPolicyParam,
                       " FROM SUDUR S , P_TTHESAB T ",
                       " left outer join T_SMS_BlackList B on T.mob=B.mob ",
                       "WHERE S.CTH=T.CTH and T.CG=2 and len(T.mob)>= 10 ",
                       "AND TA_SUDUR IS NOT NULL AND TA_SUDUR <> ' ' and dbo.Fn_Daydiff (TA_SUDUR ,:P_TODAY) <= :P1 "};
    QTest::newRow("policy issue, SQLite")
        << policy::issue(lite, kParam, kToday, 15).lines().mid(5)
        << QStringList{"WHERE S.CTH=T.CTH and T.CG=2 and len(T.mob)>= 10 ",
                       "AND TA_SUDUR IS NOT NULL AND TA_SUDUR <> ' ' and Fn_Daydiff (TA_SUDUR ,:P_TODAY) <= :P1 "};
    // Every optional criterion is set: mode, unit and zarib give the " < :P1 " window, kind and
    // state give the two LIKE lines, and startDate gives :p_date.
    instalment::Criterion all;
    all.mode = instalment::Mode::LessThan;
    all.unitIndex = 2;
    all.zarib = 7;
    all.kind = 3;
    all.state = 2;
    all.startDate = "1402/01/05";
    // This window compares against the server's own today through fn_miladi2shamsi(getdate())
    // rather than a bound :P_TODAY. The LIKE patterns are literal text, while the start date is
    // bound, and money columns go through CONVERT(MONEY) style 1 with '.00' removed.
    QTest::newRow("instalments, every filter")
        << instalment::query(ms, kParam, all).lines()
        << QStringList{"SELECT DISTINCT  CG,CTH,V.NTH,V.MOB,TA_QEST AS "
                       "TT,Jensiat,Secondry_grp,location,NOE_AQSAT,MAN_QEST,MAB_QEST,VAZ,SH_B ",
                       kBlock,
                       ", REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(CAST(:MSG_TEXT AS nvarchar(max)) , "
                       "'{NTH2}' , isnull(V.NTH,'')) ,'{SH_B}',isnull(SH_B,'') ) ",
                       ",'{QEST_DT}',isnull(TA_QEST,'') ) ,'{QEST_REM}',isnull(REPLACE(CONVERT(VARCHAR, CONVERT(MONEY, "
                       "MAN_QEST), 1), '.00', ''),'') ),"
                       "'{QEST_AMT}',isnull(REPLACE(CONVERT(VARCHAR, CONVERT(MONEY, MAB_QEST), 1), '.00', ''),'') "
                       "),'{QEST_STS}',isnull(VAZ,'') ),'{NB}',isnull(NB,'') ) as ParamText  ",
                       " FROM V_AQSAT_STS V",
                       " left outer join T_SMS_BlackList B on V.mob=B.mob ",
                       "WHERE 1=1 ",
                       "AND TA_QEST IS NOT NULL AND TA_QEST <> ' ' and dbo.Fn_Daydiff (dbo.fn_miladi2shamsi(getdate()) "
                       ",ta_qest) ",
                       " < :P1 ",
                       " AND NOE_AQSAT like '%عمر%' ",
                       " AND VAZ like '%جار%' ",
                       " and TA_QEST >=:p_date",
                       " ORDER BY TA_QEST"};
    // Only unitIndex is set, and to 0, with an empty MessageSpec: no window, kind, state or date
    // line appears, so WHERE 1=1 is followed straight by ORDER BY.
    instalment::Criterion none;
    none.unitIndex = 0;
    QTest::newRow("instalments, no window") << instalment::query(ms, MessageSpec{}, none).lines().mid(3)
                                            << QStringList{" FROM V_AQSAT_STS V",
                                                           " left outer join T_SMS_BlackList B on V.mob=B.mob ",
                                                           "WHERE 1=1 ",
                                                           " ORDER BY TA_QEST"};
    // The first four fields become :P1 to :P4 in order; the last is bound three times, as :P5, :P6
    // and :P7, one for each CG branch.
    QTest::newRow("advanced, every filter")
        << advanced::query(ms, kParam, advanced::Criterion{2, "a", "زن", "b", "10"}).lines()
        << QStringList{"SELECT DISTINCT CG , CTH , T.NTH , T.MOB , TT , Jensiat , Secondry_grp , Location ",
                       kBlock,
                       kPartyParam,
                       " FROM P_TTHESAB T ",
                       " left outer join T_SMS_BlackList B on T.mob=B.mob ",
                       "WHERE  1=1 and len(T.mob)>= 10 ",
                       " AND CG=:P1",
                       " AND Secondry_grp =:P2",
                       " AND jensiat =:P3",
                       " AND  Location =:P4",
                       " AND ((CG=2 AND CTH  IN (SELECT CTH  FROM SUDUR WHERE CB=:P5 ) )",
                       " OR (CG=3 AND CTH IN (SELECT Pursant_Codu  FROM SUDUR WHERE CB=:P6) )",
                       " OR (CG=1 AND CTH IN (SELECT INS_COM_CD  FROM SUDUR WHERE CB=:P7) )) "};
    // "2" filters CG through :p1; code and name are matched with LIKE through :P_CODE and :P_NAME,
    // and TOP 100 caps the rows.
    QTest::newRow("party search")
        << picker::search(ms, "2", "علی", "12").lines()
        << QStringList{"select  top 100  CG , CTH , NTH , ADR , TITLE  , MOB , TT from P_TTHesab where 1=1",
                       "and CG=:p1",
                       "and  CTH like :P_CODE ",
                       "and CTH > 0  and NTH like :P_NAME order by CG ,NTH, CTH "};
    // insertSql is one CRLF-joined string and splits into two lines. The number appears under two
    // names, :P_MOB and :P_MOB2, so both must be bound; IF NOT EXISTS leaves an existing row as it
    // is.
    QTest::newRow("black list insert") << blacklist::insertSql(ms).split("\r\n")
                                       << QStringList{
                                              " IF NOT EXISTS (SELECT * FROM T_SMS_BlackList WHERE MOB =:P_MOB ) ",
                                              " BEGIN INSERT INTO T_SMS_BlackList (MOB, NTH , InsDate ,Sts) VALUES "
                                              "(:P_MOB2, :P_NTH2 , :P_Date,1) END"};
    // One INSERT...SELECT fills the whole range: the triple cross join of sys.all_objects supplies
    // rows, TOP(:LAST + 1) trims them to i = 0..LAST, and each MOB is '0' + (START + i). With
    // START 9120000000 and LAST 2 that gives 09120000000, 09120000001 and 09120000002.
    QTest::newRow("number range in one statement")
        << QStringList{range::fillSql(ms)}
        << QStringList{
               "WITH n AS (SELECT TOP (CAST(:LAST AS bigint) + 1) ROW_NUMBER() OVER (ORDER BY (SELECT NULL)) - 1 AS i "
               "FROM sys.all_objects a CROSS JOIN sys.all_objects b CROSS JOIN sys.all_objects c) "
               "INSERT INTO p_others_sms (NTH, MOB, Group_Name) "
               "SELECT :NTH, '0' + CAST(CAST(:START AS bigint) + i AS varchar(20)), :GRP FROM n"};
    // The default catalog is [Insurance]; a catalog name given to the dialect takes its place, as
    // the next row shows.
    QTest::newRow("insurance lines") << QStringList{
        policy::linesSql(ms)} << QStringList{"SELECT [CB_STR] AS COL1,[NB] AS COL2 FROM [Insurance].[dbo].[P_TBIMEH]"};
    QTest::newRow("insurance lines, hosted catalog")
        << QStringList{policy::linesSql(SqlDialect(SqlDialect::Kind::SqlServer, QStringLiteral("zererevu_ins1234")))}
        << QStringList{"SELECT [CB_STR] AS COL1,[NB] AS COL2 FROM [zererevu_ins1234].[dbo].[P_TBIMEH]"};
}

void TestStatementText::statements()
{
    QFETCH(QStringList, actual);
    QFETCH(QStringList, expected);
    // Sizes first, so a missing or extra line fails plainly; then each line, so a failure names
    // the first line that differs.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual.at(i), expected.at(i));
    }
}

void TestStatementText::paramTextForms_data()
{
    // structure is cast to MessageStructure: 0 gives the '-' constant, 1 binds the whole text, 2
    // builds the REPLACE chain.
    QTest::addColumn<int>("structure");
    QTest::addColumn<QString>("line");
    QTest::newRow("unspecified") << 0 << ", '-' as ParamText ";
    QTest::newRow("fixed") << 1 << ", CAST(:MSG_TEXT AS nvarchar(max)) as ParamText ";
    QTest::newRow("parametric") << 2 << kPartyParam;
}

// The text contains a quote; since it never appears in sql() and :MSG_TEXT is bound for structures
// 1 and 2, the text is bound, not spliced. lines().at(2) is the ParamText line.
void TestStatementText::paramTextForms()
{
    QFETCH(int, structure);
    QFETCH(QString, line);
    const RecipientQuery q =
        occasion::partyGroup(ms, MessageSpec{static_cast<MessageStructure>(structure), "it's"}, true, false, false);
    QCOMPARE(q.lines().at(2), line);
    QCOMPARE(q.binds().contains(":MSG_TEXT"), structure != 0);
    QVERIFY(!q.sql().contains("it's"));
}

void TestStatementText::valuesAreBound()
{
    // The windows' values: today and the width for the policies, the days' texts for birthdays
    // (Esfand 29 of 1402, a year without Esfand 30, brings "12/30" along).
    const RecipientQuery expiry =
        policy::expiry(ms, kParam, JalaliToday::fromText("1402/12/28"), policy::Mode::LessThan, 7, {}, false);
    // Today is bound as its Jalali text and the window width as an int.
    QCOMPARE(expiry.binds().value(":P_TODAY"), QVariant("1402/12/28"));
    QCOMPARE(expiry.binds().value(":P1"), QVariant(7));
    QStringList days;
    const RecipientQuery birthday = occasion::birthday(
        ms, kParam, JalaliToday::fromText("1402/12/25"), occasion::Direction::Ahead, occasion::Mode::LessThan, 7);
    // A seven-day window from 12/25 binds nine day texts, :D1 to :D9.
    for (int i = 1; i <= 9; ++i) {
        days << birthday.binds().value(QStringLiteral(":D%1").arg(i)).toString();
    }
    QCOMPARE(days, (QStringList{"12/25", "12/26", "12/27", "12/28", "12/29", "12/30", "01/01", "01/02", "01/03"}));

    // "a'b" reaches :P2 as it was given, with the quote neither doubled nor escaped.
    const RecipientQuery q = advanced::query(ms, kParam, advanced::Criterion{2, "a'b", "زن", "c", "10"});
    QCOMPARE(q.binds().value(":P1"), QVariant(2));
    QCOMPARE(q.binds().value(":P2"), QVariant("a'b"));
    QCOMPARE(q.binds().value(":P7"), QVariant("10"));
    // The name is wrapped in % on both sides with the user's own % kept, giving "%O'Neil%%"; the
    // group "0" adds no CG filter, so :p1 is absent.
    const RecipientQuery search = picker::search(ms, "0", "O'Neil%", "");
    QCOMPARE(search.binds().value(":P_NAME"), QVariant("%O'Neil%%"));
    QVERIFY(!search.binds().contains(":p1"));
}

// No widgets are needed, only statement text, so the main needs no GUI.
QTEST_GUILESS_MAIN(TestStatementText)
#include "TestStatementText.moc"
