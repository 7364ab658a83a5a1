// The SQLite tables made by the schema's registry against the SQL Server scripts in data/sql/:
// the same tables with the same columns, each of the same type and length once the dialects'
// names are mapped. What differs on purpose is listed in kIntended with its reason.
#include "TempDatabase.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

using namespace venor;

namespace
{

    // Differences kept on purpose, as "TABLE" (the table on one side only) or "TABLE.COLUMN"
    // (a column whose type differs or that one side lacks), each with why.
    const QMap<QString, QString> kIntended{
        {QStringLiteral("T_SCHEMA_VERSION"),
         QStringLiteral("the registry's record of the SQLite parts; the server keeps its script")},
        {QStringLiteral("T_SEND_LEDGER.CLAIMED_DT"),
         QStringLiteral("a datetime on the server, its text form in SQLite")},
        {QStringLiteral("T_SEND_CAMPAIGN.CREATED_DT"),
         QStringLiteral("a datetime on the server, its text form in SQLite")},
        {QStringLiteral("T_SEND_LEDGER.CAMPAIGN_ID"),
         QStringLiteral("the key of a T_Send_Campaign row, unchecked like that rowid in SQLite")},
    };

    // A column's type in one form for both dialects: "text(20)", "text(max)", "int", "bigint",
    // "bit", "numeric", "datetime"; a generated key is "identity" (int or bigint IDENTITY on the
    // server, the 64-bit rowid in SQLite).
    using Columns = QMap<QString, QString>;
    using Tables = QMap<QString, Columns>;

