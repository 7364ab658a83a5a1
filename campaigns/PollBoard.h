#pragma once

#include "PollStore.h"
#include "WinnerDraw.h"

#include <QObject>
#include <optional>

namespace venor
{

    class DataModule;
    class Dataset;

    // What the poll window and the competition window do, without widgets: the header list of one
    // kind, the current header's options, its answers, its votes per option and (for competitions)
    // its drawn winners. Every action throws venor::Error with the text to show; the lists then stay
    // as they were.
    //
    // The header and option lists are the data module's shared datasets; the answers, results and
    // winners are the board's own. Right after opening, the answers of the first header are every
    // stored answer of any date; once another header becomes current they are those within its period.
    class PollBoard : public QObject
    {
        Q_OBJECT

    public:
        PollBoard(DataModule& data, CampaignKind kind, QObject* parent = nullptr);

        CampaignKind kind() const
        {
            return m_kind;
        }
        Dataset* headers() const;
        Dataset* options() const;
        Dataset* answers() const
        {
            return m_answers;
        }
        Dataset* results() const
        {
            return m_results;
        }
        Dataset* winners() const
        {
            return m_winners;
        }

        // Opening the window: the headers of this kind, the first one current.
        void open();
        // Another header row becomes current (-1: none).
        void select(int row);
        int currentRow() const
        {
            return m_current;
        }
        std::optional<polls::Header> currentHeader() const;

        // The new header becomes current, with empty option and answer lists.
        void createHeader(const QString& title, const QString& begin, const QString& end);
        // Adds an option to the current header; the answers list follows at the next selection change.
        void addOption(const QString& option, const QString& synonym, bool correct);
        // Deletes the current header with its options (the caller asked first); the row that takes its
        // place becomes current.
        void deleteHeader();
        void deleteOption(int row);
        void deleteAnswer(int row);
        // Draws winners of the current competition; empty seed text draws a fresh seed.
        winners::Draw drawWinners(const QString& countText, const QString& seedText);

    Q_SIGNALS:
        // The current header changed (also to -1) and every list now shows it.
        void currentChanged(int row);

    private:
        void showAnswers(const SqlStatement& statement);
        void refreshResults();
        void refreshWinners();
        qint64 currentVoteId() const;

        DataModule& m_data;
        CampaignKind m_kind;
        Dataset* m_answers;
        Dataset* m_results;
        Dataset* m_winners;
        SqlStatement m_answersStatement;
        int m_current = -1;
    };

} // namespace venor
