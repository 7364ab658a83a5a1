/*
 * Builds and runs the modal dialog for a poll or a competition. It holds a form for a new header
 * with its period, a form for a new option, grids of headers, options and received answers, and a
 * bar chart of votes per option; a competition also gets a winner draw. PollBoard holds the data
 * and does the work: the window passes it typed text and grid rows through ui::guarded, and
 * redraws when the board's current header changes. afterCurrentChanged and headerGridMoved keep
 * the header grid and the board on the same row, with m_syncing stopping each one from triggering
 * the other.
 */
#include "CampaignWindow.h"
#include "TextDirection.h"

#include "CampaignCharts.h"
#include "Controls.h"
#include "DataModule.h"
#include "Dataset.h"
#include "DateBox.h"
#include "DesktopExport.h"
#include "Error.h"
#include "GridColumns.h"
#include "Guarded.h"
#include "Jalali.h"
#include "MessageBox.h"
#include "PollBoard.h"
#include "StatusNote.h"

#include <QChartView>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace venor
{

    // The options as the grid shows them: a correct option's row on the highlight colour, the
    // correctness as a check mark.
    class CorrectOptionHighlight : public QIdentityProxyModel
    {
    public:
        explicit CorrectOptionHighlight(Dataset* options, QObject* parent)
            : QIdentityProxyModel(parent)
            , m_options(options)
        {
            // The proxy wraps the dataset directly, so its row numbers are the dataset's rows, and
            // data can read the dataset by index.row().
            setSourceModel(options);
        }

        QVariant data(const QModelIndex& index, int role) const override
        {
            // The column is looked up on every call. When the dataset has no IS_Correct column, no
            // row counts as correct and no column gets a check mark.
            const int correctColumn = m_options->columnIndex(QStringLiteral("IS_Correct"));
            const bool correct =
                correctColumn >= 0 && m_options->value(index.row(), QStringLiteral("IS_Correct")).toBool();
            // A correct option colours its whole row, whichever column is asked for.
            if (role == Qt::BackgroundRole && correct) {
                return CampaignWindow::correctColor();
            }
            if (index.column() == correctColumn) {
                if (role == Qt::CheckStateRole) {
                    return correct ? Qt::Checked : Qt::Unchecked;
                }
                // In the correctness column the check mark stands alone, and the raw value is not
                // also written as text.
                if (role == Qt::DisplayRole) {
                    return QVariant();
                }
            }
            return QIdentityProxyModel::data(index, role);
        }

    private:
        // Not owned here: the dataset comes from the DataModule passed to the window.
        Dataset* m_options;
    };

    namespace
    {

        // Enter in a box moves on; it never presses a button.
        constexpr ui::EnterKey kEnterMovesOn = ui::EnterKey::NeverPresses;

        // The board refuses what the operator typed with its own text: told in an information box.
        const ui::OnFailure kRefused = ui::OnFailure().shownAs(MessageBox::Kind::Information);

        // The fields are filled by position, so both lists in captionsOf must keep this order; a
        // brace list fills the fields in declaration order.
        struct Captions
        {
            QString window, newHeader, title, newOption, option, addOption, headerList, optionList, exit, results;
            QString createHeader, period, deleteHeader, deleteOption;
        };

        // Any kind other than a competition gets the poll captions.
        Captions captionsOf(CampaignKind kind)
        {
            if (kind == CampaignKind::Competition) {
                return {QStringLiteral("سیستم هوشمند مسابقه پیام کوتاه"),
                        QStringLiteral("افزودن مسابقه جدید"),
                        QStringLiteral("عنوان مسابقه:"),
                        QStringLiteral(" افزودن گزینه مسابقه "),
                        QStringLiteral("گزینه مسابقه:"),
                        QStringLiteral("ثبت گزینه مسابقه"),
                        QStringLiteral(" لیست عناوین مسابقات"),
                        QStringLiteral("  لیست گزینه های مسابقه "),
                        QStringLiteral("خروج            "),
                        QStringLiteral("نتایج مسابقه"),
                        QStringLiteral("ثبت مسابقه"),
                        QStringLiteral("بازه زمانی مسابقه:"),
                        QStringLiteral("حذف مسابقه"),
                        QStringLiteral("حذف گزینه مسابقه")};
            }
            return {QStringLiteral("سیستم هوشمند نظر سنجی پیام کوتاه"),
                    QStringLiteral("افزودن نظر سنجی جدید"),
                    QStringLiteral("عنوان نظر سنجی:"),
                    QStringLiteral("افزودن گزینه نظرسنجی"),
                    QStringLiteral("گزینه نظر سنجی:"),
                    QStringLiteral("ثبت گزینه نظر سنجی"),
                    QStringLiteral("لیست نظر سنجی ها"),
                    QStringLiteral("لیست گزینه های نظر سنجی"),
                    QStringLiteral("خروج           "),
                    QStringLiteral("نتایج نظر سنجی"),
                    QStringLiteral("ثبت نظر سنجی"),
                    QStringLiteral("بازه زمانی اعتبار سنجی:"),
                    QStringLiteral("حذف نظرسنجی"),
                    QStringLiteral("حذف گزینه نظرسنجی")};
        }

        // Grids are read-only and select one whole row, because every action on a list works on
        // its current row.
        QTableView* grid(const char* name, QWidget* parent)
        {
            auto* g = new QTableView(parent);
            g->setObjectName(QString::fromLatin1(name));
            g->setEditTriggers(QAbstractItemView::NoEditTriggers);
            g->setSelectionBehavior(QAbstractItemView::SelectRows);
            g->setSelectionMode(QAbstractItemView::SingleSelection);
            // Each row is the text height plus 8 pixels.
            g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 8);
            g->verticalHeader()->hide();
            g->horizontalHeader()->setStretchLastSection(true);
            return g;
        }

        // Moves each button into a new row widget. The trailing stretch keeps the buttons together
        // at the row's start instead of spreading them across it.
        QWidget* buttonRow(QWidget* parent, std::initializer_list<QPushButton*> buttons)
        {
            auto* row = new QWidget(parent);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            for (QPushButton* b : buttons) {
                b->setParent(row);
                layout->addWidget(b);
            }
            layout->addStretch(1);
            return row;
        }

    } // namespace

    // m_board and m_highlight are children of the window, so Qt deletes them with it. m_highlight
    // wraps data.QT_Sms_Vote_Dt directly.
    CampaignWindow::CampaignWindow(DataModule& data, CampaignKind kind, QWidget* parent)
        : QDialog(parent)
        , m_data(data)
        , m_kind(kind)
        , m_board(new PollBoard(data, kind, this))
        , m_highlight(new CorrectOptionHighlight(data.QT_Sms_Vote_Dt, this))
    {
        const Captions c = captionsOf(kind);
        // The object name and every caption depend on kind.
        setObjectName(kind == CampaignKind::Competition ? QStringLiteral("FCompetition") : QStringLiteral("FTVote"));
        setWindowTitle(c.window);
        setModal(true);

        // New header.
        auto* headerGroup = new QGroupBox(c.newHeader, this);
        headerGroup->setObjectName(QStringLiteral("GroupBox1"));
        m_title = ui::edit("Edit1", headerGroup, ui::Typed::PersianText);
        m_begin = ui::edit("Edit2", headerGroup, ui::Typed::PersianText);
        m_end = ui::edit("Edit3", headerGroup, ui::Typed::PersianText);
        // Ten characters fit the placeholder exactly: four for the year, two each for month and
        // day, and two separators.
        for (QLineEdit* date : {m_begin, m_end}) {
            date->setPlaceholderText(QStringLiteral("----/--/--"));
            date->setMaxLength(10);
        }
        auto* createButton = ui::button("BitBtn1", c.createHeader, headerGroup, kEnterMovesOn);
        auto* headerLayout = new QGridLayout(headerGroup);
        headerLayout->addWidget(ui::label("Label1", c.title, headerGroup), 0, 0);
        headerLayout->addWidget(m_title, 0, 1, 1, 3);
        headerLayout->addWidget(ui::label("Label2", c.period, headerGroup), 1, 0);
        auto* period = new QHBoxLayout;
        period->addWidget(ui::label("LabelFrom", QStringLiteral("از"), headerGroup));
        period->addWidget(m_begin, 1);
        period->addWidget(ui::label("LabelTo", QStringLiteral("تا"), headerGroup));
        period->addWidget(m_end, 1);
        headerLayout->addLayout(period, 1, 1, 1, 2);
        headerLayout->addWidget(createButton, 1, 3);
        headerLayout->setColumnStretch(1, 1);
        headerLayout->setColumnStretch(2, 1);

        // New option.
        auto* optionGroup = new QGroupBox(c.newOption, this);
        optionGroup->setObjectName(QStringLiteral("GroupBox2"));
        m_option = ui::edit("Edit4", optionGroup, ui::Typed::PersianText);
        m_synonym = ui::edit("Edit5", optionGroup, ui::Typed::PersianText);
        m_correct = new QCheckBox(QStringLiteral("این گزینه پاسخ صحیح است"), optionGroup);
        m_correct->setObjectName(QStringLiteral("CheckBox1"));
        auto* addOptionButton = ui::button("BitBtn2", c.addOption, optionGroup, kEnterMovesOn);
        auto* optionLayout = new QGridLayout(optionGroup);
        optionLayout->addWidget(ui::label("Label3", c.option, optionGroup), 0, 0);
        optionLayout->addWidget(m_option, 0, 1);
        optionLayout->addWidget(ui::label("Label4", QStringLiteral("پاسخ متناظر گزینه:"), optionGroup), 1, 0);
        optionLayout->addWidget(m_synonym, 1, 1);
        optionLayout->addWidget(m_correct, 2, 1);
        optionLayout->addWidget(addOptionButton, 2, 2);
        optionLayout->setColumnStretch(1, 1);

        // Header list.
        auto* headerListGroup = new QGroupBox(c.headerList, this);
        headerListGroup->setObjectName(QStringLiteral("GroupBox3"));
        m_headers = grid("DBGrid1", headerListGroup);
        m_headers->setModel(m_board->headers());
        auto* headerList = new QVBoxLayout(headerListGroup);
        headerList->addWidget(m_headers, 1);
        auto* exportHeaders = ui::button("BitBtn3", QStringLiteral("خروجی اکسل"), headerListGroup, kEnterMovesOn);
        auto* deleteHeader = ui::button("BitBtn4", c.deleteHeader, headerListGroup, kEnterMovesOn);
        headerList->addWidget(buttonRow(headerListGroup, {exportHeaders, deleteHeader}));

        // Option list.
        auto* optionListGroup = new QGroupBox(c.optionList, this);
        optionListGroup->setObjectName(QStringLiteral("GroupBox4"));
        m_options = grid("DBGrid2", optionListGroup);
        // This grid's model is the highlight proxy, not a dataset, so applyColumns hands
        // showDatasetColumns the dataset alongside the grid.
        m_options->setModel(m_highlight);
        auto* optionList = new QVBoxLayout(optionListGroup);
        optionList->addWidget(m_options, 1);
        auto* deleteOption = ui::button("BitBtn6", c.deleteOption, optionListGroup, kEnterMovesOn);
        auto* exportOptions = ui::button("BitBtn5", QStringLiteral("خروجی اکسل"), optionListGroup, kEnterMovesOn);
        optionList->addWidget(buttonRow(optionListGroup, {deleteOption, exportOptions}));

        // Answers.
        auto* answerGroup = new QGroupBox(QStringLiteral("لیست پیامهای دریافتی"), this);
        answerGroup->setObjectName(QStringLiteral("GroupBox5"));
        m_answers = grid("DBGrid3", answerGroup);
        m_answers->setModel(m_board->answers());
        auto* answerList = new QVBoxLayout(answerGroup);
        answerList->addWidget(m_answers, 1);
        auto* deleteAnswer = ui::button("BitBtn8", QStringLiteral("حذف پیام    "), answerGroup, kEnterMovesOn);
        auto* exportAnswers = ui::button("BitBtn7", QStringLiteral("خروجی اکسل"), answerGroup, kEnterMovesOn);
        auto* exitButton = ui::button("BitBtn9", c.exit, answerGroup, kEnterMovesOn);
        answerList->addWidget(buttonRow(answerGroup, {deleteAnswer, exportAnswers, exitButton}));

        // Votes per option.
        auto* resultGroup = new QGroupBox(c.results, this);
        resultGroup->setObjectName(QStringLiteral("GroupBoxResults"));
        m_chart = campaignCharts::makeView(QStringLiteral("ChartVotes"), resultGroup);
        auto* resultLayout = new QVBoxLayout(resultGroup);
        resultLayout->addWidget(m_chart, 1);
        auto* exportResults =
            ui::button("BitBtnResults", QStringLiteral("خروجی اکسل نتایج"), resultGroup, kEnterMovesOn);
        resultLayout->addWidget(buttonRow(resultGroup, {exportResults}));

        auto* layout = new QGridLayout(this);
        layout->addWidget(headerGroup, 0, 0);
        layout->addWidget(optionGroup, 0, 1);
        layout->addWidget(headerListGroup, 1, 0);
        layout->addWidget(optionListGroup, 1, 1);
        layout->addWidget(answerGroup, 2, 0, 1, 2);
        // Only a competition gets the draw group. The chart then spans rows 0 and 1 of column 2
        // and the draw takes row 2, while a poll's chart spans all three rows. buildDraw is called
        // only here, so for a poll m_winners is never set, which applyColumns checks.
        if (kind == CampaignKind::Competition) {
            layout->addWidget(resultGroup, 0, 2, 2, 1);
            auto* drawGroup = new QGroupBox(QStringLiteral("قرعه کشی بین پاسخ های صحیح"), this);
            drawGroup->setObjectName(QStringLiteral("GroupBoxDraw"));
            buildDraw(drawGroup);
            layout->addWidget(drawGroup, 2, 2);
        } else {
            layout->addWidget(resultGroup, 0, 2, 3, 1);
        }
        // The three columns stretch equally, and the answers row grows more than the lists row, 3
        // to 2.
        layout->setColumnStretch(0, 3);
        layout->setColumnStretch(1, 3);
        layout->setColumnStretch(2, 3);
        layout->setRowStretch(1, 2);
        layout->setRowStretch(2, 3);

        // The delete buttons act on their list's current row: greyed while the list is empty.
        enableWithRows(m_headers, {deleteHeader});
        enableWithRows(m_options, {deleteOption});
        enableWithRows(m_answers, {deleteAnswer});

        // The exit button is wired to the virtual QDialog::reject, so it reaches the override
        // below and asks the same question as the Escape key.
        connect(createButton, &QPushButton::clicked, this, &CampaignWindow::BitBtn1Click);
        connect(addOptionButton, &QPushButton::clicked, this, &CampaignWindow::BitBtn2Click);
        connect(exportHeaders, &QPushButton::clicked, this, &CampaignWindow::BitBtn3Click);
        connect(deleteHeader, &QPushButton::clicked, this, &CampaignWindow::BitBtn4Click);
        connect(exportOptions, &QPushButton::clicked, this, &CampaignWindow::BitBtn5Click);
        connect(deleteOption, &QPushButton::clicked, this, &CampaignWindow::BitBtn6Click);
        connect(exportAnswers, &QPushButton::clicked, this, &CampaignWindow::BitBtn7Click);
        connect(deleteAnswer, &QPushButton::clicked, this, &CampaignWindow::BitBtn8Click);
        connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
        connect(exportResults, &QPushButton::clicked, this, &CampaignWindow::exportResultsClick);

        // Enter moves on; leaving a date box writes its normal form.
        connect(m_title, &QLineEdit::returnPressed, m_begin, [this] { m_begin->setFocus(); });
        connect(m_begin, &QLineEdit::returnPressed, m_end, [this] { m_end->setFocus(); });
        connect(m_option, &QLineEdit::returnPressed, m_synonym, [this] { m_synonym->setFocus(); });
        for (QLineEdit* date : {m_begin, m_end}) {
            // normalise runs on editingFinished, which Qt emits both on Enter and when the box
            // loses focus.
            connect(date, &QLineEdit::editingFinished, this, [this, date] { dateBox::normalise(date, this); });
        }

        // The two connections work in opposite directions: the board tells the window of a new
        // current header, and the grid tells the board which row the operator chose.
        connect(m_board, &PollBoard::currentChanged, this, &CampaignWindow::afterCurrentChanged);
        connect(m_headers->selectionModel(),
                &QItemSelectionModel::currentRowChanged,
                this,
                &CampaignWindow::headerGridMoved);
        resize(1300, 720);
    }

    // Builds the draw controls. It is called only for a competition, and after m_board exists,
    // because the winners grid takes its model from the board.
    void CampaignWindow::buildDraw(QGroupBox* group)
    {
        m_winnerCount = ui::edit("Edit6", group, ui::Typed::PersianText);
        // The count and the seed are numbers, so they are laid out left to right inside the
        // right-to-left window.
        m_winnerCount->setLayoutDirection(Qt::LeftToRight);
        m_seed = ui::edit("Edit7", group, ui::Typed::PersianText);
        m_seed->setLayoutDirection(Qt::LeftToRight);
        // The placeholder tells the operator that an empty box is allowed. drawClick later writes
        // back the seed that was used.
        m_seed->setPlaceholderText(QStringLiteral("خالی: کد تازه"));
        auto* drawButton = ui::button("BitBtnDraw", QStringLiteral("قرعه کشی"), group, kEnterMovesOn);
        auto* exportWinners = ui::button("BitBtnWinners", QStringLiteral("خروجی اکسل برندگان"), group, kEnterMovesOn);
        m_winners = grid("DBGrid4", group);
        m_winners->setModel(m_board->winners());
        auto* layout = new QGridLayout(group);
        layout->addWidget(ui::label("Label6", QStringLiteral("تعداد برندگان:"), group), 0, 0);
        layout->addWidget(m_winnerCount, 0, 1);
        layout->addWidget(ui::label("Label7", QStringLiteral("کد قرعه کشی:"), group), 0, 2);
        layout->addWidget(m_seed, 0, 3);
        layout->addWidget(m_winners, 1, 0, 1, 4);
        layout->addWidget(buttonRow(group, {drawButton, exportWinners}), 2, 0, 1, 4);
        layout->setRowStretch(1, 1);
        connect(drawButton, &QPushButton::clicked, this, &CampaignWindow::drawClick);
        connect(exportWinners, &QPushButton::clicked, this, &CampaignWindow::exportWinnersClick);
    }

    // A single fixed colour, returned for every BackgroundRole query on a correct option's row.
    QColor CampaignWindow::correctColor()
    {
        return QColor(175, 248, 5);
    }

    // Opens the board only on a show the program asks for, such as show or exec. A spontaneous
    // show from the window system, for example restoring a minimised window, reopens nothing.
    void CampaignWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        if (!event->spontaneous()) {
            FormShow();
        }
    }

    void CampaignWindow::FormShow()
    {
        ui::guarded(this, [&] { m_board->open(); });
    }

    // Sets the visible fields, their order and their widths for each grid. It runs after every
    // change to the current header and after each successful change of data, since a reopened
    // dataset needs its columns chosen again.
    void CampaignWindow::applyColumns()
    {
        showGridColumns(
            m_headers,
            {{QStringLiteral("VOTE_TITLE"), 170}, {QStringLiteral("BEGIN_DT"), 80}, {QStringLiteral("END_DT"), 80}});
        showDatasetColumns(m_options,
                           m_board->options(),
                           {{QStringLiteral("SMS_OPTION"), 150},
                            {QStringLiteral("SMS_OPTION_SYNONYM"), 110},
                            {QStringLiteral("IS_Correct"), 60}});
        showGridColumns(m_answers,
                        {{QStringLiteral("FROM_NUM"), 110},
                         {QStringLiteral("Receive_DT"), 90},
                         {QStringLiteral("Receive_SA"), 80},
                         {QStringLiteral("SMS_TEXT"), 200}});
        // m_winners exists only in a competition window.
        if (m_winners) {
            showGridColumns(m_winners,
                            {{QStringLiteral("DRAW_ID"), 90},
                             {QStringLiteral("WIN_RANK"), 40},
                             {QStringLiteral("FROM_NUM"), 100},
                             {QStringLiteral("DRAW_SEED"), 90},
                             {QStringLiteral("DRAW_DT"), 80}});
        }
    }

    // Runs whenever the board's current header changes. A negative row leaves the grid where it
    // is.
    void CampaignWindow::afterCurrentChanged(int row)
    {
        applyColumns();
        refreshChart();
        // The grid is moved only when it shows a different row. The index uses VOTE_TITLE, a
        // column the header grid shows, and m_syncing is set around the move so the resulting
        // currentRowChanged does not make headerGridMoved select the same header again.
        if (row >= 0 && m_headers->currentIndex().row() != row) {
            m_syncing = true;
            m_headers->setCurrentIndex(
                m_board->headers()->index(row, m_board->headers()->columnIndex(QStringLiteral("VOTE_TITLE"))));
            m_syncing = false;
        }
    }

    void CampaignWindow::headerGridMoved()
    {
        const int row = m_headers->currentIndex().row();
        // Returns when the change came from afterCurrentChanged, when the grid has no row, or when
        // the board is already on that row. For example, after the board moves to row 3 and the
        // grid follows, the grid's row equals currentRow and nothing more happens.
        if (m_syncing || row < 0 || row == m_board->currentRow()) {
            return;
        }
        ui::guarded(this, [&] { m_board->select(row); });
    }

    void CampaignWindow::refreshChart()
    {
        Dataset* results = m_board->results();
        // fetchAll is called before the loop reads rowCount and each row's SMS_OPTION and VOTES.
        results->fetchAll();
        QList<QPair<QString, int>> bars;
        for (int r = 0; r < results->rowCount(); ++r) {
            bars.append({results->value(r, QStringLiteral("SMS_OPTION")).toString(),
                         results->value(r, QStringLiteral("VOTES")).toInt()});
        }
        // With no current header the chart title is empty. An empty results list shows the note
        // instead of bars.
        const auto header = m_board->currentHeader();
        campaignCharts::showBars(
            m_chart, header ? header->title : QString(), bars, QStringLiteral("گزینه ای برای نمایش نیست"));
    }

    // The question reject asks while a form box still holds text; its wording depends on kind.
    QString CampaignWindow::discardQuestion(CampaignKind kind)
    {
        return kind == CampaignKind::Competition
                   ? QStringLiteral("مسابقه یا گزینه ای که وارد شده ثبت نشده است. بدون ثبت بسته شود؟")
                   : QStringLiteral("نظرسنجی یا گزینه ای که وارد شده ثبت نشده است. بدون ثبت بسته شود؟");
    }

    // The title is trimmed, so "  X " is shown as «X».
    QString CampaignWindow::savedNote(CampaignKind kind, const QString& title)
    {
        return (kind == CampaignKind::Competition ? QStringLiteral("مسابقه «%1» ثبت شد.")
                                                  : QStringLiteral("نظرسنجی «%1» ثبت شد."))
            .arg(title.trimmed());
    }

    // Reached by Escape and by the exit button. Only the five form boxes count as typed input; the
    // check box and the draw boxes do not, and a box holding only spaces does not count either.
    void CampaignWindow::reject()
    {
        bool typed = false;
        for (const QLineEdit* box : {m_title, m_begin, m_end, m_option, m_synonym}) {
            typed = typed || !box->text().trimmed().isEmpty();
        }
        // A "no" answer keeps the dialog open with its text.
        if (typed && !MessageBox::question(this, discardQuestion(m_kind))) {
            return; // the operator goes on typing
        }
        QDialog::reject();
    }

    // The boxes are cleared only after the header is created, so a refused entry stays in place
    // for correction. The note reads the title before the box is cleared.
    void CampaignWindow::BitBtn1Click()
    {
        if (ui::guarded(
                this, [&] { m_board->createHeader(m_title->text(), m_begin->text(), m_end->text()); }, kRefused)) {
            statusNote::show(this, savedNote(m_kind, m_title->text()));
            m_title->clear();
            m_begin->clear();
            m_end->clear();
        }
    }

    // On success the option form is reset and the correct box unchecked. Columns and chart are
    // redrawn, since a new option adds a bar.
    void CampaignWindow::BitBtn2Click()
    {
        if (ui::guarded(
                this,
                [&] { m_board->addOption(m_option->text(), m_synonym->text(), m_correct->isChecked()); },
                kRefused)) {
            statusNote::show(this, QStringLiteral("گزینه «%1» ثبت شد.").arg(m_option->text().trimmed()));
            m_option->clear();
            m_synonym->clear();
            m_correct->setChecked(false);
            applyColumns();
            refreshChart();
        }
    }

    void CampaignWindow::BitBtn3Click()
    {
        DesktopExport::run(this, m_board->headers(), QStringLiteral("لیست_نظر_سنجی_ها"));
    }

    void CampaignWindow::BitBtn4Click()
    {
        // Without a current header nothing is asked; the message shown depends on m_kind.
        if (!m_board->currentHeader()) {
            MessageBox::information(this, polls::noHeaderMessage(m_kind));
            return;
        }
        // Deleting a header needs a "yes" answer; the board then deletes its own current header.
        if (!MessageBox::question(this, polls::deleteHeaderQuestion())) {
            return;
        }
        ui::guarded(
            this, [&] { m_board->deleteHeader(); }, kRefused);
    }

    void CampaignWindow::BitBtn5Click()
    {
        DesktopExport::run(this, m_board->options(), QStringLiteral("لیست_نظر_سنجی_ها"));
    }

    void CampaignWindow::BitBtn6Click()
    {
        // Uses the grid's current row, and with no row nothing happens. The row passes to the
        // board unchanged, because the proxy's rows match the dataset's rows.
        const int row = m_options->currentIndex().row();
        if (row < 0) {
            return;
        }
        if (!MessageBox::question(this, polls::deleteOptionQuestion())) {
            return;
        }
        if (ui::guarded(
                this, [&] { m_board->deleteOption(row); }, kRefused)) {
            applyColumns();
            refreshChart();
        }
    }

    void CampaignWindow::BitBtn7Click()
    {
        DesktopExport::run(this, m_board->answers(), QStringLiteral("پیامهای دریافتی"));
    }

    void CampaignWindow::BitBtn8Click()
    {
        // With no current row nothing happens. On success the columns and the vote chart are
        // redrawn, since the answer's vote may have counted.
        const int row = m_answers->currentIndex().row();
        if (row < 0) {
            return;
        }
        if (ui::guarded(
                this, [&] { m_board->deleteAnswer(row); }, kRefused)) {
            applyColumns();
            refreshChart();
        }
    }

    // draw is set only inside the guarded call and is read only when that call reports success.
    void CampaignWindow::drawClick()
    {
        winners::Draw draw;
        if (ui::guarded(
                this, [&] { draw = m_board->drawWinners(m_winnerCount->text(), m_seed->text()); }, kRefused)) {
            applyColumns();
            // Writes back whichever seed the board used, typed or not, so the operator can note it
            // and repeat the same draw.
            m_seed->setText(QString::number(draw.seed));
            MessageBox::information(this, winners::drawnMessage(draw));
        }
    }

    // The export file name depends on the kind.
    void CampaignWindow::exportResultsClick()
    {
        DesktopExport::run(this,
                           m_board->results(),
                           m_kind == CampaignKind::Competition ? QStringLiteral("نتایج_مسابقه")
                                                               : QStringLiteral("نتایج_نظر_سنجی"));
    }

    // Exports the winners grid's model, which holds every stored draw.
    void CampaignWindow::exportWinnersClick()
    {
        DesktopExport::run(this, m_board->winners(), QStringLiteral("برندگان_مسابقه"));
    }

} // namespace venor