    // The parts of a parenthesised list split at its own commas.
    QStringList splitTopLevel(const QString& body)
    {
        // Tracks the parenthesis depth and splits only at commas outside every parenthesis,
        // keeping the parentheses in the parts, so "A int, B decimal(18, 0)" gives "A int" and "B
        // decimal(18, 0)". Each part is trimmed, and an empty part between two commas is kept as
        // an empty string.
        QStringList parts;
        int depth = 0;
        QString current;
        for (const QChar c : body) {
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                --depth;
            } else if (c == u',' && depth == 0) {
                parts << current.trimmed();
                current.clear();
                continue;
            }
            current += c;
        }
        // Only a non-blank tail becomes a part, so a trailing comma adds no empty entry and an
        // empty body gives an empty list.
        if (!current.trimmed().isEmpty()) {
            parts << current.trimmed();
        }
        return parts;
    }

    // Every "CREATE TABLE name (...)" of text, its column definitions by upper-cased name; table
    // constraints (PRIMARY KEY, CONSTRAINT, UNIQUE, CHECK) are left out.
    QMap<QString, QStringList> createTables(const QString& text)
    {
        QMap<QString, QStringList> tables;
        // Accepts an optional IF NOT EXISTS, a dbo. prefix and square brackets around the name,
        // captures the bare name, and ends just after the opening parenthesis. An IF OBJECT_ID
        // guard before the statement is not part of the match.
        static const QRegularExpression create(
            QStringLiteral(R"(CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?(?:dbo\.)?\[?(\w+)\]?\s*\()"),
            QRegularExpression::CaseInsensitiveOption);
        // Anchored at the start of each part, so only a part that begins with one of these words
        // is treated as a table-level constraint. A column that merely carries a CONSTRAINT clause
        // after its type is kept.
        static const QRegularExpression constraint(
            QStringLiteral(R"(^(PRIMARY|CONSTRAINT|UNIQUE|CHECK|FOREIGN|INDEX)\b)"),
            QRegularExpression::CaseInsensitiveOption);
        auto match = create.globalMatch(text);
        while (match.hasNext()) {
            const QRegularExpressionMatch m = match.next();
            // Depth starts at 1 because the match already consumed the opening parenthesis. The
            // loop stops one past the matching close, which is why the body length below is end -
            // 1 - capturedEnd.
            int depth = 1;
            int end = int(m.capturedEnd());
            for (; end < text.size() && depth > 0; ++end) {
                depth += text[end] == u'(' ? 1 : text[end] == u')' ? -1 : 0;
            }
            QStringList columns;
            for (const QString& part : splitTopLevel(text.mid(m.capturedEnd(), end - 1 - m.capturedEnd()))) {
                if (!constraint.match(part).hasMatch()) {
                    columns << part;
                }
            }
            // The name is upper-cased so that T_Send_Campaign and T_SEND_CAMPAIGN are the same
            // key. QMap::insert replaces an earlier entry, so a later CREATE TABLE of the same
            // name wins.
            tables.insert(m.captured(1).toUpper(), columns);
        }
        return tables;
    }

    // Maps one SQL Server column definition to the shared form described above Columns. The
    // pattern captures the type word and the first word inside its parentheses, such as the
    // length, "max" or the precision; a scale after a comma is ignored. For example, "M
    // decimal(18, 0)" gives the name decimal and the value "18", and returns "numeric". A
    // definition the pattern cannot read yields an empty type, which then counts as a difference.
    QString sqlServerType(const QString& definition)
    {
        static const QRegularExpression type(
            QStringLiteral(R"(^\[?\w+\]?\s+(\w+)\s*(?:\(\s*(\w+)\s*(?:,\s*\d+\s*)?\))?)"));
        const QRegularExpressionMatch m = type.match(definition);
        const QString name = m.captured(1).toLower();
        // IDENTITY is tested before the type, so an int or bigint key column with IDENTITY returns
        // "identity" whatever its declared width.
        if (definition.contains(QLatin1String("IDENTITY"), Qt::CaseInsensitive)) {
            return QStringLiteral("identity");
        }
        const QString length = m.captured(2).toLower();
        // Covers char, varchar, nchar and nvarchar alike: "nvarchar(20)" gives "text(20)", and
        // "nvarchar(max)" gives "text(max)".
        if (name.endsWith(QLatin1String("char"))) {
            return QStringLiteral("text(%1)").arg(length);
        }
        if (name == QLatin1String("decimal") || name == QLatin1String("numeric") || name == QLatin1String("money")) {
            return QStringLiteral("numeric");
        }
        // Narrower integers fold into "int", matching the SQLite side, which only tells int from
        // bigint by its range CHECK.
        if (name == QLatin1String("smallint") || name == QLatin1String("tinyint")) {
            return QStringLiteral("int");
        }
        return name;
    }

    // Takes the second whitespace-separated word as the type. A TEXT column's length comes from a
    // "length(x) <= n" CHECK, and its absence means "text(max)". For INTEGER, the markers are
    // tried in order: AUTOINCREMENT gives "identity", IN (0, 1) gives "bit", the 32-bit BETWEEN
    // range gives "int", and anything else gives "bigint". The markers are matched as literal
    // upper-case text, so different spacing in the CHECK is not recognised.
    QString sqliteType(const QString& definition)
    {
        static const QRegularExpression length(QStringLiteral(R"(length\(\w+\)\s*<=\s*(\d+))"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QString upper = definition.toUpper();
        const QString name = definition.section(QRegularExpression(QStringLiteral(R"(\s+)")), 1, 1).toUpper();
        if (name == QLatin1String("TEXT")) {
            const QRegularExpressionMatch m = length.match(definition);
            return m.hasMatch() ? QStringLiteral("text(%1)").arg(m.captured(1)) : QStringLiteral("text(max)");
        }
        if (name == QLatin1String("INTEGER")) {
            if (upper.contains(QLatin1String("AUTOINCREMENT"))) {
                return QStringLiteral("identity");
            }
            if (upper.contains(QLatin1String("IN (0, 1)"))) {
                return QStringLiteral("bit");
            }
            return upper.contains(QLatin1String("BETWEEN -2147483648 AND 2147483647")) ? QStringLiteral("int")
                                                                                       : QStringLiteral("bigint");
        }
        // Any other SQLite type, such as REAL or NUMERIC, is returned lower-cased as it stands.
        return name.toLower();
    }

    // Applies the dialect's type function to every column of every table. The column name is the
    // first word with brackets stripped, upper-cased; two columns with the same name leave only
    // the last.
    Tables typed(const QMap<QString, QStringList>& definitions, QString (*type)(const QString&))
    {
        Tables tables;
        for (auto t = definitions.begin(); t != definitions.end(); ++t) {
            Columns columns;
            for (const QString& definition : t.value()) {
                const QString name =
                    definition.section(QRegularExpression(QStringLiteral(R"(\s+)")), 0, 0).remove(u'[').remove(u']');
                columns.insert(name.toUpper(), type(definition));
            }
            tables.insert(t.key(), columns);
        }
        return tables;
    }

    QString readSource(const QString& relative)
    {
        // The path is relative to the VENOR_SOURCE_DIR environment variable.
        QFile file(qEnvironmentVariable("VENOR_SOURCE_DIR") + u'/' + relative);
        if (!file.open(QIODevice::ReadOnly)) {
            // An unopenable file reads as an empty string, which the caller rejects with QVERIFY2.
            return {};
        }
        return QString::fromUtf8(file.readAll());
    }

} // namespace

class TestSchemaAgainstServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parserReadsBothDialects();
    void sqliteTablesMatchTheServerScripts();
};

