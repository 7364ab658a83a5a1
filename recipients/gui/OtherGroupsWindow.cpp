/*
 * Lists, edits and imports the other-recipient rows of the data module's QP_Others_sms dataset,
 * grouped by a group name. The radio buttons choose between a new group typed in the name box and
 * an existing group picked in the combo box, whose first entry stands for all groups. Every change
 * reaches the database through the othergroups functions inside ui::guarded, and Button1Click then
 * reopens the dataset. OtherRowsModel sits between the dataset and the grid, turns cell edits into
 * table updates and calls back into the window to reload. The navigator's insert, delete and
 * refresh buttons lead to insertRow, deleteRow and Button1Click.
 */
#include "OtherGroupsWindow.h"

#include "DataModule.h"
#include "Dataset.h"
#include "Error.h"
#include "FileDialog.h"
#include "GridColumns.h"
#include "GridNavigator.h"
#include "Guarded.h"
#include "MessageBox.h"
#include "OtherGroups.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace venor
{

    namespace
    {
        // The grid's visible columns, each name with the width handed to showGridColumns.
        const QList<GridColumn> kColumns{{QStringLiteral("NTH"), 118},
                                         {QStringLiteral("MOB"), 89},
                                         {QStringLiteral("TT"), 81},
                                         {QStringLiteral("Group_Name"), 100}};
    } // namespace

    // The grid's rows, editable in NTH, MOB, TT and Group_Name: each change is written to the table
    // at once, then the rows are read again. ParamText and BlockSts stay read-only.
    class OtherRowsModel : public QIdentityProxyModel
    {
    public:
        // The proxy's parent is the window, and the same window is where failures are reported.
        OtherRowsModel(DataModule& data, Dataset* list, QWidget* window)
            : QIdentityProxyModel(window)
            , m_data(data)
            , m_list(list)
            , m_window(window)
        {
            // The proxy shows the dataset as it is: row and column numbers are the same on both
            // sides.
            setSourceModel(list);
        }

        // Set by the window; it reopens the dataset after a stored edit and puts the current cell
        // back.
        std::function<void()> reload;

        // Maps a grid column to its position in othergroups::kColumns by comparing the dataset's
        // field name without regard to case. For example, a field named "mob" maps to the position
        // of "MOB". It returns -1 for fields outside that list, and those cells stay read-only.
        int tableColumn(int column) const
        {
            const QString field = m_list->record().fieldName(column);
            for (std::size_t i = 0; i < othergroups::kColumns.size(); ++i) {
                if (field.compare(QString::fromLatin1(othergroups::kColumns[i]), Qt::CaseInsensitive) == 0) {
                    return int(i);
                }
            }
            return -1;
        }

        // Reads every othergroups::kColumns field of one dataset row by name, in the order
        // updateRow and deleteRow take.
        othergroups::Row rowValues(int row) const
        {
            othergroups::Row values;
            for (std::size_t i = 0; i < values.size(); ++i) {
                values[i] = m_list->value(row, QString::fromLatin1(othergroups::kColumns[i]));
            }
            return values;
        }

        // Only columns that tableColumn can map get the editable flag added to the flags the
        // dataset already reports.
        Qt::ItemFlags flags(const QModelIndex& index) const override
        {
            Qt::ItemFlags f = QIdentityProxyModel::flags(index);
            if (index.isValid() && tableColumn(index.column()) >= 0) {
                f |= Qt::ItemIsEditable;
            }
            return f;
        }

        // Only edit-role changes to mapped columns are written.
        bool setData(const QModelIndex& index, const QVariant& value, int role) override
        {
            const int column = tableColumn(index.column());
            if (role != Qt::EditRole || column < 0) {
                return false;
            }
            // The row is read before the write, so updateRow gets the old values of all fields
            // along with the changed column.
            const othergroups::Row old = rowValues(index.row());
            // An empty text is stored as a null value, not as an empty string.
            QVariant stored = value.toString().isEmpty() ? QVariant() : QVariant(value.toString());
            // When the value is unchanged, for example an empty cell left empty (null against
            // null), nothing is written and no reload happens.
            if (stored == old[std::size_t(column)]) {
                return false;
            }
            // On a database failure the edit is refused, the grid keeps the old value and no
            // reload happens.
            if (!ui::guarded(m_window, [&] { othergroups::updateRow(m_data.database(), old, column, stored); })) {
                return false;
            }
            // The reload runs only after a successful write, and it resets the model under the
            // grid.
            if (reload) {
                reload();
            }
            return true;
        }

    private:
        DataModule& m_data;
        Dataset* m_list;
        QWidget* m_window;
    };

    // m_model and m_navigator are both built on the data module's QP_Others_sms, the same dataset
    // as m_list.
    OtherGroupsWindow::OtherGroupsWindow(DataModule& data, QWidget* parent)
        : QDialog(parent)
        , m_data(data)
        , m_list(data.QP_Others_sms)
        , m_model(new OtherRowsModel(data, data.QP_Others_sms, this))
        , m_newGroup(new QRadioButton(QStringLiteral("افزودن لیست به گروه جدید"), this))
        , m_newName(new QLineEdit(this))
        , m_existing(new QRadioButton(QStringLiteral("افزودن لیست به گروههای موجود"), this))
        , m_groups(new QComboBox(this))
        , m_import(new QPushButton(QStringLiteral("ورود لیست از فایل اکسل"), this))
        , m_deleteGroup(new QPushButton(QStringLiteral("حذف گروه انتخاب شده"), this))
        , m_progress(new QProgressBar(this))
        , m_grid(new QTableView(this))
        , m_navigator(new GridNavigator(m_grid,
                                        m_list,
                                        {.deleteHint = QStringLiteral("حذف ردیف"), .insert = true, .editable = true},
                                        this))
    {
        setObjectName(QStringLiteral("FOther"));
        setWindowTitle(QStringLiteral("لیست گروههای متفرقه"));
        setModal(true);

        m_newGroup->setObjectName(QStringLiteral("RadioButton1"));
        m_newName->setObjectName(QStringLiteral("Edit1"));
        // The window starts with an existing group chosen, so the new-name box starts disabled.
        m_newName->setEnabled(false);
        m_existing->setObjectName(QStringLiteral("RadioButton2"));
        m_existing->setChecked(true);
        m_groups->setObjectName(QStringLiteral("ComboBox1"));
        // The filter watches the combo box's focus-in events (see eventFilter).
        m_groups->installEventFilter(this);
        m_import->setObjectName(QStringLiteral("BitBtn1"));
        m_deleteGroup->setObjectName(QStringLiteral("BitBtn2"));
        m_progress->setObjectName(QStringLiteral("ProgressBar1"));
        m_progress->setRange(0, 100);
        m_progress->setVisible(false);
        auto* nameLabel = new QLabel(QStringLiteral("نام گروه جدید:"), this);
        nameLabel->setBuddy(m_newName);
        auto* groupsLabel = new QLabel(QStringLiteral("اسامی گروهها:"), this);
        groupsLabel->setBuddy(m_groups);

        auto* top = new QGroupBox(this);
        top->setObjectName(QStringLiteral("GroupBox1"));
        auto* topLayout = new QGridLayout(top);
        topLayout->addWidget(m_newGroup, 0, 0);
        topLayout->addWidget(nameLabel, 0, 1);
        topLayout->addWidget(m_newName, 0, 2);
        topLayout->addWidget(m_import, 0, 3);
        topLayout->addWidget(m_existing, 1, 0);
        topLayout->addWidget(groupsLabel, 1, 1);
        topLayout->addWidget(m_groups, 1, 2);
        topLayout->addWidget(m_deleteGroup, 1, 3);
        topLayout->addWidget(m_progress, 2, 0, 1, 4);
        topLayout->setColumnStretch(2, 1);

        m_grid->setObjectName(QStringLiteral("DBGrid1"));
        m_grid->setModel(m_model);
        m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(top);
        layout->addWidget(m_navigator);
        layout->addWidget(m_grid, 1);

        // With these off, pressing Enter in the dialog does not click import or delete-group.
        for (QPushButton* button : {m_import, m_deleteGroup}) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
        // Button1Click moves the current cell to the first row. This saves the edited cell first
        // and moves the navigator back to it. For example, after editing row 5, column 2, the grid
        // returns there and not to row 0.
        m_model->reload = [this] {
            const QModelIndex current = m_grid->currentIndex();
            if (Button1Click() && current.isValid()) {
                m_navigator->moveTo(current.row(), current.column());
            }
        };
        connect(m_newGroup, &QRadioButton::clicked, this, &OtherGroupsWindow::RadioButton1Click);
        connect(m_existing, &QRadioButton::clicked, this, &OtherGroupsWindow::RadioButton2Click);
        // activated fires only on the operator's pick, so the programmatic index changes elsewhere
        // in this file do not reload the grid.
        connect(m_groups, &QComboBox::activated, this, [this] { Button1Click(); }); // ComboBox1Change
        connect(m_import, &QPushButton::clicked, this, &OtherGroupsWindow::BitBtn1Click);
        connect(m_deleteGroup, &QPushButton::clicked, this, &OtherGroupsWindow::BitBtn2Click);
        // After the grid has taken the proxy's reset, so the columns stay as set here.
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
            applyColumns();
            updateNavigator();
        });
        // Connected after setModel, because setting a model replaces the grid's selection model.
        connect(
            m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &OtherGroupsWindow::updateNavigator);
        connect(m_navigator, &GridNavigator::insertClicked, this, &OtherGroupsWindow::insertRow);
        connect(m_navigator, &GridNavigator::deleteClicked, this, &OtherGroupsWindow::deleteRow);
        connect(m_navigator, &GridNavigator::refreshClicked, this, [this] { Button1Click(); });

        resize(640, 560);
        // Sets the buttons once for the empty grid, before the first showing opens the dataset.
        updateNavigator();
    }

    // The dataset streams its rows, so its columns come from its own record.
    void OtherGroupsWindow::applyColumns()
    {
        // showGridColumns receives the dataset's current record together with the wanted names and
        // widths.
        showGridColumns(m_grid, m_list->record(), kColumns);
    }

    void OtherGroupsWindow::updateNavigator()
    {
        // This runs first, so the insert rule below is the last setting the insert button gets.
        m_navigator->updateButtons();
        // A row typed in belongs to the chosen group.
        m_navigator->insertButton()->setEnabled(m_existing->isChecked() && !chosenGroup().isEmpty());
    }

    // Index 0 is the all-groups entry that fillGroups puts first, so it yields an empty name.
    // Index 2, for example, yields the second stored group.
    QString OtherGroupsWindow::chosenGroup() const
    {
        return m_groups->currentIndex() > 0 ? m_groups->currentText() : QString();
    }

    // On a database failure the list keeps its old entries. Otherwise it is rebuilt with the
    // all-groups entry first and signals from the box blocked.
    void OtherGroupsWindow::fillGroups()
    {
        QStringList names;
        if (!ui::guarded(this, [&] { names = othergroups::groupNames(m_data.database(), true); })) {
            return;
        }
        const QSignalBlocker block(m_groups);
        m_groups->clear();
        m_groups->addItem(QStringLiteral("همه گروهها"));
        m_groups->addItems(names);
    }

    // Only showings started by the application reset the list to all groups and reopen the
    // dataset. Spontaneous show events, such as those sent by the window system, change nothing.
    // The radio buttons keep their state.
    void OtherGroupsWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        if (event->spontaneous()) {
            return;
        }
        fillGroups();
        m_groups->setCurrentIndex(0);
        Button1Click();
    }

    bool OtherGroupsWindow::eventFilter(QObject* watched, QEvent* event)
    {
        // The operator entering the list refills it. The focus coming back from its own popup (or
        // the window regaining activation) is not an entry: refilling then, between the pick and
        // the combo box taking it, dropped the pick and left the box blank.
        if (watched == m_groups && event->type() == QEvent::FocusIn) {
            // Only focus events carry a reason, and this branch has already checked the event
            // type.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                ComboBox1Enter();
            }
        }
        return QDialog::eventFilter(watched, event);
    }

    void OtherGroupsWindow::ComboBox1Enter()
    {
        // Each time the list receives the focus it is filled again; the choice stays when it can.
        const QString chosen = m_groups->currentText();
        fillGroups();
        // When the chosen group is gone from the new list, findText gives -1 and the all-groups
        // entry is chosen.
        const int index = m_groups->findText(chosen);
        const QSignalBlocker block(m_groups);
        m_groups->setCurrentIndex(index >= 0 ? index : 0);
    }

    // listSql receives the new-group flag and, only while an existing group is chosen, that
    // group's name. Any values it needs bound come back through binds.
    bool OtherGroupsWindow::Button1Click()
    {
        QVariantMap binds;
        const QString sql =
            othergroups::listSql(m_newGroup->isChecked(), m_existing->isChecked() ? chosenGroup() : QString(), &binds);
        // On failure the navigator's buttons are updated as part of the failure handling, and
        // false tells callers not to move the cursor.
        if (!ui::guarded(
                this, [&] { m_list->open(m_data.database(), sql, binds); }, ui::OnFailure().first([&] {
                    updateNavigator();
                }))) {
            return false;
        }
        if (m_list->rowCount() > 0) {
            // The first row's NTH cell becomes current. If the record has no NTH column,
            // columnIndex returns a negative value and qMax falls back to column 0.
            m_grid->setCurrentIndex(m_model->index(0, qMax(0, m_list->columnIndex(QStringLiteral("NTH")))));
        }
        updateNavigator();
        return true;
    }

    void OtherGroupsWindow::RadioButton1Click()
    {
        m_newGroup->setChecked(true);
        // The reload happens with the existing-group button already unchecked, so no group name
        // reaches listSql.
        Button1Click();
        m_newName->setEnabled(true);
        m_groups->setEnabled(false);
        // setCurrentIndex does not emit activated, so this reset does not reload the grid again.
        m_groups->setCurrentIndex(0);
        updateNavigator();
    }

    void OtherGroupsWindow::RadioButton2Click()
    {
        m_existing->setChecked(true);
        m_newName->setEnabled(false);
        m_groups->setEnabled(true);
        // Back to all groups before the reload, so the first list shown is the full one.
        m_groups->setCurrentIndex(0);
        Button1Click();
    }

    void OtherGroupsWindow::BitBtn1Click()
    {
        // The target group is either the typed new name or the chosen existing group. With all
        // groups chosen, the name passed on is empty.
        const bool newGroup = m_newGroup->isChecked();
        const QString name = newGroup ? m_newName->text() : chosenGroup();
        QString refusal = othergroups::importRefusal(newGroup, name);
        if (refusal.isEmpty() && newGroup) {
            // Only a new name is checked against the stored names. A database error here ends the
            // import with nothing done.
            if (!ui::guarded(this, [&] { refusal = othergroups::existingNameRefusal(m_data.database(), name); })) {
                return;
            }
        }
        if (!refusal.isEmpty()) {
            MessageBox::information(this, refusal);
            return;
        }
        MessageBox::information(this, othergroups::instructions());
        const QString path =
            FileDialog::getOpenFileName(this,
                                        QStringLiteral("ورود لیست از فایل اکسل"),
                                        QStringLiteral("Excel / CSV (*.xls *.xlsx *.csv);;All files (*)"));
        // An empty path means the file dialog was cancelled.
        if (path.isEmpty()) {
            return;
        }
        // The grid's dataset is closed for the import, so every way out below ends in Button1Click
        // reopening it.
        m_list->close();
        m_progress->setValue(0);
        m_progress->setVisible(true);
        int rows = 0;
        // On failure the progress bar is hidden, and the grid is reopened with the same choices.
        if (!ui::guarded(
                this,
                [&] {
                    const auto progress = [this](int percent) {
                        // Painted at once, without running other events in the middle of the transaction.
                        m_progress->setValue(percent);
                        m_progress->repaint();
                    };
                    // A group chosen from the list is named by its stored name: the rows join it as it is.
                    rows = newGroup ? othergroups::importFile(m_data.database(), path, name, progress)
                                    : othergroups::importIntoGroup(m_data.database(), path, name, progress);
                },
                ui::OnFailure().first([&] { m_progress->setVisible(false); }))) {
            Button1Click();
            return;
        }
        m_progress->setVisible(false);
        MessageBox::information(this, othergroups::successMessage(rows));
        // A new group is looked up by its stored form of the typed name, because that is the text
        // fillGroups will list.
        showGroup(newGroup ? othergroups::storedName(name) : name);
    }

    void OtherGroupsWindow::showGroup(const QString& storedGroup)
    {
        // The group now exists: it is shown as an existing group, chosen in the list, with its rows.
        m_existing->setChecked(true);
        m_newName->setEnabled(false);
        m_groups->setEnabled(true);
        // Refilled so that a group created by the import appears in the list.
        fillGroups();
        const int index = m_groups->findText(storedGroup);
        {
            const QSignalBlocker block(m_groups);
            // When the name is not found (-1), the all-groups entry is chosen. The blocker keeps
            // the box's signals quiet while the choice changes.
            m_groups->setCurrentIndex(std::max(0, index));
        }
        Button1Click();
    }

    void OtherGroupsWindow::BitBtn2Click()
    {
        const QString chosen = chosenGroup();
        // With all groups chosen or a new group being made, there is no single group to delete.
        if (!m_existing->isChecked() || chosen.isEmpty()) {
            return;
        }
        bool deleted = false;
        // A database error while counting or deleting, or a No answer, leaves the grid and the
        // choice as they were.
        if (!ui::guarded(this,
                         [&] {
                             // A whole group goes at once: asked as a single row is, naming the group and its rows.
                             const int rows = othergroups::groupRowCount(m_data.database(), chosen);
                             if (MessageBox::question(this, othergroups::deleteGroupQuestion(chosen, rows))) {
                                 othergroups::deleteGroup(m_data.database(), chosen);
                                 deleted = true;
                             }
                         })
            || !deleted) {
            return;
        }
        // The deleted group is no longer a valid choice, so the view goes back to all groups.
        m_groups->setCurrentIndex(0);
        Button1Click();
    }

    void OtherGroupsWindow::insertRow()
    {
        const QString group = chosenGroup();
        // A new row needs a group. With all groups or a new group chosen, nothing is inserted.
        if (!m_existing->isChecked() || group.isEmpty()) {
            return;
        }
        if (!ui::guarded(this, [&] {
                // The row is stored with empty NTH, MOB and TT and the chosen group name, before
                // the grid is reloaded to show it.
                othergroups::insertRow(m_data.database(), {QVariant(), QVariant(), QVariant(), group});
            })) {
            return;
        }
        if (!Button1Click()) {
            return;
        }
        // Every row is fetched so that the scan below can reach the new row wherever the query
        // order puts it.
        if (!ui::guarded(this, [&] { m_list->fetchAll(); })) {
            return;
        }
        // The new row is the empty one; the name cell is ready to be typed in.
        for (int r = 0; r < m_list->rowCount(); ++r) {
            // The first row with both NTH and MOB null is taken as the new one.
            if (m_list->value(r, QStringLiteral("NTH")).isNull() && m_list->value(r, QStringLiteral("MOB")).isNull()) {
                const QModelIndex index = m_model->index(r, m_list->columnIndex(QStringLiteral("NTH")));
                m_grid->setCurrentIndex(index);
                // The editor is opened only while the window is on screen.
                if (isVisible()) {
                    m_grid->edit(index);
                }
                break;
            }
        }
    }

    void OtherGroupsWindow::deleteRow()
    {
        // The row is -1 when the grid has no current cell.
        const int row = m_grid->currentIndex().row();
        if (row < 0) {
            return;
        }
        if (!MessageBox::question(this, QStringLiteral("رکورد حذف شود؟"))) {
            return;
        }
        // The row is identified to deleteRow by the values of its fields, read through the model.
        if (!ui::guarded(this, [&] { othergroups::deleteRow(m_data.database(), m_model->rowValues(row)); })) {
            return;
        }
        if (Button1Click()) {
            // Returns to the same row position, not the first row that Button1Click chose.
            m_navigator->moveTo(row);
        }
    }

} // namespace venor
