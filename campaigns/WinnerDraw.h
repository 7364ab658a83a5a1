#pragma once

#include "PollStore.h"

#include <QList>
#include <QString>
#include <optional>

namespace venor
{

    class Database;

    // The winner draw of a competition: K winners drawn uniformly among the numbers whose first
    // answer within the competition's period is a correct option. The draw depends only on its seed
    // and on the eligible numbers (taken in the order of their text), so drawing again with the same
    // seed over the same answers gives the same winners. Every draw is kept in T_Sms_Vote_Winner
    // with its number, seed and date; an earlier draw is never overwritten.
    namespace winners
    {

        struct Candidate
        {
            QString number;
            qint64 inboxId = 0;
            QString text;
            QString receiveDate;
            QString receiveTime;
        };

        struct Draw
        {
            qint64 drawId = 0;
            quint32 seed = 0;
            QList<Candidate> winners; // in drawn order: rank 1 first
        };

        // k distinct indices of 0..population-1, in drawn order; the same seed always gives the same
        // indices, on every platform (own uniform reduction over a 64-bit Mersenne twister).
        QList<int> pick(quint32 seed, int population, int k);

        // The eligible numbers, ordered by their text.
        QList<Candidate> eligible(Database& db, qint64 voteId);

        // The typed number of winners (Persian digits accepted); nullopt when it is not a whole
        // number above 0.
        std::optional<int> parseCount(const QString& typed);
        // The typed seed; empty text asks for a fresh one (nullopt with ok true); ok false when the text
        // is not a whole number 0..4294967295.
        std::optional<quint32> parseSeed(const QString& typed, bool* ok);
        quint32 freshSeed();

        QString countInvalidMessage();
        QString seedInvalidMessage();
        QString noCorrectOptionMessage();
        QString tooFewMessage(int eligible, int wanted);
        QString drawnMessage(const Draw& draw);

        // Draws and stores k winners of the competition voteId. Throws venor::Error with the refusal
        // (no correct option, fewer eligible numbers than k) or the database's text; nothing is stored
        // then.
        Draw draw(Database& db, qint64 voteId, int k, quint32 seed);

        // The stored winners of a competition, newest draw first, by rank.
        polls::Statement list(qint64 voteId);
        // The statements a draw writes with: the last draw and row keys, and one winner's row.
        QString lastDrawIdSql();
        QString lastWinnerIdSql();
        QString insertWinnerSql();

    } // namespace winners
} // namespace venor