void TestSchemaAgainstServer::parserReadsBothDialects()
{
    // The sample exercises IDENTITY with an inline CONSTRAINT, a DEFAULT with its own parentheses,
    // decimal with a scale, nvarchar(max), and a table-level UNIQUE that must be dropped. The
    // leading IF OBJECT_ID line must not be taken for a table.
    const Tables server = typed(
        createTables(QStringLiteral(
            "IF OBJECT_ID(N'dbo.T_X') IS NULL\nCREATE TABLE dbo.T_X (\n  ID int IDENTITY(1, 1) NOT NULL "
            "CONSTRAINT PK_T_X PRIMARY KEY,\n  MOB nvarchar(20) NULL, BIG bigint, F bit NOT NULL "
            "CONSTRAINT DF_X DEFAULT (0), M decimal(18, 0), T nvarchar(max),\n  CONSTRAINT UX UNIQUE (MOB, F)\n);")),
        sqlServerType);
    QCOMPARE(server.value(QStringLiteral("T_X")),
             (Columns{{QStringLiteral("ID"), QStringLiteral("identity")},
                      {QStringLiteral("MOB"), QStringLiteral("text(20)")},
                      {QStringLiteral("BIG"), QStringLiteral("bigint")},
                      {QStringLiteral("F"), QStringLiteral("bit")},
                      {QStringLiteral("M"), QStringLiteral("numeric")},
                      {QStringLiteral("T"), QStringLiteral("text(max)")}}));
    // A table-level PRIMARY KEY is dropped, and the CHECKs decide int, bit and text length as in
    // sqliteType.
    const Tables sqlite =
        typed(createTables(QStringLiteral(
                  "CREATE TABLE T_X (ID INTEGER PRIMARY KEY AUTOINCREMENT, MOB TEXT CHECK (length(MOB) <= 20), "
                  "N INTEGER NOT NULL CHECK (N BETWEEN -2147483648 AND 2147483647), F INTEGER CHECK (F IN (0, 1)), "
                  "T TEXT, PRIMARY KEY (MOB, N))")),
              sqliteType);
    QCOMPARE(sqlite.value(QStringLiteral("T_X")),
             (Columns{{QStringLiteral("ID"), QStringLiteral("identity")},
                      {QStringLiteral("MOB"), QStringLiteral("text(20)")},
                      {QStringLiteral("N"), QStringLiteral("int")},
                      {QStringLiteral("F"), QStringLiteral("bit")},
                      {QStringLiteral("T"), QStringLiteral("text(max)")}}));
}

