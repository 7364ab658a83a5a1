#pragma once

#include "SendLedger.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace venor
{

    class DataModule;
    class GatewaySession;
    class RowSource;

    // Who receives a send, by the active criterion of the main window, in the order the send tests
    // them: the single number, the other-recipient group, instalments, the advanced selection, the
    // number range (which cannot be sent) and every other criterion (the party lists).
    enum class SendMode
    {
        Single = 1,
        OtherGroup = 2,
        Instalments = 3,
        Advanced = 4,
        NumberRange = 5,
        Parties = 6
    };

    // What to do with the numbers of a list that already received the same text today.
    enum class DuplicateChoice
    {
        Ask,
        SkipSent,
        SendAll,
        Cancel
    };

    // The numbers of a list that already received the same text today, found before anything is sent.
    struct DuplicateCount
    {
        int rows = 0; // rows of the list
        int alreadySent = 0; // of them, numbers logged today with the same text
    };

    // One batch as it reaches the gateway: numbers (masked for black-listed rows, empty for short
    // numbers) and, for the gateways that take one text per number, the texts.
    struct SendBatch
    {
        int index = 0; // from 1
        int count = 0; // batches in all
        QStringList numbers;
        QStringList texts; // one per number, or a single text for the whole batch
    };

    // Counts of one send, kept up to date batch by batch.
    struct SendSummary
    {
        enum class Outcome
        {
            Completed, // every batch was handed over (or the list was empty)
            Stopped, // the operator stopped after a batch
            Cancelled, // answered "cancel" at the duplicate question
            Refused, // refused before anything was sent (text too long, list unreadable, ...)
            NothingSent, // the gateway key has no such send
            Failed, // a gateway or database failure ended the send; error holds it
        };

        Outcome outcome = Outcome::Completed;
        int rows = 0; // rows of the list (1 for a single number)
        int batches = 0; // batches to send
        int batchesSent = 0; // batches handed to the gateway
        int handedOver = 0; // numbers the gateway took and confirmed with an id
        int withoutId = 0; // numbers the gateway took without giving an id for them
        int notConfirmed = 0; // numbers the gateway answered with a failure page or word
        int refused = 0; // numbers of batches the gateway refused as a whole
        int skipped = 0; // numbers skipped as already sent today
        int emptySlots = 0; // rows whose number is too short to send (an empty slot)
        int masked = 0; // black-listed rows, sent masked
        int emptyTexts = 0; // rows whose own text came out empty: never sent
        int repeated = 0; // rows whose number and text came earlier in the same list: sent once
        int claimedElsewhere = 0; // numbers another send claimed first (another workstation or process)
        int resent = 0; // numbers sent again on purpose over an earlier send of the same text today
        int logged = 0; // numbers written to the sent log
        // Numbers whose batch may have reached the gateway without an answer (a dropped connection,
        // a timeout, a log that could not be written): never sent again by themselves.
        QStringList uncertain;
        QString error; // Failed, Refused, NothingSent: why, in Persian
        QStringList messages; // what to tell the operator at the end, in order (Completed, Stopped)

        // Numbers handed to the gateway in any form (confirmed, without id, not confirmed).
        int reached() const
        {
            return handedOver + withoutId + notConfirmed;
        }
    };

    // What the send asks and tells while it runs. The window shows boxes and the progress; the
    // command line writes to its streams; tests record.
    class SendObserver
    {
    public:
        virtual ~SendObserver() = default;
        // Asked once, before the first batch, when numbers of the list already got the text today.
        virtual DuplicateChoice askDuplicates(const DuplicateCount&)
        {
            return DuplicateChoice::Cancel;
        }
        // A message to show at this point of the send (a gateway's notice, the advanced list's
        // message after each batch).
        virtual void notice(const QString&)
        {
        }
        // Before a batch goes out; with a dry run the batch is only reported here.
        virtual void batchStarting(const SendBatch&)
        {
        }
        // After each batch: rowsDone of rows. Returning false stops the send after this batch.
        virtual bool batchDone(const SendBatch&, int /*rowsDone*/, const SendSummary&)
        {
            return true;
        }
    };

    // One send of the send action.
    struct SendRequest
    {
        SendMode mode = SendMode::Parties;
        QString text; // the editor text
        QString singleNumber; // Single: the number as typed
        QString scheduledDate; // the scheduled-send date (yyyy/mm/dd), empty for an immediate send
        RowSource* rows = nullptr; // list modes
        // Each row goes out with its own text (the list's ParamText), grouped by text for a gateway
        // that takes one text per batch; otherwise every row gets the editor text.
        bool parametric = false;
        // What the send ledger records the send as.
        SendLedger::CampaignKind campaign = SendLedger::CampaignKind::Send;
        QString description; // the criterion, reminder or schedule, for the campaign
        int reminderId = 0;
        DuplicateChoice duplicates = DuplicateChoice::Ask;
        bool dryRun = false; // build and report the batches, send and log nothing
    };

    // The send without widgets, as a pipeline over the session's gateway: read and check the list,
    // choose what to skip, cut it into batches of 80 (black-listed numbers masked, short ones as empty
    // slots), claim each batch's numbers in the send ledger, hand the batch to the gateway, log what
    // the gateway took, and sum up. A single number is a one-number send of the same pipeline.
    // Gateway requests are never repeated: a failure ends the send where it stands, the batches before
    // it stay sent and logged, and a batch whose answer was lost stays claimed as uncertain, so no
    // later send (here, in another process or on another workstation) sends it again by itself.
    //
    // The companion program's gateways are not sent here (see CompanionHandoff).
    class SendCore
    {
    public:
        static constexpr int kBatchSize = 80;

        // workstation: the machine the ledger records the claims under.
        SendCore(DataModule& data, GatewaySession& session, QString workstation = {});

        SendSummary send(const SendRequest& request, SendObserver& observer);

        // The refusals of the send action before its confirmation; empty when the text may be sent.
        // structure: 0 not chosen, 1 fixed, 2 parametric. A fixed text may not hold a placeholder.
        static QString checkText(const QString& text, int structure);
        // The first placeholder of the text library that the text still holds; empty when none.
        static QString unfilledPlaceholder(const QString& text);

        // The highest t_sms_sendbox id after the last logged batch of this send core.
        qint64 lastLoggedId() const
        {
            return m_lastLoggedId;
        }

        // A black-listed number as it is handed to the gateway: its first 8 characters and "***".
        static QString masked(const QString& mob);

        // Texts shown to the operator.
        static const QString kEmptyText;
        static const QString kNoStructure;
        static const QString kConfirm;
        static const QString kListSent; // ".پیامهای مورد نظر ارسال گردید"
        static const QString kSingleSent; // ".پیام ارسال گردید"
        static const QString kSendFailed; // ".خطا در ارسال پیام!لطفا با واحد پشتیبانی تماس حاصل فرمایید"
        static const QString kNoCredit;
        static const QString kBlocked;
        static const QString kNumberRange; // "err!!"
        static QString successNotice(const QString& id);
        // The box after a single number when the gateway's answer was not a confirmation.
        static QString notConfirmedNotice(const QString& answer);
        // The refusals of a text or number that the log's columns cannot hold.
        static QString tooLongText(int length, int limit);
        static QString tooLongNumberText(const QString& number, int limit);
        // The duplicate question, with its counts.
        static QString duplicateQuestion(const DuplicateCount& count);
        // The error box of a failed send: the failure and how far the send got.
        static QString failureMessage(const SendSummary& summary);
        // What the operator is told of the uncertain numbers of a send; empty when there are none.
        static QString uncertainMessage(const SendSummary& summary);

    private:
        SendSummary sendSingle(const SendRequest& request, SendObserver& observer);
        QList<qint64>
        claimSingle(SendLedger& ledger, const SendRequest& request, SendObserver& observer, SendSummary& s);

        DataModule& m_data;
        GatewaySession& m_session;
        QString m_workstation;
        qint64 m_lastLoggedId = 0;
    };

} // namespace venor
