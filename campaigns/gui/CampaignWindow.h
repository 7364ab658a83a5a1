#pragma once

#include "PollStore.h"

#include <QDialog>

class QCheckBox;
class QChartView;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace venor
{

    class CorrectOptionHighlight;
    class DataModule;
    class PollBoard;

    // The poll window (FTVote) and the competition window (FCompetition): one class, told apart by
    // the kind it works on. It creates and deletes headers and options, lists the current header's
    // answers, shows its votes per option as a bar chart and, for competitions, draws winners.
    // Every action goes to a PollBoard; the window shows its refusals and errors.
    class CampaignWindow : public QDialog
    {
        Q_OBJECT

    public:
        CampaignWindow(DataModule& data, CampaignKind kind, QWidget* parent = nullptr);

        PollBoard* board() const
        {
            return m_board;
        }

        void FormShow();
        void BitBtn1Click(); // create header
        void BitBtn2Click(); // add option
        void BitBtn3Click(); // export headers
        void BitBtn4Click(); // delete header (asks)
        void BitBtn5Click(); // export options
        void BitBtn6Click(); // delete option (asks)
        void BitBtn7Click(); // export answers
        void BitBtn8Click(); // delete answer (does not ask)
        void drawClick(); // competitions: draw winners
        void exportResultsClick();
        void exportWinnersClick();

        // Esc or closing the window while a new poll (competition) or option is half typed asks before
        // the typed text is thrown away.
        void reject() override;
        static QString discardQuestion(CampaignKind kind);
        static QString savedNote(CampaignKind kind, const QString& title);

        // The background of an option row: the highlight for a correct option.
        static QColor correctColor();

    protected:
        void showEvent(QShowEvent* event) override;

    private:
        void buildDraw(QGroupBox* group);
        void afterCurrentChanged(int row);
        void headerGridMoved();
        void refreshChart();
        void applyColumns();

        DataModule& m_data;
        CampaignKind m_kind;
        PollBoard* m_board;
        CorrectOptionHighlight* m_highlight;
        QLineEdit* m_title;
        QLineEdit* m_begin;
        QLineEdit* m_end;
        QLineEdit* m_option;
        QLineEdit* m_synonym;
        QCheckBox* m_correct;
        QTableView* m_headers;
        QTableView* m_options;
        QTableView* m_answers;
        QTableView* m_winners = nullptr;
        QLineEdit* m_winnerCount = nullptr;
        QLineEdit* m_seed = nullptr;
        QChartView* m_chart;
        bool m_syncing = false;
    };

} // namespace venor
