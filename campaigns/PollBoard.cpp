/*
 * Drives one poll or competition screen: a list of headers (from DataModule) with one current row,
 * and for it the options, the received answers, the vote counts and the drawn winners. m_current
 * is the index into the header list, -1 for none; every change of it re-opens the options,
 * answers, results and winners datasets and emits currentChanged. Each editing method calls a
 * polls or winners function to change the database and then re-opens only the datasets that change
 * affects. Errors from those functions and validation failures leave as venor::Error.
 */
#include "PollBoard.h"

#include "DataModule.h"
#include "Dataset.h"
#include "Error.h"

namespace venor
{

    // The answers, results and winners datasets are created with column-to-caption pairs and
    // parented to this board, while headers and options belong to DataModule.
    PollBoard::PollBoard(DataModule& data, CampaignKind kind, QObject* parent)
        : QObject(parent)
        , m_data(data)
        , m_kind(kind)
        , m_answers(new Dataset(QStringLiteral("QT_sms_Inbox"),
                                QString(),
                                {{QStringLiteral("FROM_NUM"), QStringLiteral("فرستنده")},
                                 {QStringLiteral("Receive_DT"), QStringLiteral("تاریخ دریافت")},
                                 {QStringLiteral("Receive_SA"), QStringLiteral("ساعت دریافت")},
                                 {QStringLiteral("SMS_TEXT"), QStringLiteral("متن پیام")}},
                                this))
        , m_results(new Dataset(QStringLiteral("QVoteResults"),
                                QString(),
                                {{QStringLiteral("SMS_OPTION"), QStringLiteral("گزینه نظر سنجی/مسابقه")},
                                 {QStringLiteral("SMS_OPTION_SYNONYM"), QStringLiteral("پاسخ متناظر گزینه")},
                                 {QStringLiteral("IS_Correct"), QStringLiteral("پاسخ صحیح")},
                                 {QStringLiteral("VOTES"), QStringLiteral("تعداد آرا")}},
                                this))
        , m_winners(new Dataset(QStringLiteral("QVoteWinners"),
                                QString(),
                                {{QStringLiteral("DRAW_ID"), QStringLiteral("شماره قرعه کشی")},
                                 {QStringLiteral("DRAW_SEED"), QStringLiteral("کد قرعه کشی")},
                                 {QStringLiteral("DRAW_DT"), QStringLiteral("تاریخ قرعه کشی")},
                                 {QStringLiteral("DRAW_SA"), QStringLiteral("ساعت قرعه کشی")},
                                 {QStringLiteral("WIN_RANK"), QStringLiteral("رتبه")},
                                 {QStringLiteral("FROM_NUM"), QStringLiteral("شماره برنده")},
                                 {QStringLiteral("SMS_TEXT"), QStringLiteral("پاسخ")},
                                 {QStringLiteral("Receive_DT"), QStringLiteral("تاریخ دریافت")}},
                                this))
    {
    }

    // The shared header dataset of DataModule; the board re-opens it but does not own it.
    Dataset* PollBoard::headers() const
    {
        return m_data.QT_Sms_Vote;
    }

    Dataset* PollBoard::options() const
    {
        return m_data.QT_Sms_Vote_Dt;
    }

    // Returns 0 when no row is current, and that 0 is passed on as the vote id to the option,
    // result and winner lists.
    qint64 PollBoard::currentVoteId() const
    {
        const auto header = currentHeader();
        return header ? header->voteId : 0;
    }

    // No header when the list is closed or m_current is out of range; only the four header columns
    // are read, on demand from the current row.
    std::optional<polls::Header> PollBoard::currentHeader() const
    {
        Dataset* list = headers();
        if (m_current < 0 || !list->isOpen() || m_current >= list->rowCount()) {
            return std::nullopt;
        }
        polls::Header h;
        h.voteId = list->value(m_current, QStringLiteral("VOTE_ID")).toLongLong();
        h.title = list->value(m_current, QStringLiteral("VOTE_TITLE")).toString();
        h.begin = list->value(m_current, QStringLiteral("BEGIN_DT")).toString();
        h.end = list->value(m_current, QStringLiteral("END_DT")).toString();
        return h;
    }

    void PollBoard::open()
    {
        const SqlStatement list = polls::headerList(m_kind);
        headers()->open(m_data.database(), list.sql, list.binds);
        headers()->fetchAll();
        // Reset before selecting so a reopened list does not keep a row index from the old one.
        m_current = -1;
        // A non-empty list makes its first row current, which runs the selection change once.
        if (headers()->rowCount() > 0) {
            select(0);
        }
        // select(0) has already opened these lists with the dated answers; they are opened again
        // here so the final answer list is the undated one, and currentChanged fires twice for a
        // non-empty list.
        const qint64 voteId = currentVoteId();
        const SqlStatement opts = polls::options(voteId);
        options()->open(m_data.database(), opts.sql, opts.binds);
        // The first list after opening carries no date condition.
        showAnswers(polls::undatedAnswers(voteId));
        refreshResults();
        refreshWinners();
        Q_EMIT currentChanged(m_current);
    }

