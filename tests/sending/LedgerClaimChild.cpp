// A second process for the ledger tests: claims numbers first..last (inclusive) of one text on
// an SQLite file in batches and prints each number it claimed, one a line.
//   ledger_claim_child FILE FIRST LAST BATCH
#include "Database.h"
#include "Error.h"
#include "SendLedger.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        return 2;
    }
    QTextStream out(stdout);
    try {
        venor::Database db = venor::Database::openSqlite(args.at(1));
        venor::SendLedger ledger(db, QStringLiteral("child"));
        const int first = args.at(2).toInt();
        const int last = args.at(3).toInt();
        const int batch = args.at(4).toInt();
        const qint64 campaign = ledger.openCampaign(
            venor::SendLedger::CampaignKind::Send, QStringLiteral("child"), QStringLiteral("hello"), last - first + 1);
        for (int start = first; start <= last; start += batch) {
            QList<venor::LedgerEntry> entries;
            for (int n = start; n <= last && n < start + batch; ++n) {
                entries.append({QStringLiteral("0912%1").arg(n, 7, 10, QLatin1Char('0')), QStringLiteral("hello"), {}});
            }
            const venor::ClaimResult r = ledger.claim(campaign, entries);
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (r.isClaimed(i)) {
                    out << entries.at(i).number << '\n';
                }
            }
            out.flush();
        }
    } catch (const venor::Error& e) {
        QTextStream(stderr) << e.message() << '\n';
        return 1;
    }
    return 0;
}
