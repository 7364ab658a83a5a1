/*
 * Builds the received-messages dialog over the data module's shared inbox query, seen through a
 * proxy that sorts the rows and numbers them as shown. Each search turns the day buttons or the
 * date boxes into a filter, asks InboxRepository for a statement (with the opt-out column only
 * when its table exists), reopens the query, fetches every row and shows the count. The update
 * button starts a pull on the shared runner; m_pulling marks the pull as this window's own, so
 * progress and finish signals arriving while it is false are ignored, and a finished pull reruns
 * the search.
 */
#include "ReceivedMessagesWindow.h"
#include "DigitInput.h"
#include "TextDirection.h"

#include "CycleRunner.h"
#include "DataModule.h"
#include "DateBox.h"
#include "Error.h"
#include "GridColumns.h"
#include "Guarded.h"
#include "InboxRepository.h"
#include "MessageBox.h"
#include "RuntimeSettings.h"
#include "WindowJob.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace venor
{

    const QString ReceivedMessagesWindow::kCaption = QStringLiteral("لیست پیامهای دریافتی");

    namespace
    {
        // The stored ID stays hidden: the grid's own row numbers count the rows as shown.
        const QList<GridColumn> kColumns{{QStringLiteral("FROM_NUM"), 110},
                                         {QStringLiteral("SMS_TEXT"), 230},
                                         {QStringLiteral("Receive_DT"), 85},
                                         {QStringLiteral("Receive_SA"), 75},
                                         {QStringLiteral("Msg_ID"), 80},
                                         {QStringLiteral("USER_ZEREV"), 100},
                                         {QStringLiteral("TO_NUM"), 110},
                                         {QStringLiteral("OPT_OUT"), 80}};
        // Days for each day button, indexed by its id in the order of the items below; the last
        // item maps to 0, the same value BSearchClick uses when no button is checked.
        const int kDays[] = {7, 30, 90, 365, 0};

        // The rows as sorted, numbered 1, 2, 3 … in the order shown (the source's numbers would follow
        // the rows when a title sorts them).
        class NumberedRows : public QSortFilterProxyModel
        {
        public:
            using QSortFilterProxyModel::QSortFilterProxyModel;

            // Vertical numbers follow the proxy's row position, so after a title sort row 1 is the
            // topmost row, not the first row fetched.
            QVariant headerData(int section, Qt::Orientation orientation, int role) const override
            {
                if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
                    return section + 1;
                }
                // Every other header, including the column titles set on the source model, passes
                // through unchanged.
                return QSortFilterProxyModel::headerData(section, orientation, role);
            }
        };
    } // namespace

    // The inbox query model and the runner are borrowed, and every widget is parented to the
    // dialog; runner may be null, in which case no pull signals are connected.
    ReceivedMessagesWindow::ReceivedMessagesWindow(DataModule& data,
                                                   const RuntimeSettings& settings,
                                                   CycleRunner* runner,
                                                   QWidget* parent)
        : QDialog(parent)
        , m_data(data)
        , m_settings(settings)
        , m_runner(runner)
        , m_sorted(new NumberedRows(this))
        , m_grid(new QTableView(this))
        , m_text(new QPlainTextEdit(this))
        , m_days(new QButtonGroup(this))
        , m_byDate(new QCheckBox(QStringLiteral("دریافت طی تاریخ"), this))
        , m_from(new QLineEdit(this))
        , m_to(new QLineEdit(this))
        , m_count(new QLabel(QStringLiteral("0"), this))
        , m_line(new QLineEdit(this))
        , m_gauge(new QProgressBar(this))
        , m_update(new QPushButton(QStringLiteral("به روز رسانی       "), this))
        , m_search(new QPushButton(QStringLiteral("جستجو              "), this))
    {
        setObjectName(QStringLiteral("FReceived_Msg"));
        setPersianText(m_text);
        setWindowTitle(kCaption);
        setLayoutDirection(Qt::RightToLeft);
        setModal(true);

        // The grid sees only the proxy, so every row position taken from the grid is a proxy row
        // and is read back through m_sorted.
        m_sorted->setSourceModel(m_data.QT_sms_Inbox);
        m_grid->setObjectName(QStringLiteral("DBGrid1"));
        m_grid->setModel(m_sorted);
        showNumbersLeftToRight(m_grid); // "+98…" with its plus first
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
        m_grid->horizontalHeader()->setSectionsClickable(true);
        m_text->setObjectName(QStringLiteral("DBMemo1"));
        m_text->setAccessibleName(QStringLiteral("متن پیام")); // the current row's text
        m_text->setReadOnly(true);
        m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Four text lines plus 12 pixels: a short message shows whole and a longer one scrolls.
        m_text->setMaximumHeight(m_text->fontMetrics().height() * 4 + 12);

        // Filters.
        auto* daysGroup = new QGroupBox(QStringLiteral("  تاریخ دریافت  "), this);
        daysGroup->setObjectName(QStringLiteral("RadioGroup2"));
        auto* daysLayout = new QVBoxLayout(daysGroup);
        const QStringList items{QStringLiteral("یک هفته اخیر"),
                                QStringLiteral("یک ماه اخیر"),
                                QStringLiteral("سه ماه اخیر"),
                                QStringLiteral("یک سال اخیر"),
                                QStringLiteral("همه پیامها")};
        for (int i = 0; i < items.size(); ++i) {
            auto* radio = new QRadioButton(items[i], daysGroup);
            radio->setObjectName(QStringLiteral("RadioGroup2Item%1").arg(i));
            m_days->addButton(radio, i);
            daysLayout->addWidget(radio);
        }
        m_days->setExclusive(true);
        m_days->button(0)->setChecked(true); // the window opens on the last week's messages

        auto* dateGroup = new QGroupBox(this);
        m_byDate->setObjectName(QStringLiteral("CheckBox1"));
        m_from->setObjectName(QStringLiteral("Edit1"));
        m_to->setObjectName(QStringLiteral("Edit2"));
        foldDigitsWhileTyping(m_from);
        foldDigitsWhileTyping(m_to);
        for (QLineEdit* box : {m_from, m_to}) {
            // The date boxes start disabled; only checking the date checkbox enables them, through
            // CheckBox1Click.
            box->setEnabled(false);
            box->setLayoutDirection(Qt::LeftToRight);
        }
        auto* dateLayout = new QGridLayout(dateGroup);
        dateLayout->addWidget(m_byDate, 0, 0, 1, 2);
        dateLayout->addWidget(new QLabel(QStringLiteral("از:"), dateGroup), 1, 0);
        dateLayout->addWidget(m_from, 1, 1);
        dateLayout->addWidget(new QLabel(QStringLiteral("تا:"), dateGroup), 2, 0);
        dateLayout->addWidget(m_to, 2, 1);

        m_count->setObjectName(QStringLiteral("Label1"));
        m_line->setObjectName(QStringLiteral("Edit3"));
        m_line->setReadOnly(true);
        m_line->setLayoutDirection(Qt::LeftToRight);
        m_gauge->setObjectName(QStringLiteral("Gauge1"));
        // A 0..1 range at 0 shows an empty gauge until the first progress signal sets the real
        // maximum.
        m_gauge->setRange(0, 1);
        m_gauge->setValue(0);
        m_update->setObjectName(QStringLiteral("BitBtn2"));
        m_search->setObjectName(QStringLiteral("BSearch"));
        for (QPushButton* button : {m_update, m_search}) {
            // Without auto-default neither button becomes the dialog's default, so Enter, for
            // example after typing a date, presses neither.
            button->setAutoDefault(false);
        }

        auto* side = new QVBoxLayout;
        side->addWidget(daysGroup);
        side->addWidget(dateGroup);
        auto* countRow = new QHBoxLayout;
        countRow->addWidget(new QLabel(QStringLiteral("تعداد پیام:"), this));
        countRow->addWidget(m_count, 1);
        side->addLayout(countRow);
        auto* lineRow = new QHBoxLayout;
        lineRow->addWidget(new QLabel(QStringLiteral("شماره خط:"), this));
        lineRow->addWidget(m_line, 1);
        side->addLayout(lineRow);
        side->addWidget(m_gauge);
        side->addWidget(m_update);
        side->addWidget(m_search);
        side->addStretch(1);

        auto* listColumn = new QVBoxLayout;
        listColumn->addWidget(m_grid, 1);
        listColumn->addWidget(m_text);

        auto* layout = new QHBoxLayout(this);
        layout->addLayout(side);
        layout->addLayout(listColumn, 1);

        connect(m_search, &QPushButton::clicked, this, &ReceivedMessagesWindow::BSearchClick);
        connect(m_update, &QPushButton::clicked, this, &ReceivedMessagesWindow::BitBtn2Click);
        // idClicked fires only on a user click, not on the unchecking done in code by
        // CheckBox1Click.
        connect(m_days, &QButtonGroup::idClicked, this, &ReceivedMessagesWindow::RadioGroup2Click);
        // clicked rather than toggled: the setChecked(false) in RadioGroup2Click does not call
        // CheckBox1Click a second time.
        connect(m_byDate, &QCheckBox::clicked, this, &ReceivedMessagesWindow::CheckBox1Click);
        connect(m_from, &QLineEdit::editingFinished, this, [this] { dateBox::normalise(m_from, this); });
        connect(m_to, &QLineEdit::editingFinished, this, [this] { dateBox::normalise(m_to, this); });
        connect(
            m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ReceivedMessagesWindow::DBGrid1TitleClick);
        // Reopening the query resets the model, so the column layout and the opt-out title are
        // applied again after each search.
        connect(m_data.QT_sms_Inbox, &QAbstractItemModel::modelReset, this, &ReceivedMessagesWindow::applyColumns);
        // Moving the current row, by mouse or keys, refreshes the memo.
        connect(m_grid->selectionModel(),
                &QItemSelectionModel::currentChanged,
                this,
                &ReceivedMessagesWindow::showCurrentText);
        if (m_runner) {
            connect(m_runner, &CycleRunner::pullFinished, this, &ReceivedMessagesWindow::onPullFinished);
            connect(m_runner, &CycleRunner::pullProgress, this, &ReceivedMessagesWindow::onPullProgress);
        }
        resize(1000, 600);
    }

    void ReceivedMessagesWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        // Reread on each show, so a changed line setting appears the next time the window opens.
        m_line->setText(m_settings.InternetLineNumber);
        BSearchClick();
    }

    void ReceivedMessagesWindow::applyColumns()
    {
        showGridColumns(m_grid, m_data.QT_sms_Inbox->record(), kColumns);
        // Looked up by name because the column exists only when the statement included it (see
        // optOuts in BSearchClick).
        const int optOut = m_data.QT_sms_Inbox->record().indexOf(QStringLiteral("OPT_OUT"));
        if (optOut >= 0) {
            // The customer's own word when the message asked to hear no more.
            m_data.QT_sms_Inbox->setHeaderData(optOut, Qt::Horizontal, QStringLiteral("لغو عضویت"));
        }
    }

    void ReceivedMessagesWindow::BSearchClick()
    {
        InboxFilter filter;
        const int item = m_days->checkedId();
        // Example: the third button (id 2) gives 90 days; no checked button (id -1), as after
        // checking the date box, gives 0.
        filter.days = item >= 0 && item < 5 ? kDays[item] : 0;
        filter.byDate = m_byDate->isChecked();
        if (filter.byDate && !(dateBox::normalise(m_from, this) && dateBox::normalise(m_to, this))) {
            return; // a mistyped date searches nothing; the box said why
        }
        // Read after normalising and sent even when byDate is off; they are empty then unless text
        // was typed before the checkbox was cleared by a day button.
        filter.from = m_from->text().trimmed();
        filter.to = m_to->text().trimmed();
        // The opt-out column is asked for only when that table exists in the open database,
        // matched without regard to case.
        const bool optOuts =
            m_data.database().db().tables().contains(QStringLiteral("T_Sms_Opt_Out"), Qt::CaseInsensitive);
        const BoundStatement s = InboxRepository::listStatement(filter, m_data.dialect(), optOuts);
        // If the open or the fetch fails, the failure step given to guarded sets the count to 0
        // rather than leaving the previous search's total.
        ui::guarded(
            this,
            [&] {
                m_sorted->sort(-1); // the statement's own order until a title is clicked
                m_data.QT_sms_Inbox->open(m_data.database(), s.sql, s.binds);
                // Every row is fetched before counting, so rowCount gives the whole result and not
                // only the rows loaded so far.
                m_data.QT_sms_Inbox->fetchAll();
                m_count->setText(QString::number(m_data.QT_sms_Inbox->rowCount()));
            },
            ui::OnFailure().first([&] { m_count->setText(QStringLiteral("0")); }));
        // Runs after success and after failure, so the memo matches the new, possibly empty,
        // current row.
        showCurrentText();
    }

    void ReceivedMessagesWindow::RadioGroup2Click(int index)
    {
        Q_UNUSED(index);
        // Picking a day range ends the date-range search: the checkbox is cleared and its boxes
        // emptied and disabled before searching.
        m_byDate->setChecked(false);
        CheckBox1Click(false);
        BSearchClick();
    }

    void ReceivedMessagesWindow::CheckBox1Click(bool checked)
    {
        m_from->clear();
        m_to->clear();
        m_from->setEnabled(checked);
        m_to->setEnabled(checked);
        // Only when checking; unchecking leaves the day buttons as they are.
        if (checked && m_days->checkedButton()) {
            // An exclusive group keeps one button checked: let go of it to clear the choice.
            m_days->setExclusive(false);
            m_days->checkedButton()->setChecked(false);
            m_days->setExclusive(true);
        }
    }

    void ReceivedMessagesWindow::DBGrid1TitleClick(int column)
    {
        // Always ascending: a second click on the same title keeps the order.
        m_sorted->sort(column, Qt::AscendingOrder);
    }

    int ReceivedMessagesWindow::shownRows() const
    {
        return m_sorted->rowCount();
    }

    QVariant ReceivedMessagesWindow::shownValue(int row, const QString& column) const
    {
        // The proxy keeps the source's columns in place, so the position found by name in the
        // source record is valid on the proxy; an unknown name gives an empty QVariant.
        const int logical = m_data.QT_sms_Inbox->record().indexOf(column);
        return logical < 0 ? QVariant() : m_sorted->index(row, logical).data();
    }

    void ReceivedMessagesWindow::showCurrentText()
    {
        const QModelIndex current = m_grid->currentIndex();
        const int logical = m_data.QT_sms_Inbox->record().indexOf(QStringLiteral("SMS_TEXT"));
        // The text is read from the current proxy row, so after a sort the memo follows the row as
        // shown; no current row or no text column empties it.
        m_text->setPlainText(
            current.isValid() && logical >= 0 ? m_sorted->index(current.row(), logical).data().toString() : QString());
    }

    void ReceivedMessagesWindow::BitBtn2Click()
    {
        if (!m_runner) {
            MessageBox::information(this, QStringLiteral(".بانک اطلاعاتی در دسترس نیست؛ دریافت پیامها ممکن نیست"));
            return;
        }
        // A second press during this window's own pull and a refusal by startPull both show the
        // busy text and change nothing.
        if (m_pulling || !m_runner->startPull(CycleInputs::fromSettings(m_settings))) {
            MessageBox::information(this, InboxPull::busyText());
            return;
        }
        // Set only after startPull accepted, so the progress and finish handlers act only for a
        // pull started here.
        m_pulling = true;
        m_update->setEnabled(false);
        m_gauge->setRange(0, 1);
        m_gauge->setValue(0);
        // The pull runs on the runner's worker; the box keeps the window from a second action meanwhile,
        // and its stop ends the pull after the message it is storing.
        if (!m_progress) {
            // Made on the first pull and kept for later ones, so stopAsked is connected only once.
            m_progress = new JobProgressBox(this);
            connect(m_progress, &JobProgressBox::stopAsked, this, [this] { m_runner->requestStop(); });
        }
        m_progress->reset(QStringLiteral("در حال دریافت پیامها…"), true);
        m_progress->show();
    }

    void ReceivedMessagesWindow::onPullProgress(int position, int maximum)
    {
        if (!m_pulling) {
            return;
        }
        // A maximum of 0 or less becomes 1 so the range stays valid; example: position 3 with
        // maximum 0 shows as 1 of 1, a full gauge.
        m_gauge->setRange(0, std::max(1, maximum));
        m_gauge->setValue(std::clamp(position, 0, std::max(1, maximum)));
        if (m_progress) {
            m_progress->showRows(position, maximum);
        }
    }

    void ReceivedMessagesWindow::onPullFinished(const PullResult& result)
    {
        if (!m_pulling) {
            return; // not this window's pull
        }
        // Pull state, button and box are restored before the result text is shown; the search then
        // reruns so newly stored messages reach the grid and count.
        m_pulling = false;
        m_update->setEnabled(true);
        if (m_progress) {
            m_progress->hide();
        }
        MessageBox::information(this, result.text);
        BSearchClick();
        // Emitted last, once the grid already shows the refreshed list.
        Q_EMIT pullDone();
    }

} // namespace venor
