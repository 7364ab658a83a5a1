/*
 * Tool buttons that move a QTableView's current row over a Dataset that may stream its rows, and
 * that either edit cells in place or stay disabled. Every move goes through moveTo, which fetches
 * from the Dataset before clamping to the grid model's row count. Insert, delete and refresh only
 * emit signals for the owning window. Nothing in this class calls updateButtons, so button states
 * change only when the owner calls it.
 */
#include "GridNavigator.h"

#include "Dataset.h"
#include "Error.h"
#include "Guarded.h"
#include "MessageBox.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace venor
{

    GridNavigator::GridNavigator(QTableView* grid, Dataset* list, const Options& options, QWidget* parent)
        : QWidget(parent)
        , m_grid(grid)
        , m_list(list)
        , m_editable(options.editable)
    {
        setObjectName(QStringLiteral("DBNavigator1"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        m_first = addButton("nbFirst", QStringLiteral("اولین"), QStyle::SP_MediaSkipForward);
        m_prior = addButton("nbPrior", QStringLiteral("قبلی"), QStyle::SP_MediaSeekForward);
        m_next = addButton("nbNext", QStringLiteral("بعدی"), QStyle::SP_MediaSeekBackward);
        m_last = addButton("nbLast", QStringLiteral("آخرین"), QStyle::SP_MediaSkipBackward);
        if (options.insert) {
            m_insert = addButton("nbInsert", QStringLiteral("درج ردیف"), QStyle::SP_FileIcon);
        }
        // Delete always exists, with its tooltip taken from options, while insert exists only when
        // asked for, so m_insert may stay null.
        m_delete = addButton("nbDelete", options.deleteHint, QStyle::SP_TrashIcon);
        m_edit = addButton("nbEdit", QStringLiteral("ویرایش"), QStyle::SP_FileDialogDetailedView);
        QToolButton* post = addButton("nbPost", QStringLiteral("ثبت"), QStyle::SP_DialogApplyButton);
        QToolButton* cancel = addButton("nbCancel", QStringLiteral("انصراف"), QStyle::SP_DialogCancelButton);
        QToolButton* refresh = addButton("nbRefresh", QStringLiteral("بازخوانی"), QStyle::SP_BrowserReload);
        row->addStretch(1);

        connect(m_first, &QToolButton::clicked, this, [this] { moveTo(0); });
        connect(m_prior, &QToolButton::clicked, this, [this] { moveTo(m_grid->currentIndex().row() - 1); });
        connect(m_next, &QToolButton::clicked, this, [this] { moveTo(m_grid->currentIndex().row() + 1); });
        connect(m_last, &QToolButton::clicked, this, [this] {
            // Last reads the whole streamed list first; a venor::Error from that is shown, and the
            // move is skipped.
            if (!ui::guarded(window(), [&] { m_list->fetchAll(); })) {
                return;
            }
            moveTo(m_list->rowCount() - 1);
        });
        if (m_insert) {
            connect(m_insert, &QToolButton::clicked, this, &GridNavigator::insertClicked);
        }
        connect(m_delete, &QToolButton::clicked, this, &GridNavigator::deleteClicked);
        connect(refresh, &QToolButton::clicked, this, &GridNavigator::refreshClicked);
        if (m_editable) {
            connect(m_edit, &QToolButton::clicked, this, [this] {
                if (m_grid->currentIndex().isValid()) {
                    m_grid->edit(m_grid->currentIndex());
                }
            });
            connect(post, &QToolButton::clicked, this, [this] { finishEditing(true); });
            connect(cancel, &QToolButton::clicked, this, [this] { finishEditing(false); });
        } else {
            // Without editable these three buttons are never connected and stay disabled, and
            // updateButtons leaves m_edit alone.
            for (QToolButton* inert : {m_edit, post, cancel}) {
                inert->setEnabled(false);
            }
        }
    }

    QToolButton* GridNavigator::addButton(const char* name, const QString& hint, int standardIcon)
    {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardIcon)));
        static_cast<QHBoxLayout*>(layout())->addWidget(button);
        return button;
    }

    void GridNavigator::moveTo(int row, int column)
    {
        if (row < 0) {
            return;
        }
        // Fetches until the wanted row exists or nothing is left; e.g. row 250 with 100 rows read
        // keeps fetching until at least 251 rows are there.
        while (row >= m_list->rowCount() && m_list->canFetchMore()) {
            m_list->fetchMore(); // a read error closes the list and is reported by the dataset
        }
        QAbstractItemModel* model = m_grid->model();
        // The row is clamped to the grid model's last row; e.g. row 500 of 120 rows becomes 119.
        // An empty model leaves the current index alone.
        row = qMin(row, model->rowCount() - 1);
        if (row < 0) {
            return;
        }
        // Column -1 keeps the current column, and an invalid current index, whose column is -1,
        // becomes column 0 through qMax.
        m_grid->setCurrentIndex(model->index(row, qMax(0, column >= 0 ? column : m_grid->currentIndex().column())));
    }

    void GridNavigator::updateButtons()
    {
        const int row = m_grid->currentIndex().row();
        const bool any = m_list->rowCount() > 0;
        // more also counts rows the Dataset can still fetch, so next and last stay enabled on the
        // last row read so far.
        const bool more = row < m_list->rowCount() - 1 || m_list->canFetchMore();
        m_first->setEnabled(any && row != 0);
        m_prior->setEnabled(any && row > 0);
        m_next->setEnabled(any && more);
        m_last->setEnabled(any && more);
        m_delete->setEnabled(row >= 0);
        if (m_editable) {
            m_edit->setEnabled(row >= 0);
        }
    }

    // Post writes the open cell editor's text through the model, cancel drops it.
    void GridNavigator::finishEditing(bool commit)
    {
        QWidget* editor = QApplication::focusWidget();
        // Only a widget inside the grid, other than the grid itself, is taken as an open cell
        // editor; otherwise there is nothing to post or cancel.
        if (!editor || !m_grid->isAncestorOf(editor) || editor == m_grid) {
            return;
        }
        QAbstractItemDelegate* delegate = m_grid->itemDelegate();
        if (commit) {
            // commitData comes before closeEditor so the model gets the text while the editor
            // still exists.
            Q_EMIT delegate->commitData(editor);
            Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        } else {
            Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        }
    }

} // namespace venor
