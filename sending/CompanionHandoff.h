#pragma once

#include "SendCore.h"

#include <QList>
#include <QString>

namespace venor
{

    class DataModule;
    class RowSource;
    class SqlDialect;
    struct SendRow;

    // One message queued for the companion program: its text and number (both empty for a row that
    // cannot be sent, which is queued as such so the queue keeps the list's rows).
    struct OutboxPair
    {
        QString text;
        QString number;
    };

    // What a hand-off did.
    struct HandoffResult
    {
        enum class Outcome
        {
            Queued, // rows written to T_Outbox and the companion program run
            Pending, // this workstation still has a list waiting today: nothing queued
            NumberRange, // "err!!": nothing queued
            Refused, // a text or number does not fit T_Outbox: nothing queued, program not run
            Failed, // a database error: nothing queued (one transaction), program not run
        };
        Outcome outcome = Outcome::Queued;
        int queued = 0; // rows written
        int progress = 0; // how far the progress bar moves
        bool programStarted = false;
        QStringList messages; // to show, in order
        QString error; // Refused, Failed
    };

    // The gateways served by the companion program VenorSmsUrl.exe: the list goes into T_Outbox
    // for this workstation and the program, started beside our own executable, sends it and marks
    // each row. A list is queued in one transaction, so a failed insert leaves nothing half queued
    // that would block the next hand-off.
    class CompanionHandoff
    {
    public:
        // The widths of the outbox columns.
        static constexpr int kTextLength = 250; // MsgText
        static constexpr int kNumberLength = 15; // MsgMobNum

        static const QString kPending;
        static const QString kStartFailed;
        // "VenorSmsUrl.exe" on Windows, "VenorSmsUrl" elsewhere.
        static QString programName();

        explicit CompanionHandoff(DataModule& data);

        // BtnListClick: builds the pairs of the mode, queues them and runs the program in
        // programFolder (the folder of our executable), waiting for it while events keep running.
        HandoffResult run(SendMode mode,
                          const QString& text,
                          const QString& singleNumber,
                          RowSource* rows,
                          const QString& workstation,
                          const QString& programFolder);

        // MsgType of a mode ("SingleMsg", "OtherMsg", "AqsatMsg", "AdvMsg", "NormalMsg"; empty for the
        // number range).
        static QString kindFor(SendMode mode);
        // The pair of a list row: its text and number, or empty for a black-listed or short number
        // or a text that came out empty.
        static OutboxPair pairFor(const SendRow& row);

        // True when this workstation has rows queued today that the companion has not dealt with.
        bool hasPending(const QString& workstation) const;
        // The pending check, then every pair in one transaction. False (nothing queued) when rows
        // are pending; throws venor::Error when the database fails.
        bool Add2Outbox(const QList<OutboxPair>& rows, const QString& kind, const QString& workstation);
        // Starts folder/fileName and waits until it ends, keeping the event loop running. False
        // when it could not be started.
        static bool OpenPrgNew(const QString& folder, const QString& fileName);

        static QString pendingSql(const SqlDialect& d);
        static QString insertSql(const SqlDialect& d);

    private:
        DataModule& m_data;
    };

} // namespace venor
