#pragma once

#include "SentHistory.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>

namespace venor {

class Database;
class ServiceSoapClient;
struct RuntimeSettings;

// Asks the gateway for the delivery status of message ids: one status word per id, in order. An
// answer may hold fewer words than ids; the ids without a word keep their status.
class DeliveryStatusSource
{
public:
    virtual ~DeliveryStatusSource() = default;
    // One request per call, never repeated; throws venor::Error on a transport or service failure.
    virtual QStringList statuses(const QStringList& ids) = 0;
};

// GetSMSStatus of the zerev gateway's ServiceSoap contract, with the account's user and password.
class ServiceSoapStatusSource : public DeliveryStatusSource
{
public:
    ServiceSoapStatusSource(std::shared_ptr<ServiceSoapClient> client, QString user, QString password);
    QStringList statuses(const QStringList& ids) override;

private:
    std::shared_ptr<ServiceSoapClient> m_client;
    QString m_user;
    QString m_password;
};

namespace sent {

// The source to ask when the configured gateway answers delivery statuses: the ServiceSoap client
// (the one of start-up when there is one); none for a gateway that gives no statuses: the update
// then asks nothing.
std::unique_ptr<DeliveryStatusSource> statusSourceFor(const RuntimeSettings& settings);
// What the window says instead of success when the gateway of providerKey is never asked.
QString noStatusesText(const QString& providerKey);
// The failure when GetSMSStatus answers no status but an Error text.
QString statusRefusedText(const QString& gatewayError);

struct UpdateResult
{
    int selected = 0;           // rows of the update's selection
    int requests = 0;           // GetSMSStatus calls made
    int rowsChanged = 0;        // rows whose STS now differs from before
    QMap<QString, int> changed; // new status word -> rows changed to it
};

// (done, total) after each id of a batch; total is the selection's row count.
using Progress = std::function<void(int done, int total)>;

// The delivery-status update: selects the rows (updateSelection), asks source in batches of at
// most 10 ids in the selection's order (a count that is a multiple of 10 ends with an empty
// batch) and stores each returned word on every row carrying that RESPONSE_ID. Each batch's
// words are stored in one transaction; a failure ends the update by throwing venor::Error, and
// the batches stored before it keep their status. Without a source nothing is asked.
UpdateResult updateStatuses(Database& db, DeliveryStatusSource* source, const Filter& filter,
                            const Progress& progress = {});

// The batch sizes for a selection of n rows: 25 -> 10, 10, 5; 20 -> 10, 10, 0; 0 -> none.
QList<int> batchSizes(int n);

} // namespace sent
} // namespace venor
