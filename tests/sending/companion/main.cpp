// Stand-in for VenorSmsUrl in tests. Started without arguments, like the real program; the test
// names the database in VENOR_COMPANION_DB and the workstation in VENOR_COMPANION_USER. It marks
// that workstation's pending rows as sent and appends one line to VENOR_COMPANION_RUNS, if set.
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (const QString runs = qEnvironmentVariable("VENOR_COMPANION_RUNS"); !runs.isEmpty()) {
        QFile file(runs);
        if (file.open(QIODevice::Append)) {
            file.write("ran\n");
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(qEnvironmentVariable("VENOR_COMPANION_DB"));
    if (!db.open()) {
        return 1;
    }
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("update T_Outbox set SendSts=1 where ifnull(SendSts,0)=0 and MsgSts=1 and InsUser=:u"));
    query.bindValue(QStringLiteral(":u"), qEnvironmentVariable("VENOR_COMPANION_USER"));
    return query.exec() ? 0 : 1;
}
