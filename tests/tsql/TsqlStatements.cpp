// tsql_statements OUT_DIR: writes statements in their SQL Server form, one file per statement, for
// the T-SQL parser: every recipient criterion with its options under both message structures, each
// list's count, the statements of the black list, the number range and the party search, and the
// data module's inserts and company row. Bound values are written as @NAME, as SQL Server names
// its parameters.
#include "AdvancedQuery.h"
#include "BlackList.h"
#include "DataModule.h"
#include "SentLog.h"
#include "DateWindow.h"
#include "InstalmentQuery.h"
#include "ListCounter.h"
#include "NumberRange.h"
#include "OccasionQueries.h"
#include "PartyPicker.h"
#include "PolicyQueries.h"
#include "SentLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <cstdio>

using namespace venor;

namespace {

QString tsql(const QString& sql)
{
    static const QRegularExpression named(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
    QString text = sql;
    text.replace(named, QStringLiteral("@\\1"));
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tsql_statements OUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    int written = 0;
    bool failed = false;
    auto write = [&](const QString& name, const QString& sql) {
        QFile file(out.filePath(QStringLiteral("statement-") + name + QStringLiteral(".sql")));
        if (!file.open(QIODevice::WriteOnly) || file.write(tsql(sql).toUtf8() + '\n') < 0) {
            failed = true;
        }
        ++written;
    };

    const SqlDialect ms(SqlDialect::Kind::SqlServer);
    const JalaliToday today = JalaliToday::fromText(QStringLiteral("1402/05/10"));
    QSqlRecord columns;
    for (const char* column : {"NTH", "MOB", "TT", "ParamText", "BlockSts"}) {
        columns.append(QSqlField(QString::fromLatin1(column)));
    }
    // A list and its count.
    auto list = [&](const QString& name, const RecipientQuery& q) {
        write(name, q.sql());
        write(name + QStringLiteral("-count"), statisticsSql(ms, q.sql(), columns));
    };

    const struct
    {
        const char* name;
        MessageSpec message;
    } structures[] = {
        {"fixed", {MessageStructure::Fixed, QStringLiteral("x")}},
        {"param", {MessageStructure::Parametric, QStringLiteral("x")}},
    };
    for (const auto& s : structures) {
        const QString p = QString::fromLatin1(s.name) + u'-';
        const MessageSpec& m = s.message;
        using occasion::Direction;
        using OMode = occasion::Mode;
        list(p + QStringLiteral("birthday-ahead-exactly"), occasion::birthday(ms, m, today, Direction::Ahead, OMode::Exactly, 3));
        list(p + QStringLiteral("birthday-ahead-less"), occasion::birthday(ms, m, today, Direction::Ahead, OMode::LessThan, 7));
        list(p + QStringLiteral("birthday-past-exactly"), occasion::birthday(ms, m, today, Direction::Past, OMode::Exactly, 2));
        list(p + QStringLiteral("birthday-past-less"), occasion::birthday(ms, m, today, Direction::Past, OMode::LessThan, 30));
        list(p + QStringLiteral("group-insured"), occasion::partyGroup(ms, m, true, false, false));
        list(p + QStringLiteral("group-both"), occasion::partyGroup(ms, m, false, false, true));
        list(p + QStringLiteral("other-group-one"), occasion::otherGroup(ms, m, QStringLiteral("g")));
        list(p + QStringLiteral("other-group-all"), occasion::otherGroup(ms, m, occasion::allGroupsItem()));
        list(p + QStringLiteral("expiry-exactly"), policy::expiry(ms, m, today, policy::Mode::Exactly, 30, {}, false));
        list(p + QStringLiteral("expiry-less-line-no-life"), policy::expiry(ms, m, today, policy::Mode::LessThan, 30, QStringLiteral("1"), true));
        list(p + QStringLiteral("issue"), policy::issue(ms, m, today, 30));
        instalment::Criterion exactly;
        exactly.kind = 1;
        exactly.state = 1;
        list(p + QStringLiteral("instalments-exactly"), instalment::query(ms, m, exactly));
        instalment::Criterion less;
        less.mode = instalment::Mode::LessThan;
        less.unitIndex = 2;
        less.zarib = 7;
        less.kind = 3;
        less.state = 3;
        less.startDate = QStringLiteral("1402/01/01");
        list(p + QStringLiteral("instalments-less-from"), instalment::query(ms, m, less));
        instalment::Criterion all;
        all.unitIndex = 0;
        list(p + QStringLiteral("instalments-all"), instalment::query(ms, m, all));
        list(p + QStringLiteral("advanced-all"), advanced::query(ms, m, advanced::Criterion{0, {}, {}, {}, {}}));
        list(p + QStringLiteral("advanced-every-filter"),
             advanced::query(ms, m, advanced::Criterion{2, QStringLiteral("s"), QStringLiteral("زن"), QStringLiteral("r"), QStringLiteral("1")}));
    }
    write(QStringLiteral("single-number"), occasion::singleNumber(ms, structures[0].message).sql());
    write(QStringLiteral("group-names"), occasion::groupNamesSql());
    write(QStringLiteral("policy-lines"), policy::linesSql(ms));
    write(QStringLiteral("sub-groups"), advanced::subGroupsSql());
    write(QStringLiteral("regions"), advanced::regionsSql());
    write(QStringLiteral("party-search"), picker::search(ms, QStringLiteral("2"), QStringLiteral("n"), QStringLiteral("c")).sql());
    write(QStringLiteral("black-list-insert"), blacklist::insertSql(ms));
    write(QStringLiteral("black-list-remove"), blacklist::removeSql());
    write(QStringLiteral("black-list"), blacklist::listSql());
    write(QStringLiteral("number-range-fill"), range::fillSql(ms));
    write(QStringLiteral("number-range"), range::showSql());
    write(QStringLiteral("data-insert-sent"), SentLog::insertSendedMsgSql(ms));
    write(QStringLiteral("data-insert-received"), DataModule::insertReceiveMsgSql(ms));
    write(QStringLiteral("data-insert-auto-response"), DataModule::insertAutoResponseDtSql(ms));
    write(QStringLiteral("data-company"), DataModule::companySql(ms));
    write(QStringLiteral("data-update-company"), DataModule::updateCompanySql(ms, QStringLiteral("sms_user = :sms_user")));
    if (failed) {
        std::fprintf(stderr, "cannot write into %s\n", argv[1]);
        return 1;
    }
    std::printf("%d statements\n", written);
    return 0;
}
