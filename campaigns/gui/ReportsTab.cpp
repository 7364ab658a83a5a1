/*
 * A ribbon page with four charts: messages sent per day, stacked by status bucket; messages
 * received per day; the secretary rules with the most replies; and the latest poll's results,
 * beside a refresh button and a note. refresh() loads every figure at once from the data module's
 * database; when there is no module, or loading fails, it still draws thirty blank days and
 * explains why in the note. followTab() collapses the page to zero height whenever another ribbon
 * tab is current, and setDataModule() triggers a new read.
 */
#include "ReportsTab.h"

#include "CampaignCharts.h"
#include "Clock.h"
#include "DataModule.h"
#include "Error.h"
#include "ReportQueries.h"

#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace venor
{

    namespace
    {
        // Used both as the size hint's height and as the fixed height while the page is shown.
        constexpr int kChartsHeight = 260;
        const QString kNothing = QStringLiteral("هنوز داده ای برای نمایش نیست");
    } // namespace

    ReportsTab::ReportsTab(QTabWidget* ribbonTabs, int ownIndex, QWidget* parent)
        : QWidget(parent)
        , m_tabs(ribbonTabs)
        , m_ownIndex(ownIndex)
        , m_sent(campaignCharts::makeView(QStringLiteral("ChartSentPerDay"), this))
        , m_received(campaignCharts::makeView(QStringLiteral("ChartReceivedPerDay"), this))
        , m_rules(campaignCharts::makeView(QStringLiteral("ChartTopRules"), this))
        , m_poll(campaignCharts::makeView(QStringLiteral("ChartLatestPoll"), this))
        , m_note(new QLabel(this))
        , m_refresh(new QPushButton(QStringLiteral("به روز رسانی نمودارها"), this))
    {
        setObjectName(QStringLiteral("ReportsTab"));
        m_note->setObjectName(QStringLiteral("ReportsNote"));
        m_note->setWordWrap(true);
        m_refresh->setObjectName(QStringLiteral("BtnRefreshReports"));
        // Keeps the button from becoming the default button of a dialog, so Enter does not refresh
        // the charts.
        m_refresh->setAutoDefault(false);

        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Each chart spans both grid rows; column 4 stacks the button over the note, and the
        // 4:3:3:3 stretch gives the sent chart the widest share.
        layout->addWidget(m_sent, 0, 0, 2, 1);
        layout->addWidget(m_received, 0, 1, 2, 1);
        layout->addWidget(m_rules, 0, 2, 2, 1);
        layout->addWidget(m_poll, 0, 3, 2, 1);
        layout->addWidget(m_refresh, 0, 4);
        layout->addWidget(m_note, 1, 4);
        layout->setColumnStretch(0, 4);
        layout->setColumnStretch(1, 3);
        layout->setColumnStretch(2, 3);
        layout->setColumnStretch(3, 3);
        m_note->setMaximumWidth(130);

        connect(m_refresh, &QPushButton::clicked, this, &ReportsTab::refresh);
        // Without a tab widget, the page never follows tab changes and keeps its default size
        // limits; the direct call sets the starting state for whichever tab is current.
        if (m_tabs) {
            connect(m_tabs, &QTabWidget::currentChanged, this, &ReportsTab::followTab);
            followTab(m_tabs->currentIndex());
        }
        // This can run before setDataModule() has supplied a module; setDataModule() then reads
        // again.
        refresh();
    }

    QSize ReportsTab::sizeHint() const
    {
        // As wide as the ribbon lets it be: the page row gives a group its hint only.
        return QSize(1400, kChartsHeight);
    }

    void ReportsTab::followTab(int index)
    {
        // The ribbon is as tall as its tallest page: the charts ask for their height only while shown.
        const bool shown = index == m_ownIndex;
        // A hidden page gets an Ignored vertical policy and a maximum of zero, so it does not hold
        // the ribbon at the charts' height.
        setMinimumHeight(shown ? kChartsHeight : 0);
        setSizePolicy(QSizePolicy::Expanding, shown ? QSizePolicy::Fixed : QSizePolicy::Ignored);
        setMaximumHeight(shown ? kChartsHeight : 0);
        updateGeometry();
    }

    void ReportsTab::setDataModule(DataModule* data)
    {
        m_data = data;
        refresh();
    }

    bool ReportsTab::refresh()
    {
        reports::Figures figures;
        bool ok = true;
        QString note;
        if (m_data) {
            // Only Error is caught here; any other exception propagates to the caller. Since the
            // assignment happens only on return, a failed load leaves figures empty.
            try {
                figures = reports::load(m_data->database(), Clock::today());
            } catch (const Error& e) {
                ok = false;
                note = QStringLiteral(".خواندن آمار ممکن نشد\n") + e.message();
            }
        } else {
            note = QStringLiteral(".پایگاه داده در دسترس نیست");
        }
        // With no days, whether from no module, a failure or an empty result, the charts get 30
        // blank labels and zeros, one list per status bucket for sent, so they keep their axes.
        if (figures.days.isEmpty()) {
            for (int i = 29; i >= 0; --i) {
                figures.days << QString();
            }
            figures.sent = QList<QList<int>>(reports::statusBuckets().size(), QList<int>(30, 0));
            figures.received = QList<int>(30, 0);
        }
        // Blank labels leave the title without a period; otherwise the first and last day are
        // appended to it.
        const QString period = figures.days.first().isEmpty()
                                   ? QString()
                                   : QStringLiteral(" (%1 تا %2)").arg(figures.days.first(), figures.days.last());
        campaignCharts::showStacked(m_sent,
                                    QStringLiteral("پیامهای ارسالی روزانه") + period,
                                    figures.days,
                                    reports::statusBuckets(),
                                    figures.sent,
                                    kNothing);
        campaignCharts::showStacked(m_received,
                                    QStringLiteral("پیامهای دریافتی روزانه"),
                                    figures.days,
                                    {QStringLiteral("دریافتی")},
                                    {figures.received},
                                    kNothing);
        campaignCharts::showBars(m_rules, QStringLiteral("پنج قانون منشی با بیشترین پاسخ"), figures.topRules, kNothing);
        campaignCharts::showBars(m_poll,
                                 figures.pollTitle.isEmpty() ? QStringLiteral("آخرین نظر سنجی")
                                                             : QStringLiteral("آخرین نظر سنجی: ") + figures.pollTitle,
                                 figures.pollResults,
                                 kNothing);
        // The no-messages note appears only after a successful load with a module present, so it
        // never hides an error or a missing-database note.
        if (ok && m_data && figures.sentTotal == 0 && figures.receivedTotal == 0 && figures.topRules.isEmpty()
            && figures.pollResults.isEmpty()) {
            note = QStringLiteral(".در سی روز اخیر پیامی ثبت نشده است");
        }
        m_note->setText(note);
        // Kept after drawing, so it holds whatever the charts show, including the blank 30-day
        // fill.
        m_figures = figures;
        return ok;
    }

} // namespace venor