    void PollBoard::select(int row)
    {
        // Any row outside the list, -1 included, clears the current header; the lists are then
        // opened for vote 0 and an empty header.
        m_current = (row >= 0 && row < headers()->rowCount()) ? row : -1;
        const auto header = currentHeader();
        const SqlStatement opts = polls::options(header ? header->voteId : 0);
        options()->open(m_data.database(), opts.sql, opts.binds);
        showAnswers(polls::datedAnswers(header ? *header : polls::Header{}));
        refreshResults();
        refreshWinners();
        Q_EMIT currentChanged(m_current);
    }

    void PollBoard::showAnswers(const SqlStatement& statement)
    {
        // Kept so deleteAnswer can re-run the same list, dated or undated, after a deletion.
        m_answersStatement = statement;
        m_answers->open(m_data.database(), statement.sql, statement.binds);
    }

    void PollBoard::refreshResults()
    {
        const SqlStatement s = polls::results(m_data.dialect(), currentVoteId());
        m_results->open(m_data.database(), s.sql, s.binds);
    }

    void PollBoard::refreshWinners()
    {
        const SqlStatement s = winners::list(currentVoteId());
        m_winners->open(m_data.database(), s.sql, s.binds);
    }

    void PollBoard::createHeader(const QString& title, const QString& begin, const QString& end)
    {
        const qint64 voteId = polls::createHeader(m_data.database(), m_kind, title, begin, end);
        const SqlStatement list = polls::headerList(m_kind);
        headers()->open(m_data.database(), list.sql, list.binds);
        headers()->fetchAll();
        int row = -1;
        // If the new id is listed more than once, the last such row is selected; if it is not
        // listed, row stays -1 and select clears the current header.
        for (int r = 0; r < headers()->rowCount(); ++r) {
            if (headers()->value(r, QStringLiteral("VOTE_ID")).toLongLong() == voteId) {
                row = r;
            }
        }
        select(row);
    }

    void PollBoard::addOption(const QString& option, const QString& synonym, bool correct)
    {
        const auto header = currentHeader();
        // The header is passed as a pointer, null when none is current; only the options and
        // results are re-opened afterwards.
        polls::addOption(m_data.database(), m_kind, header ? &*header : nullptr, option, synonym, correct);
        const SqlStatement opts = polls::options(header->voteId);
        options()->open(m_data.database(), opts.sql, opts.binds);
        refreshResults();
    }

    void PollBoard::deleteHeader()
    {
        const auto header = currentHeader();
        if (!header) {
            throw Error(polls::noHeaderMessage(m_kind));
        }
        const int row = m_current;
        polls::deleteHeader(m_data.database(), header->voteId);
        const SqlStatement list = polls::headerList(m_kind);
        headers()->open(m_data.database(), list.sql, list.binds);
        headers()->fetchAll();
        // Keeps the same position when possible: deleting row 2 of three leaves two rows and
        // selects row 1; deleting the only row gives min(0, -1) = -1 and clears the selection.
        select(std::min(row, headers()->rowCount() - 1));
    }

    void PollBoard::deleteOption(int row)
    {
        // An out-of-range row is ignored without an error; the option's ID is read from the
        // options dataset row.
        if (row < 0 || row >= options()->rowCount()) {
            return;
        }
        polls::deleteOption(m_data.database(), options()->value(row, QStringLiteral("ID")).toLongLong());
        const SqlStatement opts = polls::options(currentVoteId());
        options()->open(m_data.database(), opts.sql, opts.binds);
        refreshResults();
    }

    void PollBoard::deleteAnswer(int row)
    {
        if (row < 0 || row >= m_answers->rowCount()) {
            return;
        }
        // The answer's ID comes from the answers dataset, and the list is re-run with the
        // statement it was last opened with.
        polls::deleteAnswer(m_data.database(), m_answers->value(row, QStringLiteral("ID")).toLongLong());
        showAnswers(m_answersStatement);
        refreshResults();
    }

    winners::Draw PollBoard::drawWinners(const QString& countText, const QString& seedText)
    {
        const auto header = currentHeader();
        if (!header) {
            throw Error(polls::noHeaderMessage(m_kind));
        }
        // Checks run in order: a current header, then the count, then the seed; the first failure
        // throws its own message.
        const std::optional<int> count = winners::parseCount(countText);
        if (!count) {
            throw Error(winners::countInvalidMessage());
        }
        bool seedOk = false;
        // seedOk false means the text was invalid; a valid but empty result takes a fresh seed for
        // the draw.
        const std::optional<quint32> seed = winners::parseSeed(seedText, &seedOk);
        if (!seedOk) {
            throw Error(winners::seedInvalidMessage());
        }
        const winners::Draw draw =
            winners::draw(m_data.database(), header->voteId, *count, seed ? *seed : winners::freshSeed());
        // Only the winners list changes with a draw, so results and answers are not re-opened.
        refreshWinners();
        return draw;
    }

} // namespace venor
