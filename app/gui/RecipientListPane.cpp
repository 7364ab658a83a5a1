/*
 * Shows the ready-to-send list in a table through GridTitleProxy, which passes the dataset through
 * unchanged except for two things. It gives the TT column a settable header title, and it colours
 * rows by the mark rowMark gives from MOB and BlockSts. setDataset swaps the proxy's source.
 * layoutColumns then runs on each reset or layout change and finds the grid fields by name, orders
 * them in kGridFields order, shows four with fixed widths and hides every other column. A hidden
 * strip with a busy bar and a stop button is shown while a list is being counted. Export and stop
 * clicks are passed on as the pane's own signals.
 */
#include "RecipientListPane.h"

#include "Dataset.h"
#include "RecipientLists.h"
#include "RibbonIcons.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace venor
{

    // Shows the dataset as it is, with the grid's own title for the TT column and the row colours.
    class GridTitleProxy : public QIdentityProxyModel
    {
    public:
        using QIdentityProxyModel::QIdentityProxyModel;

        // Public so setThirdColumnTitle can replace it; the proxy has no setter.
        QString ttTitle = QStringLiteral("تاریخ تولد");

        // Looked up by name on every call because each dataset can put its fields at different
        // indexes. Gives -1 when the source is not a Dataset or lacks the field.
        int fieldColumn(const QString& field) const
        {
            auto* dataset = qobject_cast<Dataset*>(sourceModel());
            return dataset ? dataset->columnIndex(field) : -1;
        }

        QVariant headerData(int section, Qt::Orientation orientation, int role) const override
        {
            // A -1 column never equals a real section, so a dataset without TT keeps its own
            // headers.
            if (orientation == Qt::Horizontal && role == Qt::DisplayRole
                && section == fieldColumn(QStringLiteral("TT"))) {
                return ttTitle;
            }
            return QIdentityProxyModel::headerData(section, orientation, role);
        }

        QVariant data(const QModelIndex& index, int role) const override
        {
            // Only the background role is changed; every other role and every unmarked row comes
            // from the dataset.
            if (role == Qt::BackgroundRole && index.isValid()) {
                auto* dataset = qobject_cast<Dataset*>(sourceModel());
                if (dataset) {
                    // Reads the row's MOB and BlockSts by field name, whichever columns they sit
                    // in.
                    const QString mob = dataset->value(index.row(), QStringLiteral("MOB")).toString();
                    const int blockSts = dataset->value(index.row(), QStringLiteral("BlockSts")).toInt();
                    switch (rowMark(mob, blockSts)) {
                    case RowMark::BlackListed:
                        return QBrush(QColor(255, 128, 0));
                    case RowMark::InvalidMobile:
                        return QBrush(QColor(254, 252, 175));
                    case RowMark::None:
                        break;
                    }
                }
            }
            return QIdentityProxyModel::data(index, role);
        }
    };

    // The order here is the order the grid shows. BlockSts is placed last but kept hidden; it is
    // read by the proxy to colour rows.
    const QStringList RecipientListPane::kGridFields{QStringLiteral("NTH"),
                                                     QStringLiteral("MOB"),
                                                     QStringLiteral("TT"),
                                                     QStringLiteral("ParamText"),
                                                     QStringLiteral("BlockSts")};

    namespace
    {
        // Widths for the first four kGridFields entries, matched by position; BlockSts has none
        // because it stays hidden.
        constexpr int kGridWidths[] = {140, 75, 82, 300};
    }

    RecipientListPane::RecipientListPane(QWidget* parent)
        : QGroupBox(QStringLiteral(":لیست آماده ارسال"), parent)
        , m_proxy(new GridTitleProxy(this))
        , m_grid(new QTableView(this))
        , m_count(new QLabel(QStringLiteral("0"), this))
        , m_addBlack(new QPushButton(QStringLiteral("افزودن به لیست سیاه"), this))
        , m_removeBlack(new QToolButton(this))
        , m_export(new QToolButton(this))
        , m_counting(new QWidget(this))
        , m_countingBar(new QProgressBar(m_counting))
        , m_stopCounting(new QPushButton(QStringLiteral("توقف"), m_counting))
    {
        setObjectName(QStringLiteral("GroupBox1"));
        m_grid->setObjectName(QStringLiteral("DBGrid1"));
        // The proxy stays the grid's model for its whole life; switching lists only changes the
        // proxy's source.
        m_grid->setModel(m_proxy);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->setSortingEnabled(false);
        // Row height is the font height plus 6 pixels of padding.
        m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
        // Row numbers of a list of a million rows and more stay readable: seven digits wide.
        m_grid->verticalHeader()->setMinimumWidth(m_grid->fontMetrics().horizontalAdvance(QStringLiteral("0000000"))
                                                  + 12);
        m_grid->horizontalHeader()->setSectionsClickable(false);
        // setSourceModel resets the proxy, so this runs besides the direct call in setDataset.
        // Running layoutColumns twice gives the same layout.
        connect(m_proxy, &QAbstractItemModel::modelReset, this, &RecipientListPane::layoutColumns);
        connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &RecipientListPane::layoutColumns);

        m_count->setObjectName(QStringLiteral("lbl_cnt"));
        m_addBlack->setObjectName(QStringLiteral("BitBtn9"));
        m_removeBlack->setObjectName(QStringLiteral("BitBtn13"));
        m_removeBlack->setToolTip(QStringLiteral("خروج از لیست سیاه"));
        m_removeBlack->setIcon(ribbonIcons::icon(ribbonIcons::Picture::UnblockNumber, 24));
        m_removeBlack->setIconSize(QSize(24, 24));
        m_export->setObjectName(QStringLiteral("BitBtn12"));
        m_export->setIcon(ribbonIcons::icon(ribbonIcons::Picture::Spreadsheet, 24));
        m_export->setIconSize(QSize(24, 24));
        m_export->setToolTip(QStringLiteral("خروجی اکسل"));
        connect(m_export, &QToolButton::clicked, this, &RecipientListPane::exportRequested);

        // A list that takes long to count: a busy bar with its stop button under the grid.
        m_counting->setObjectName(QStringLiteral("ListCounting"));
        m_countingBar->setObjectName(QStringLiteral("ListCountingBar"));
        // A 0..0 range makes the bar a busy indicator with no percentage.
        m_countingBar->setRange(0, 0);
        m_countingBar->setTextVisible(false);
        m_countingBar->setMaximumHeight(m_grid->fontMetrics().height());
        m_stopCounting->setObjectName(QStringLiteral("ListCountingStop"));
        auto* counting = new QHBoxLayout(m_counting);
        counting->setContentsMargins(0, 0, 0, 0);
        counting->addWidget(new QLabel(QStringLiteral("در حال خواندن لیست..."), m_counting));
        counting->addWidget(m_countingBar, 1);
        counting->addWidget(m_stopCounting);
        // Hidden until setCounting(true); isCounting reads this flag.
        m_counting->hide();
        connect(m_stopCounting, &QPushButton::clicked, this, &RecipientListPane::countingStopRequested);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_grid, 1);
        layout->addWidget(m_counting);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(new QLabel(QStringLiteral("تعداد در لیست:"), this));
        bottom->addWidget(m_count);
        bottom->addStretch(1);
        bottom->addWidget(m_addBlack);
        bottom->addWidget(m_removeBlack);
        bottom->addWidget(m_export);
        layout->addLayout(bottom);
    }

    void RecipientListPane::setDataset(Dataset* dataset)
    {
        // Setting the same dataset again would reset the proxy and lose the current row and scroll
        // position, so it is skipped. Null always goes through and clears the grid.
        if (dataset && m_dataset == dataset && m_proxy->sourceModel() == dataset) {
            return; // the grid keeps its current row
        }
        m_dataset = dataset;
        m_proxy->setSourceModel(dataset);
        layoutColumns();
    }

    void RecipientListPane::setThirdColumnTitle(const QString& title)
    {
        m_proxy->ttTitle = title;
        // When the shown dataset has no TT the title is only stored and is used once a dataset
        // with TT is set.
        const int column = m_proxy->fieldColumn(QStringLiteral("TT"));
        if (column >= 0) {
            // The header caches its text, so it is told to repaint just that section.
            Q_EMIT m_proxy->headerDataChanged(Qt::Horizontal, column, column);
        }
    }

    QString RecipientListPane::thirdColumnTitle() const
    {
        return m_proxy->ttTitle;
    }

    int RecipientListPane::currentRow() const
    {
        const QModelIndex current = m_grid->currentIndex();
        return current.isValid() ? current.row() : -1;
    }

    void RecipientListPane::moveToFirstRow(const Dataset* dataset)
    {
        // A call for a dataset the grid no longer shows is ignored, so a list finishing late
        // cannot move another list's grid.
        if (!dataset || dataset != m_dataset) {
            return;
        }
        if (m_proxy->rowCount() > 0) {
            // The NTH cell is made current, or column 0 when the dataset has no NTH.
            const int column = std::max(0, m_proxy->fieldColumn(QStringLiteral("NTH")));
            m_grid->setCurrentIndex(m_proxy->index(0, column));
        }
        m_grid->scrollToTop();
    }

    void RecipientListPane::setCounting(bool counting)
    {
        m_counting->setVisible(counting);
    }

    bool RecipientListPane::isCounting() const
    {
        // isHidden reflects only setCounting, so the answer holds even while the pane itself is
        // not on screen.
        return !m_counting->isHidden();
    }

    void RecipientListPane::layoutColumns()
    {
        // The grid's columns bind by field name, so the same five serve every list kind.
        QHeaderView* header = m_grid->horizontalHeader();
        const int count = m_proxy->columnCount();
        for (int c = 0; c < count; ++c) {
            // Every column starts hidden, so dataset fields outside kGridFields never show.
            m_grid->setColumnHidden(c, true);
        }
        int visual = 0;
        for (int i = 0; i < kGridFields.size(); ++i) {
            const int column = m_proxy->fieldColumn(kGridFields.at(i));
            if (column < 0) {
                continue;
            }
            // Moves the field to the next free visual slot. Example: columns [MOB, NTH, TT]: NTH
            // (logical 1) moves to slot 0, then MOB (now at slot 1) stays at slot 1, and TT stays
            // at 2. A missing field uses no slot.
            header->moveSection(header->visualIndex(column), visual++);
            // Only the first four are shown and sized; BlockSts keeps its place in the order but
            // stays hidden.
            if (i < 4) {
                m_grid->setColumnHidden(column, false);
                m_grid->setColumnWidth(column, kGridWidths[i]);
            }
        }
    }

} // namespace venor