void TestSchemaAgainstServer::sqliteTablesMatchTheServerScripts()
{
    const QString script = readSource(QStringLiteral("data/sql/venor-sqlserver.sql"));
    const QString standIn = readSource(QStringLiteral("data/sql/venor-sqlserver-standin.sql"));
    QVERIFY2(!script.isEmpty() && !standIn.isEmpty(), "the SQL Server scripts are not readable under VENOR_SOURCE_DIR");
    // The second script's text comes after the first, so where both create the same table, its
    // definition replaces the other in createTables.
    const Tables server = typed(createTables(standIn + u'\n' + script), sqlServerType);

    TempDatabase t;
    QString sqliteText;
    // Reads back the CREATE statements that SQLite stored for the temporary database.
    // sqlite_sequence is SQLite's own table for AUTOINCREMENT counters and has no server
    // counterpart.
    QSqlQuery q =
        t.db().exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"));
    while (q.next()) {
        sqliteText += q.value(0).toString() + u'\n';
    }
    const Tables sqlite = typed(createTables(sqliteText), sqliteType);
    // A floor on the table count, so that an empty database or a failed parse stops here instead
    // of reporting every server table as missing.
    QVERIFY(sqlite.size() > 20);

    QStringList differences;
    // Each difference is written as "KEY (detail)" or as a bare table name, so that its first
    // space-separated word is the key looked up in kIntended.
    for (auto table = sqlite.begin(); table != sqlite.end(); ++table) {
        if (!server.contains(table.key())) {
            differences << table.key();
            continue;
        }
        const Columns& serverColumns = server[table.key()];
        for (auto column = table.value().begin(); column != table.value().end(); ++column) {
            // The "missing" default makes a column that the server lacks unequal to any real type.
            const QString there = serverColumns.value(column.key(), QStringLiteral("missing"));
            if (there != column.value()) {
                differences << QStringLiteral("%1.%2").arg(table.key(), column.key())
                                   + QStringLiteral(" (SQLite %1, server %2)").arg(column.value(), there);
            }
        }
        // The reverse pass catches columns that only the server table has; columns on both sides
        // were already compared above.
        for (auto column = serverColumns.begin(); column != serverColumns.end(); ++column) {
            if (!table.value().contains(column.key())) {
                differences << QStringLiteral("%1.%2 (SQLite missing, server %3)")
                                   .arg(table.key(), column.key(), column.value());
            }
        }
    }
    for (auto table = server.begin(); table != server.end(); ++table) {
        if (!sqlite.contains(table.key())) {
            differences << table.key() + QStringLiteral(" (no SQLite table)");
        }
    }
    QStringList unexplained;
    QStringList explained;
    for (const QString& difference : differences) {
        // The key is the text before the first space; a bare table name from the first branch has
        // no space and is its own key.
        const QString key = difference.section(u' ', 0, 0);
        (kIntended.contains(key) ? explained : unexplained) << difference;
    }
    // Every difference must have a reason in kIntended.
    QVERIFY2(unexplained.isEmpty(), qPrintable(u"differences without a reason:\n" + unexplained.join(u'\n')));
    // Every listed difference still exists: a mended one leaves the list.
    QStringList stale;
    // The check runs the other way too, so that a kIntended entry whose difference has gone fails
    // until it is removed.
    for (auto known = kIntended.begin(); known != kIntended.end(); ++known) {
        const bool seen = std::any_of(
            explained.begin(), explained.end(), [&](const QString& d) { return d.section(u' ', 0, 0) == known.key(); });
        if (!seen) {
            stale << known.key();
        }
    }
    QVERIFY2(stale.isEmpty(), qPrintable(u"listed differences no longer found: " + stale.join(u", ")));
}

// Two tests: parserReadsBothDialects checks the parsing helpers on small inline samples, and
// sqliteTablesMatchTheServerScripts uses those helpers to compare the real schemas.
QTEST_GUILESS_MAIN(TestSchemaAgainstServer)
#include "TestSchemaAgainstServer.moc"
