/*
 * Shows the logged sent messages filtered by delivery status, send period or a date range, and
 * refreshes their delivery statuses from the gateway. filter() reads the filter boxes, and
 * BSearchClick turns that filter into a statement through sent::search, opens it on the data
 * module's QT_sms_Sendbox dataset and fetches every row. A StatusCaptions proxy sits between that
 * dataset and the grid: it shows status words in Persian, and header clicks sort it without
 * re-opening the dataset. The current row's text and status are copied into two read-only boxes on
 * every row change and every dataset reset. The update button runs the gateway query on a worker
 * over the same filter, then searches again.
 */
#include "SentHistoryWindow.h"

#include "CampaignsWindow.h"
#include "DigitInput.h"
#include "TextDirection.h"

#include "Controls.h"
#include "DataModule.h"
#include "Dataset.h"
#include "DeliveryStatusUpdate.h"
#include "DesktopExport.h"
#include "Error.h"
#include "Guarded.h"
#include "Jalali.h"
#include "MessageBox.h"
#include "PollStore.h"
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
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace venor
{

    namespace
    {
        // The only columns the grid shows. BSearchClick hides every other column of the result,
        // comparing names without regard to case.
        const QStringList kColumns{QStringLiteral("ID"),
                                   QStringLiteral("FROM_NUM"),
                                   QStringLiteral("TO_NUM"),
                                   QStringLiteral("SMS_TEXT"),
                                   QStringLiteral("SEND_DT"),
                                   QStringLiteral("RESPONSE_ID"),
                                   QStringLiteral("STS")};
        // Column widths in pixels, paired by position with kColumns (ID 50, STS 150). BSearchClick
        // indexes this list with kColumns' indexes, so both lists must keep the same length and
        // order.
        const QList<int> kWidths{50, 90, 100, 220, 80, 100, 150};

        // The grid's and the export's view of the list: the delivery status in the Persian words of the
        // status filter; the stored words stay as the gateway gave them, and sorting goes by them.
        class StatusCaptions : public QSortFilterProxyModel
        {
        public:
            // The status column is looked up again on every reset of the dataset, because each
            // open may return a different set of columns.
            StatusCaptions(Dataset* list, QObject* parent)
                : QSortFilterProxyModel(parent)
                , m_list(list)
                , m_status(list->columnIndex(QStringLiteral("STS")))
            {
                setSourceModel(list);
                connect(list, &QAbstractItemModel::modelReset, this, [this] {
                    m_status = m_list->columnIndex(QStringLiteral("STS"));
                });
            }

            QVariant data(const QModelIndex& index, int role) const override
            {
                const QVariant value = QSortFilterProxyModel::data(index, role);
                // Only the displayed text of a non-null status changes, so an empty status stays
                // blank. Sorting reads the dataset's own values, so rows sort by the stored words.
                if (role != Qt::DisplayRole || index.column() != m_status || value.isNull()) {
                    return value;
                }
                return sent::statusCaption(value.toString());
            }

        private:
            Dataset* m_list;
            int m_status;
        };

        // A box under the grid that shows the current row's text or status.
        QPlainTextEdit* rowMemo(const char* name, const QString& accessibleName, QWidget* parent)
        {
            // The fixed height of 70 leaves the rest of the vertical space to the grid.
            auto* m = ui::memo(name, parent, ui::Typed::PersianText);
            m->setAccessibleName(accessibleName);
            m->setReadOnly(true);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m->setMaximumHeight(70);
            return m;
        }
    } // namespace

    SentHistoryWindow::SentHistoryWindow(DataModule& data, QWidget* parent)
        : QDialog(parent)
        , m_data(data)
        , m_list(data.QT_sms_Sendbox)
        , m_sorted(new StatusCaptions(data.QT_sms_Sendbox, this))
        , m_grid(new QTableView(this))
        , m_text(rowMemo("DBMemo1", QStringLiteral("متن پیام"), this))
        , m_status(rowMemo("DBMemo2", QStringLiteral("وضعیت پیام"), this))
        , m_statusGroup(new QButtonGroup(this))
        , m_periodGroup(new QButtonGroup(this))
        , m_count(new QLabel(QStringLiteral("0"), this))
        , m_gauge(new QProgressBar(this))
        , m_byDates(new QCheckBox(QStringLiteral("ارسال طی تاریخ"), this))
        , m_from(new QLineEdit(this))
        , m_to(new QLineEdit(this))
    {
        setObjectName(QStringLiteral("FSended_Msg"));
        setWindowTitle(QStringLiteral("لیست پیامهای ارسالی"));
        setModal(true);

        m_grid->setObjectName(QStringLiteral("DBGrid1"));
        m_grid->setModel(m_sorted);
        showNumbersLeftToRight(m_grid); // a black-listed number's mask after its digits
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Row height is the font height plus 8 pixels of padding.
        m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
        m_grid->verticalHeader()->hide();
        m_grid->horizontalHeader()->setSectionsClickable(true);

        // Status filter.
        auto* statusBox = new QGroupBox(QStringLiteral(" وضعیت پیام  "), this);
        statusBox->setObjectName(QStringLiteral("RadioGroup1"));
        auto* statusLayout = new QGridLayout(statusBox);
        const QList<sent::StatusItem>& statuses = sent::statusItems();
        // Each button's id is its index in statusItems, which RadioGroup1Click uses to pick the
        // word. Buttons fill two columns, so item 3 lands in row 1, column 1.
        for (int i = 0; i < statuses.size(); ++i) {
            auto* radio = new QRadioButton(statuses[i].caption, statusBox);
            radio->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
            m_statusGroup->addButton(radio, i);
            statusLayout->addWidget(radio, i / 2, i % 2);
        }
        // The last item starts checked, but m_stsStr only changes on a click, so the first search
        // has no status word.
        m_statusGroup->button(int(statuses.size()) - 1)->setChecked(true);

        // Period filter and date range.
        auto* periodBox = new QGroupBox(QStringLiteral(" تاریخ ارسال   "), this);
        periodBox->setObjectName(QStringLiteral("RadioGroup2"));
        auto* periodLayout = new QGridLayout(periodBox);
        const QList<sent::PeriodItem>& periods = sent::periodItems();
        for (int i = 0; i < periods.size(); ++i) {
            auto* radio = new QRadioButton(periods[i].caption, periodBox);
            radio->setObjectName(QStringLiteral("RadioGroup2_%1").arg(i));
            m_periodGroup->addButton(radio, i);
            periodLayout->addWidget(radio, i / 2, i % 2);
        }
        // The first period starts checked; filter() takes its days from the item at the checked
        // id.
        m_periodGroup->button(0)->setChecked(true);

        auto* rangeBox = new QWidget(this);
        m_byDates->setObjectName(QStringLiteral("CheckBox1"));
        m_from->setObjectName(QStringLiteral("Edit1"));
        m_to->setObjectName(QStringLiteral("Edit2"));
        foldDigitsWhileTyping(m_from);
        foldDigitsWhileTyping(m_to);
        auto* rangeLayout = new QHBoxLayout(rangeBox);
        rangeLayout->setContentsMargins(0, 0, 0, 0);
        rangeLayout->addWidget(m_byDates);
        auto* fromLabel = new QLabel(QStringLiteral("از:"), rangeBox);
        auto* toLabel = new QLabel(QStringLiteral("تا:"), rangeBox);
        rangeLayout->addWidget(fromLabel);
        rangeLayout->addWidget(m_from);
        rangeLayout->addWidget(toLabel);
        rangeLayout->addWidget(m_to);
        // Both dates stay disabled until the check box is ticked. The 10-character limit fits the
        // placeholder's form. When typing ends, non-empty text is normalised, while an empty field
        // is left empty.
        for (QLineEdit* date : {m_from, m_to}) {
            date->setEnabled(false);
            date->setMaxLength(10);
            date->setPlaceholderText(QStringLiteral("----/--/--"));
            connect(date, &QLineEdit::editingFinished, date, [date] {
                if (!date->text().isEmpty()) {
                    date->setText(normalDate(date->text().trimmed()));
                }
            });
        }

        // Count, progress and buttons.
        auto* countLabel = new QLabel(QStringLiteral("تعداد پیام:"), this);
        m_count->setObjectName(QStringLiteral("Label1"));
        m_gauge->setObjectName(QStringLiteral("Gauge1"));
        m_gauge->setValue(0);
        auto* update = ui::button("BitBtn2", QStringLiteral("به روز رسانی"), this, ui::EnterKey::NeverPresses);
        auto* xls = ui::button("Bxls", QStringLiteral("اکسل"), this, ui::EnterKey::NeverPresses);
        auto* campaignsButton = ui::button("BCampaigns", QStringLiteral("کمپینها"), this, ui::EnterKey::NeverPresses);
        auto* search = ui::button("BSearch", QStringLiteral("جستجو              "), this, ui::EnterKey::NeverPresses);

        auto* sidePanel = new QWidget(this);
        sidePanel->setObjectName(QStringLiteral("PanelFilters"));
        sidePanel->setMaximumWidth(330);
        auto* side = new QVBoxLayout(sidePanel);
        side->setContentsMargins(0, 0, 0, 0);
        side->addWidget(statusBox);
        side->addWidget(periodBox);
        side->addWidget(rangeBox);
        auto* countRow = new QHBoxLayout;
        countRow->addWidget(countLabel);
        countRow->addWidget(m_count);
        countRow->addStretch(1);
        side->addLayout(countRow);
        side->addWidget(m_gauge);
        side->addWidget(search);
        side->addWidget(update);
        side->addWidget(xls);
        side->addWidget(campaignsButton);
        side->addStretch(1);

        auto* memos = new QHBoxLayout;
        memos->addWidget(m_text, 3);
        memos->addWidget(m_status, 1);
        auto* main = new QVBoxLayout;
        main->addWidget(m_grid, 1);
        main->addLayout(memos);

        auto* layout = new QHBoxLayout(this);
        layout->addWidget(sidePanel);
        layout->addLayout(main, 1);

        // idClicked and clicked fire only on the user's clicks, not on setChecked. Programmatic
        // changes therefore never trigger a search, and RadioGroup2Click has to call
        // CheckBox1Click itself.
        connect(search, &QPushButton::clicked, this, &SentHistoryWindow::BSearchClick);
        connect(update, &QPushButton::clicked, this, &SentHistoryWindow::BitBtn2Click);
        connect(xls, &QPushButton::clicked, this, &SentHistoryWindow::BxlsClick);
        connect(campaignsButton, &QPushButton::clicked, this, &SentHistoryWindow::openCampaigns);
        connect(m_statusGroup, &QButtonGroup::idClicked, this, &SentHistoryWindow::RadioGroup1Click);
        connect(m_periodGroup, &QButtonGroup::idClicked, this, &SentHistoryWindow::RadioGroup2Click);
        connect(m_byDates, &QCheckBox::clicked, this, &SentHistoryWindow::CheckBox1Click);
        connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &SentHistoryWindow::DBGrid1TitleClick);
        connect(
            m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &SentHistoryWindow::showCurrent);
        // The memos are also refreshed when the dataset is re-opened, before a current row is set.
        connect(m_list, &QAbstractItemModel::modelReset, this, &SentHistoryWindow::showCurrent);
        resize(1200, 680);
    }

    // Only shows the program asks for reset the filter and search. Shows from the window system,
    // such as restoring a minimised window, keep the current list.
    void SentHistoryWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        if (!event->spontaneous()) {
            FormShow();
        }
    }

    void SentHistoryWindow::FormShow()
    {
        // The status group keeps its item from the last opening while the filter starts empty.
        m_stsStr.clear();
        BSearchClick();
    }

    // A checked id outside the period list (for example -1 once the date range unchecked every
    // item) leaves dayLimit at its default. Both dates are normalised even when the range is off;
    // the byDates flag tells which applies.
    sent::Filter SentHistoryWindow::filter() const
    {
        sent::Filter f;
        f.status = m_stsStr;
        const int period = m_periodGroup->checkedId();
        if (period >= 0 && period < sent::periodItems().size()) {
            f.dayLimit = sent::periodItems().at(period).days;
        }
        f.byDates = m_byDates->isChecked();
        f.from = normalDate(m_from->text().trimmed());
        f.to = normalDate(m_to->text().trimmed());
        return f;
    }

    void SentHistoryWindow::BSearchClick()
    {
        // If the search fails, the count is set to 0 and the column and row steps below are
        // skipped.
        if (!ui::guarded(
                this,
                [&] {
                    const SqlStatement s = sent::search(m_data.dialect(), filter());
                    m_list->open(m_data.database(), s.sql, s.binds);
                    m_list->fetchAll();
                },
                ui::OnFailure().first([&] { m_count->setText(QStringLiteral("0")); }))) {
            return;
        }
        // Sorting column -1 restores the dataset's order, so a new result is not re-sorted by the
        // column clicked for the previous one.
        m_sorted->sort(-1);
        m_grid->horizontalHeader()->setSortIndicatorShown(false);
        const QSqlRecord rec = m_list->record();
        for (int c = 0; c < rec.count(); ++c) {
            m_grid->setColumnHidden(c, !kColumns.contains(rec.fieldName(c), Qt::CaseInsensitive));
        }
        for (int i = 0; i < kColumns.size(); ++i) {
            const int c = m_list->columnIndex(kColumns[i]);
            if (c >= 0) {
                m_grid->setColumnWidth(c, kWidths[i]);
            }
        }
        // With no rows there is no current index, and showCurrent receives an invalid one.
        m_count->setText(QString::number(m_list->rowCount()));
        if (m_list->rowCount() > 0) {
            m_grid->setCurrentIndex(m_sorted->index(0, m_list->columnIndex(QStringLiteral("TO_NUM"))));
        }
        showCurrent();
    }

    void SentHistoryWindow::showCurrent()
    {
        // The proxy index is mapped back to a dataset row, because the grid's order can differ
        // from the dataset's after sorting.
        const QModelIndex current = m_sorted->mapToSource(m_grid->currentIndex());
        m_text->setPlainText(m_list->value(current.row(), QStringLiteral("SMS_TEXT")).toString());
        const QVariant status = m_list->value(current.row(), QStringLiteral("STS"));
        m_status->setPlainText(status.isNull() ? QString() : sent::statusCaption(status.toString()));
    }

    void SentHistoryWindow::BitBtn2Click()
    {
        // Setting the bar to 0 of 1 makes it read empty until the job reports real totals.
        m_gauge->setMaximum(1);
        m_gauge->setValue(0);
        // The gateway is asked on a worker with its own client: the window's belongs to its thread.
        const RuntimeSettings settings = RuntimeSettings::instance().withoutClients();
        // This checks that the company in the settings has a status source, before any job starts.
        // The worker then builds its own source from the same settings.
        if (!sent::statusSourceFor(settings)) {
            MessageBox::information(this, sent::noStatusesText(settings.sms_company));
            return;
        }
        // The filter is read here, on the window's thread, so the worker uses the boxes as they
        // were at the click. A QPointer holds the bar so that queued updates skip it once it is
        // gone.
        const sent::Filter selection = filter();
        QPointer<QProgressBar> gauge = m_gauge;
        // The batches stored before a failure keep their status: they are shown before the box.
        if (!ui::guarded(
                this,
                [&] {
                    WindowJob::run(
                        this,
                        {QStringLiteral("در حال به روز رسانی وضعیت پیامها…"), false, &m_data.database()},
                        [&](JobControl& control) {
                            const std::unique_ptr<DeliveryStatusSource> source = sent::statusSourceFor(settings);
                            sent::updateStatuses(
                                control.database(), source.get(), selection, [&control, gauge](int done, int total) {
                                    control.showRows(done, total);
                                    control.onWindow([gauge, done, total] {
                                        if (gauge) {
                                            gauge->setMaximum(total);
                                            gauge->setValue(done);
                                        }
                                    });
                                });
                        });
                },
                ui::OnFailure().first([&] { BSearchClick(); }))) {
            return;
        }
        // On success the bar is filled, the list is read again with the new statuses, and then the
        // done message appears.
        m_gauge->setValue(m_gauge->maximum());
        BSearchClick();
        MessageBox::information(this, sent::doneMessage());
    }

    void SentHistoryWindow::openCampaigns()
    {
        // The campaigns window is created on first use as a child of this dialog and reused by
        // later clicks.
        if (!m_campaigns) {
            m_campaigns = new CampaignsWindow(m_data.database(), this);
        }
        m_campaigns->exec();
    }

    void SentHistoryWindow::BxlsClick()
    {
        // The grid's rows in the grid's order, statuses in Persian.
        DesktopExport::run(this, m_sorted, sent::exportTitle());
    }

    // The item indexes statusItems. An id outside that list clears the status word, which searches
    // every status.
    void SentHistoryWindow::RadioGroup1Click(int item)
    {
        const QList<sent::StatusItem>& items = sent::statusItems();
        m_stsStr = (item >= 0 && item < items.size()) ? items.at(item).word : QString();
        BSearchClick();
    }

    // Picking a period drops the date range: the box is unchecked and the dates are cleared and
    // disabled before the search.
    void SentHistoryWindow::RadioGroup2Click(int)
    {
        m_byDates->setChecked(false);
        CheckBox1Click(false);
        BSearchClick();
    }

    void SentHistoryWindow::CheckBox1Click(bool checked)
    {
        // Both dates are cleared whether the range is being turned on or off.
        m_from->clear();
        m_to->clear();
        m_from->setEnabled(checked);
        m_to->setEnabled(checked);
        if (checked) {
            // The date range replaces the period: no item stays chosen.
            m_periodGroup->setExclusive(false);
            if (QAbstractButton* chosen = m_periodGroup->checkedButton()) {
                chosen->setChecked(false);
            }
            m_periodGroup->setExclusive(true);
        }
    }

    void SentHistoryWindow::DBGrid1TitleClick(int column)
    {
        // The sort is always ascending, so clicking the same header again does not reverse it.
        m_sorted->sort(column, Qt::AscendingOrder);
    }

} // namespace venor
