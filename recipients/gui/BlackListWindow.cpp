/*
 * Runs the modal black-list dialog: a box for a mobile number and a name with an add button, and a
 * read-only grid of T_SMS_BlackList rows with a navigator that offers delete and refresh. Each add
 * or delete goes through the blacklist functions against the database. It then reloads the whole
 * list through Button1Click, which also puts the current cell on the first row's MOB. The grid's
 * key filter turns Enter into a walk between the MOB and NTH columns and on to the number box. A
 * show that the program starts clears both boxes and reloads.
 */
#include "BlackListWindow.h"
#include "DigitInput.h"
#include "TextDirection.h"

#include "BlackList.h"
#include "DataModule.h"
#include "Dataset.h"
#include "Error.h"
#include "GridColumns.h"
#include "GridNavigator.h"
#include "Guarded.h"
#include "KeyboardLayoutSwitcher.h"
#include "MessageBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace venor
{

    namespace
    {
        // showGridColumns applies these names and widths after each model reset. MOB and NTH are
        // also looked up by name to read a row's values and to move with Enter.
        const QList<GridColumn> kColumns{{QStringLiteral("MOB"), 96},
                                         {QStringLiteral("NTH"), 156},
                                         {QStringLiteral("InsDate"), 124},
                                         {QStringLiteral("Sts"), 63}};
    } // namespace

    BlackListWindow::BlackListWindow(DataModule& data, QWidget* parent)
        : QDialog(parent)
        , m_data(data)
        , m_list(data.QT_SMS_BlackList)
        , m_number(new QLineEdit(this))
        , m_name(new QLineEdit(this))
        , m_add(new QPushButton(QStringLiteral("درج در لیست  "), this))
        , m_grid(new QTableView(this))
        , m_exit(new QPushButton(QStringLiteral("خروج          "), this))
        , m_layoutSwitcher(new KeyboardLayoutSwitcher(this))
    {
        setObjectName(QStringLiteral("FBlackList"));
        setPersianText(m_name);
        setWindowTitle(QStringLiteral("لیست سیاه"));
        setModal(true);

        // Add group.
        auto* addGroup = new QGroupBox(QStringLiteral("افزودن مخاطب به لیست سیاه"), this);
        addGroup->setObjectName(QStringLiteral("GroupBox1"));
        auto* numberLabel = new QLabel(QStringLiteral("شماره موبایل:"), addGroup);
        numberLabel->setObjectName(QStringLiteral("Label1"));
        auto* nameLabel = new QLabel(QStringLiteral("نام طرف حساب:"), addGroup);
        nameLabel->setObjectName(QStringLiteral("Label2"));
        m_number->setObjectName(QStringLiteral("Edit1"));
        foldDigitsWhileTyping(m_number);
        // The number box runs left to right so that its digits read in order.
        m_number->setLayoutDirection(Qt::LeftToRight);
        numberLabel->setBuddy(m_number);
        m_name->setObjectName(QStringLiteral("Edit2"));
        nameLabel->setBuddy(m_name);
        m_add->setObjectName(QStringLiteral("BitBtn3"));
        // The layout switcher watches only the number box, not the name box.
        m_layoutSwitcher->watch(m_number);

        auto* addLayout = new QGridLayout(addGroup);
        addLayout->addWidget(numberLabel, 0, 0);
        addLayout->addWidget(m_number, 0, 1);
        addLayout->addWidget(nameLabel, 1, 0);
        addLayout->addWidget(m_name, 1, 1);
        addLayout->addWidget(m_add, 1, 2);
        addLayout->setColumnStretch(1, 1);

        // List group.
        auto* listGroup = new QGroupBox(QStringLiteral("لیست پیامها"), this);
        listGroup->setObjectName(QStringLiteral("GroupBox2"));
        m_grid->setObjectName(QStringLiteral("DBGrid1"));
        m_grid->setModel(m_list);
        // No edit trigger is set, so the grid never opens an editor.
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Each row is the font's height plus 8 pixels.
        m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
        // The filter is installed on the grid so that eventFilter sees Enter before the view
        // handles it.
        m_grid->installEventFilter(this);
        // The grid stores nothing typed into it: a number enters only through the box above, with
        // its checks. Edit, post and cancel stay in the row for the operator's habit but are inert.
        m_navigator = new GridNavigator(m_grid, m_list, {.deleteHint = QStringLiteral("حذف از لیست سیاه")}, listGroup);

        auto* listLayout = new QVBoxLayout(listGroup);
        listLayout->addWidget(m_navigator);
        listLayout->addWidget(m_grid, 1);

        m_exit->setObjectName(QStringLiteral("BExit"));
        auto* bottom = new QHBoxLayout;
        bottom->addStretch(1);
        bottom->addWidget(m_exit);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(addGroup);
        layout->addWidget(listGroup, 1);
        layout->addLayout(bottom);

        // Enter in a box must not press a button: the window has no default button.
        for (QPushButton* button : {m_add, m_exit}) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
        connect(m_add, &QPushButton::clicked, this, &BlackListWindow::BitBtn3Click);
        connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
        // Both slots run on every reset in the order they were connected: first the column widths,
        // then the navigator's buttons.
        connect(m_list, &QAbstractItemModel::modelReset, this, &BlackListWindow::applyColumns);
        connect(m_list, &QAbstractItemModel::modelReset, this, &BlackListWindow::updateNavigator);
        // The buttons follow the current cell as it moves.
        connect(
            m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &BlackListWindow::updateNavigator);
        connect(m_navigator, &GridNavigator::deleteClicked, this, &BlackListWindow::deleteCurrent);
        // Refresh reloads through Button1Click; the bool it returns is ignored here.
        connect(m_navigator, &GridNavigator::refreshClicked, this, &BlackListWindow::Button1Click);

        resize(540, 520);
        // This sets the buttons for the list as it stands before any reload.
        updateNavigator();
    }

    void BlackListWindow::updateNavigator()
    {
        m_navigator->updateButtons();
    }

    void BlackListWindow::applyColumns()
    {
        showGridColumns(m_grid, kColumns);
    }

    void BlackListWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        // Only a show that the program starts, not one from the window system, clears the boxes
        // and reloads the list.
        if (event->spontaneous()) {
            return; // the window came back from being minimised: nothing to reload
        }
        m_number->clear();
        m_name->clear();
        Button1Click();
    }

    bool BlackListWindow::Button1Click()
    {
        // guarded returns false when the open fails, and the failure action refreshes the
        // navigator so that its buttons match the list as it then stands.
        if (!ui::guarded(
                this, [&] { m_list->open(m_data.database(), blacklist::listSql()); }, ui::OnFailure().first([&] {
                    updateNavigator();
                }))) {
            return false;
        }
        // With rows, the current cell goes to row 0's MOB so that Enter and delete have a row to
        // act on; an empty list leaves the current cell as it was.
        if (m_list->rowCount() > 0) {
            m_grid->setCurrentIndex(m_list->index(0, m_list->columnIndex(QStringLiteral("MOB"))));
        }
        updateNavigator();
        return true;
    }

    void BlackListWindow::BitBtn3Click()
    {
        // The texts are taken as typed. checkWindowEntry returns a refusal text, or an empty text
        // when the entry may be added.
        const QString mob = m_number->text();
        const QString name = m_name->text();
        const QString refusal = blacklist::checkWindowEntry(mob, name);
        if (!refusal.isEmpty()) {
            MessageBox::information(this, refusal);
            return;
        }
        // A "No" answer stores nothing and keeps both boxes as they are.
        if (!MessageBox::question(this, blacklist::addQuestion(name, mob))) {
            return;
        }
        if (!ui::guarded(this, [&] { blacklist::add(m_data.database(), mob, name); })) {
            return;
        }
        // The success message is shown only when the add and the reload both succeed; if the
        // reload fails, the row is already stored but no message is shown.
        if (!Button1Click()) {
            return;
        }
        MessageBox::information(this, blacklist::addedMessage());
    }

    void BlackListWindow::deleteCurrent()
    {
        // The row is -1 when there is no current cell, for example when the list is empty.
        const int row = m_grid->currentIndex().row();
        if (row < 0) {
            return;
        }
        // Both values are read before the question so that it can name the row; the removal itself
        // is keyed by the number alone.
        const QString mob = m_list->value(row, QStringLiteral("MOB")).toString();
        const QString name = m_list->value(row, QStringLiteral("NTH")).toString();
        if (!MessageBox::question(this, blacklist::removeQuestion(name, mob))) {
            return;
        }
        if (!ui::guarded(this, [&] { blacklist::remove(m_data.database(), mob); })) {
            return;
        }
        // After a successful reload the navigator returns to the same row index, where the row
        // that followed the removed one now sits.
        if (Button1Click()) {
            m_navigator->moveTo(row);
        }
    }

    bool BlackListWindow::eventFilter(QObject* watched, QEvent* event)
    {
        if (watched == m_grid && event->type() == QEvent::KeyPress) {
            // Only a key that DBGrid1KeyPress handles is consumed; every other key goes on to the
            // grid.
            if (DBGrid1KeyPress(static_cast<QKeyEvent*>(event)->key())) {
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

    // Enter walks between the number and the name column. From the name column it goes back to the
    // number column and on to the number box above, where a new entry is written with its checks;
    // the grid itself never starts an empty row.
    bool BlackListWindow::DBGrid1KeyPress(int key)
    {
        if (key != Qt::Key_Return && key != Qt::Key_Enter) {
            return false;
        }
        const QModelIndex current = m_grid->currentIndex();
        // With no current cell, Enter goes straight to the number box.
        if (!current.isValid()) {
            m_number->setFocus();
            return true;
        }
        const int mobColumn = m_list->columnIndex(QStringLiteral("MOB"));
        const int nthColumn = m_list->columnIndex(QStringLiteral("NTH"));
        // From MOB, Enter moves to NTH in the same row; from NTH, it moves back to MOB and then to
        // the number box. In InsDate or Sts, Enter is consumed without moving.
        if (current.column() == mobColumn) {
            m_grid->setCurrentIndex(m_list->index(current.row(), nthColumn));
        } else if (current.column() == nthColumn) {
            m_grid->setCurrentIndex(m_list->index(current.row(), mobColumn));
            m_number->setFocus();
        }
        // Every Enter is consumed, so the view never acts on it itself.
        return true;
    }

} // namespace venor
