#include "DeliveryStatusUpdate.h"

#include "Database.h"
#include "Error.h"
#include "GatewaySession.h"
#include "RuntimeSettings.h"
#include "ServiceSoapClient.h"

#include <QSqlRecord>

namespace venor {

ServiceSoapStatusSource::ServiceSoapStatusSource(std::shared_ptr<ServiceSoapClient> client, QString user,
                                                 QString password)
    : m_client(std::move(client))
    , m_user(std::move(user))
    , m_password(std::move(password))
{
}

QStringList ServiceSoapStatusSource::statuses(const QStringList& ids)
{
    // Read without insisting on one word per id: a shorter answer still carries the statuses of
    // the first ids, and the rest keep theirs. An answer without a word that carries an Error
    // text is the gateway's refusal (a wrong password, an account it will not serve): a failure,
    // never "nothing changed".
    SoapRequest req = m_client->request(QStringLiteral("GetSMSStatus"));
    req.addString(QStringLiteral("UserName"), m_user)
        .addString(QStringLiteral("Password"), m_password)
        .addStringArray(QStringLiteral("SMSIDs"), ids)
        .addString(QStringLiteral("Error"), QString());
    const SoapElement response = m_client->call(req);
    const QStringList words = response.childItems(QStringLiteral("GetSMSStatusResult"));
    const QString error = response.childText(QStringLiteral("Error")).trimmed();
    if (words.isEmpty() && !error.isEmpty()) {
        throw Error(sent::statusRefusedText(error));
    }
    return words;
}

namespace sent {

QString statusRefusedText(const QString& gatewayError)
{
    return QStringLiteral(".سرور وضعیت پیامها را نداد و وضعیتی تغییر نکرد\n") + gatewayError;
}

QString noStatusesText(const QString& providerKey)
{
    return QStringLiteral(".سامانه %1 وضعیت تحویل پیامها را گزارش نمی کند؛ وضعیتی پرسیده نشد").arg(providerKey);
}

std::unique_ptr<DeliveryStatusSource> statusSourceFor(const RuntimeSettings& settings)
{
    GatewaySession session = GatewaySession::fromSettings(settings);
    if (!session.gateway().givesDeliveryStatuses()) {
        return nullptr;
    }
    return std::make_unique<ServiceSoapStatusSource>(session.zerevClient(), settings.sms_user, settings.sms_pass);
}

QList<int> batchSizes(int n)
{
    QList<int> sizes;
    if (n <= 0) {
        return sizes;
    }
    for (int i = 0; i <= n / 10; ++i) {
        sizes.append(std::min(10, n - i * 10));
    }
    return sizes;
}

UpdateResult updateStatuses(Database& db, DeliveryStatusSource* source, const Filter& filter, const Progress& progress)
{
    UpdateResult result;
    const SqlStatement selection = updateSelection(db.dialect(), filter);
    QStringList ids;
    {
        QSqlQuery q = db.exec(selection.sql, selection.binds);
        const int column = q.record().indexOf(QStringLiteral("RESPONSE_ID"));
        while (q.next()) {
            ids.append(q.value(column).toString());
        }
    }
    result.selected = int(ids.size());
    if (!source || ids.isEmpty()) {
        return result;
    }
    // Only a row whose status really changes is written (and counted).
    const QString update = QStringLiteral("update t_sms_sendbox set sts=:p1 where RESPONSE_ID=:p2 "
                                          "and (sts is null or sts <> :p3)");
    int done = 0;
    int start = 0;
    for (int size : batchSizes(int(ids.size()))) {
        const QStringList batch = ids.mid(start, size);
        start += size;
        const QStringList words = source->statuses(batch);
        ++result.requests;
        QMap<QString, int> changed;
        int rows = 0;
        db.transaction([&] {
            for (qsizetype j = 0; j < batch.size(); ++j) {
                if (j >= words.size()) {
                    break;
                }
                QSqlQuery q = db.exec(update, {{QStringLiteral(":p1"), words.at(j)},
                                               {QStringLiteral(":p2"), batch.at(j)},
                                               {QStringLiteral(":p3"), words.at(j)}});
                const int affected = q.numRowsAffected();
                if (affected > 0) {
                    changed[words.at(j)] += affected;
                    rows += affected;
                }
            }
        });
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            result.changed[it.key()] += it.value();
        }
        result.rowsChanged += rows;
        for (qsizetype j = 0; j < batch.size(); ++j) {
            ++done;
            if (progress) {
                progress(done, result.selected);
            }
        }
    }
    return result;
}

} // namespace sent
} // namespace venor
