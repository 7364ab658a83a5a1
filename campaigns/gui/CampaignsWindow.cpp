/*
 * Lists every campaign of the period chosen in the combo as one grid row, with fixed columns, a
 * delivery rate and one count per delivery status, then draws the chosen row's status counts as
 * bars and exports its messages. refresh() reads the rows into m_rows and shows them in reverse
 * order, so showChosen() and exportChosen() both map grid row r back to m_rows index size-1-r; the
 * three must keep that mapping in step. A change of period and each non-spontaneous show read the
 * rows again, and a selection change redraws the chart.
 */
#include "CampaignsWindow.h"

#include "CampaignCharts.h"
#include "Clock.h"
#include "Database.h"
#include "DesktopExport.h"
#include "Error.h"
#include "Guarded.h"
#include "MessageBox.h"
#include "SentHistory.h"

#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace venor
{

    namespace
    {
        // These seven captions must match, in order, the first seven cells that refresh() builds
        // for each row.
        const QStringList kFixedCaptions{QStringLiteral("زمان"),
                                         QStringLiteral("نوع"),
                                         QStringLiteral("رایانه"),
                                         QStringLiteral("شرح"),
                                         QStringLiteral("تعداد شماره"),
                                         QStringLiteral("تحویل به درگاه"),
                                         QStringLiteral("نامعلوم")};

        QString kindCaption(const QString& kind)
        {
            // Built once, on the first call; a kind with no entry is shown as its raw key by the
            // value() fallback below.
            static const QHash<QString, QString> captions{{QStringLiteral("send"), QStringLiteral("ارسال")},
                                                          {QStringLiteral("reminder"), QStringLiteral("یادآوری")},
                                                          {QStringLiteral("schedule"), QStringLiteral("زمان دار")},
                                                          {QStringLiteral("reply"), QStringLiteral("پاسخ خودکار")},
                                                          {QStringLiteral("charge"), QStringLiteral("درخواست شارژ")}};
            return captions.value(kind, kind);
        }
    } // namespace

    // The grid's column count comes from this list, so its order must match the cells in
    // refresh(): the fixed seven, the rate, then one caption per word of statusColumns(). An empty
    // status word gets its own caption, the same one showChosen() uses for its bar.
    QStringList CampaignsWindow::captions()
    {
        // The rate beside the counts, so it shows without scrolling; the statuses after it.
        QStringList all = kFixedCaptions;
        all << QStringLiteral("نرخ تحویل");
        for (const QString& word : campaigns::statusColumns()) {
            all << (word.isEmpty() ? QStringLiteral("بی وضعیت") : sent::statusCaption(word));
        }
        return all;
    }

    CampaignsWindow::CampaignsWindow(Database& db, QWidget* parent)
        : QDialog(parent)
        , m_db(db)
        , m_period(new QComboBox(this))
        , m_grid(new QTableWidget(this))
        , m_chart(campaignCharts::makeView(QStringLiteral("ChartCampaign"), this))
        , m_export(new QPushButton(QStringLiteral("خروجی اکسل پیامهای این کمپین"), this))
        , m_note(new QLabel(this))
    {
        setObjectName(QStringLiteral("FCampaigns"));
        setWindowTitle(QStringLiteral("کمپینها"));
        setLayoutDirection(Qt::RightToLeft);
        m_period->setObjectName(QStringLiteral("ComboPeriod"));
        for (const sent::PeriodItem& item : sent::periodItems()) {
            m_period->addItem(item.caption);
        }
        // This is set before currentIndexChanged is connected below, so it reads nothing during
        // construction; the first read happens in showEvent().
        m_period->setCurrentIndex(1); // the last week
        m_grid->setObjectName(QStringLiteral("GridCampaigns"));
        m_grid->setColumnCount(int(captions().size()));
        m_grid->setHorizontalHeaderLabels(captions());
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        m_export->setObjectName(QStringLiteral("BxlsCampaign"));
        // Stays off until showChosen() finds a valid current row.
        m_export->setEnabled(false);

        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("بازه:"), this));
        top->addWidget(m_period);
        // The stretch on the note pushes the export button to the far end of the row.
        top->addWidget(m_note, 1);
        top->addWidget(m_export);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        // The grid and the chart share the height in a ratio of 3 to 2.
        layout->addWidget(m_grid, 3);
        layout->addWidget(m_chart, 2);

        connect(m_period, &QComboBox::currentIndexChanged, this, &CampaignsWindow::refresh);
        connect(m_grid, &QTableWidget::itemSelectionChanged, this, &CampaignsWindow::showChosen);
        connect(m_export, &QPushButton::clicked, this, &CampaignsWindow::exportChosen);
        resize(1200, 680);
    }

    void CampaignsWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        // Only show() calls from the program read the campaigns again; show events that come from
        // the window system, such as a restore, keep the grid as it is.
        if (!event->spontaneous()) {
            refresh();
        }
    }

    void CampaignsWindow::refresh()
    {
        // For an index outside the list, value() returns a default-constructed item, and its days
        // are passed on as they are.
        const std::optional<int> days = sent::periodItems().value(m_period->currentIndex()).days;
        // If report() throws, m_rows still holds the previous period's rows; the first() hook
        // clears them, so the grid does not show old rows under the new period.
        ui::guarded(
            this,
            [&] { m_rows = campaigns::report(m_db, days, Clock::today()); },
            ui::OnFailure().lead(QStringLiteral(".کمپینها خوانده نشد\n")).first([&] { m_rows.clear(); }));
        // clearContents() keeps the header labels; setRowCount() then trims or extends the grid to
        // the new count.
        m_grid->clearContents();
        m_grid->setRowCount(int(m_rows.size()));
        const QStringList words = campaigns::statusColumns();
        // The newest first: the one the operator just sent is at the top.
        for (int r = 0; r < m_rows.size(); ++r) {
            // Reversed: with 3 rows, grid row 0 shows m_rows[2] and grid row 2 shows m_rows[0].
            const campaigns::CampaignFigures& c = m_rows.at(m_rows.size() - 1 - r);
            // A missing rate is shown as "-"; otherwise it has one decimal, so 87.46 becomes 87.5
            // followed by the percent sign.
            const std::optional<double> rate = c.deliveryRate();
            QStringList cells{c.created,
                              kindCaption(c.kind),
                              c.machine,
                              c.description,
                              QString::number(c.numbers),
                              QString::number(c.handedOver),
                              QString::number(c.uncertain),
                              rate ? QStringLiteral("%1٪").arg(*rate, 0, 'f', 1) : QStringLiteral("-")};
            // Walks the same statusColumns() order as captions(), so each count lands under its
            // own status caption.
            for (const QString& word : words) {
                cells << QString::number(c.byStatus.value(word));
            }
            for (int col = 0; col < cells.size(); ++col) {
                // The grid takes ownership of each new item.
                m_grid->setItem(r, col, new QTableWidgetItem(cells.at(col)));
            }
        }
        m_note->setText(QStringLiteral("%1 کمپین").arg(m_rows.size()));
        // Selecting the newest row fires itemSelectionChanged and with it showChosen(); the
        // explicit call below still covers an empty list, where no selection change happens.
        if (!m_rows.isEmpty()) {
            m_grid->setCurrentCell(0, 0);
        }
        showChosen();
    }

    void CampaignsWindow::showChosen()
    {
        const int row = m_grid->currentRow();
        // currentRow() is -1 when nothing is current, and a stale row past the end is rejected
        // too.
        m_export->setEnabled(row >= 0 && row < m_rows.size());
        QList<QPair<QString, int>> bars;
        QString title;
        if (row >= 0 && row < m_rows.size()) {
            const campaigns::CampaignFigures& c = m_rows.at(m_rows.size() - 1 - row);
            title =
                QStringLiteral("وضعیت تحویل: %1").arg(c.description.isEmpty() ? kindCaption(c.kind) : c.description);
            for (const QString& word : campaigns::statusColumns()) {
                // Only statuses with a positive count become bars, so a campaign with no logged
                // messages passes an empty list and the chart gets the fallback text.
                if (const int n = c.byStatus.value(word); n > 0) {
                    bars.append({word.isEmpty() ? QStringLiteral("بی وضعیت") : sent::statusCaption(word), n});
                }
            }
        }
        campaignCharts::showBars(
            m_chart, title, bars, QStringLiteral("کمپینی انتخاب نشده یا پیامی از آن ثبت نشده است"));
    }

    void CampaignsWindow::exportChosen()
    {
        const int row = m_grid->currentRow();
        if (row < 0 || row >= m_rows.size()) {
            return;
        }
        // The same reversed index as in refresh() finds the chosen campaign's id.
        const qint64 id = m_rows.at(m_rows.size() - 1 - row).id;
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({QStringLiteral("شماره"),
                                         QStringLiteral("متن"),
                                         QStringLiteral("تاریخ ارسال"),
                                         QStringLiteral("وضعیت تحویل"),
                                         QStringLiteral("شناسه درگاه")});
        // guarded() returns false after it has reported a failure; in that case nothing is
        // exported.
        if (!ui::guarded(
                this,
                [&] {
                    const SqlStatement messages = campaigns::messagesStatement(id);
                    QSqlQuery q = m_db.exec(messages.sql, messages.binds);
                    while (q.next()) {
                        QList<QStandardItem*> cells;
                        // Five columns, in the order of the header labels above; column 3 holds
                        // the raw delivery status word and is turned into its caption.
                        for (int c = 0; c < 5; ++c) {
                            const QString value = q.value(c).toString();
                            cells << new QStandardItem(c == 3 ? sent::statusCaption(value) : value);
                        }
                        model.appendRow(cells);
                    }
                },
                ui::OnFailure().lead(QStringLiteral(".پیامهای کمپین خوانده نشد\n")))) {
            return;
        }
        // The in-memory model is handed to the export together with a name that carries the
        // campaign id.
        DesktopExport::run(this, &model, QStringLiteral("کمپین %1").arg(id));
    }

} // namespace venor
