#pragma once

#include "CycleRunner.h"
#include "SentHistory.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>

namespace venor
{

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

    namespace sent
    {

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
            int selected = 0; // rows of the update's selection
            int requests = 0; // GetSMSStatus calls made
            int rowsChanged = 0; // rows whose STS now differs from before
            QMap<QString, int> changed; // new status word -> rows changed to it
        };

        // (done, total) after each id of a batch; total is the selection's row count.
        using Progress = std::function<void(int done, int total)>;

        // The delivery-status update: selects the rows (updateSelection), asks source in batches of at
        // most 10 ids in the selection's order (a count that is a multiple of 10 ends with an empty
        // batch) and stores each returned word on every row carrying that RESPONSE_ID. Each batch's
        // words are stored in one transaction; a failure ends the update by throwing venor::Error, and
        // the batches stored before it keep their status. Without a source nothing is asked.
        UpdateResult
        updateStatuses(Database& db, DeliveryStatusSource* source, const Filter& filter, const Progress& progress = {});

        // The statement storing one status word on the rows of one RESPONSE_ID (:p1 the word, :p2 the
        // id, :p3 the word again), and the condition appended to a selection that leaves out the
        // messages the follow-up gave up.
        QString statusWriteSql();
        QString notGivenUpCondition();

        // The batch sizes for a selection of n rows: 25 -> 10, 10, 5; 20 -> 10, 10, 0; 0 -> none.
        QList<int> batchSizes(int n);

        // The two words after which a message's status never changes: "SentToMobile", "FailedToMobile".
        bool isFinal(const QString& word);

        // The follow-up of delivery statuses in the periodic cycle, from Inbound.ini:
        //
        //   [Statuses]
        //   EveryMinutes=5       ; at most one follow-up every so many minutes; 0: every cycle
        //   Days=3               ; asks about the messages sent in the last so many days
        //   GiveUpAfterDays=7    ; a message still not final this many days after its send is given up
        struct FollowUpSettings
        {
            int everyMinutes = 5;
            int days = 3;
            int giveUpAfterDays = 7;

            // Missing file or keys keep the defaults; throws venor::Error naming a value that is not a
            // whole number in its range (EveryMinutes 0-1440, Days 0-365, GiveUpAfterDays 1-3650).
            static FollowUpSettings read(const QString& folder);
        };

        struct FollowUpResult
        {
            int givenUp = 0; // messages given up by this round
            UpdateResult update; // what was asked and what changed
        };

        // T_Status_Given_Up: one row per message (its t_sms_sendbox ID) whose status stayed non-final
        // past the set age, with the day it was given up and the status it had. Neither the follow-up
        // nor the window's update asks about such a message again. Made on SQLite when missing.
        void ensureGivenUpTable(Database& db);
        // The messages the follow-up asks about: sent (not through AtlasSoft) within the last days, with
        // a gateway id, status not final, not given up; ordered by ID.
        SqlStatement followUpSelection(const SqlDialect& d, const FollowUpSettings& settings);
        // Records the non-final messages older than giveUpAfterDays as given up (once each).
        SqlStatement giveUpStatement(const SqlDialect& d, const FollowUpSettings& settings);

        // One follow-up: gives up the messages past the age, then asks about the rest in batches of ten
        // as updateStatuses does. Throws venor::Error like updateStatuses.
        FollowUpResult followUp(Database& db, DeliveryStatusSource* source, const FollowUpSettings& settings);

        // The follow-up as the periodic cycle runs it: at most once every everyMinutes (the clock is
        // the computer's unless a test sets one). Lives on the cycle's thread.
        class StatusFollowUp
        {
        public:
            using Clock = std::function<QDateTime()>;
            explicit StatusFollowUp(FollowUpSettings settings, Clock clock = {});

            const FollowUpSettings& settings() const
            {
                return m_settings;
            }
            bool isDue() const;
            // Runs a follow-up when due and returns true; false (nothing asked) when not due. A round
            // that throws counts as run: the next one waits its turn, the gateway is not pressed.
            bool runIfDue(Database& db, DeliveryStatusSource* source, FollowUpResult* result);

        private:
            FollowUpSettings m_settings;
            Clock m_clock;
            QDateTime m_lastRun;
        };

        // The follow-up as a step of the periodic cycle: asks through the cycle's zerev client with the
        // cycle's account, only when the account's gateway gives statuses, at most every everyMinutes.
        StatusStep statusCycleStep(const FollowUpSettings& settings, StatusFollowUp::Clock clock = {});

    } // namespace sent
} // namespace venor
