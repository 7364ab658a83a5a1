/*
 * Acts on the grid in the main window's list pane. It exports the open dataset, reads a column of
 * the current row, and adds that row's mobile number to the black list or removes it.
 * changeBlackList holds the order shared by both black-list buttons: check the number, ask, change
 * the database under ui::guarded, then run the caller's follow-up. The two buttons therefore
 * differ only in their question, change and follow-up.
 */
#include "ListRowActions.h"

#include "Guarded.h"

#include "BlackList.h"
#include "DataModule.h"
#include "Database.h"
#include "DesktopExport.h"
#include "Error.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "RecipientListPane.h"

namespace venor
{

    ListRowActions::ListRowActions(MainWindow& window)
        : QObject(&window)
        , m_window(window)
    {
    }

    void ListRowActions::BitBtn12Click()
    {
        Dataset* dataset = m_window.listPane()->dataset();
        // With no dataset, or a closed one, the operator gets a message and nothing is exported.
        if (!dataset || !dataset->isOpen()) {
            MessageBox::information(&m_window, QStringLiteral(".لیستی برای انتقال به اکسل باز نیست"));
            return;
        }
        DesktopExport::run(&m_window, dataset, QStringLiteral("venor_sms_list"));
    }

    bool ListRowActions::currentRowValue(const QString& column, QString& value) const
    {
        Dataset* dataset = m_window.listPane()->dataset();
        const int row = m_window.listPane()->currentRow();
        // Any missing piece (no data module, no dataset, a closed dataset, or a row below zero
        // when none is current) returns false and leaves value as it was.
        if (!m_window.dataModule() || !dataset || !dataset->isOpen() || row < 0) {
            return false;
        }
        value = dataset->value(row, column).toString();
        return true;
    }

    // The two black-list buttons under the list: the current row's number, the operator's Yes, the
    // statement, then what follows a success. Nothing follows a refusal, a No or a database error.
    void ListRowActions::changeBlackList(
        const std::function<QString(const QString& name, const QString& mob)>& question,
        const std::function<void(Database&, const QString& mob, const QString& name)>& change,
        const std::function<void()>& afterwards)
    {
        QString mob;
        QString name;
        // The results are not checked: with no current row, mob and name stay empty. The empty
        // number goes to blacklist::checkListRow, and only its refusal stops the action.
        currentRowValue(QStringLiteral("MOB"), mob);
        currentRowValue(QStringLiteral("NTH"), name);
        if (const QString refusal = blacklist::checkListRow(mob); !refusal.isEmpty()) {
            MessageBox::information(&m_window, refusal);
            return;
        }
        if (!MessageBox::question(&m_window, question(name, mob))) {
            return;
        }
        // guarded() returns false when the change fails, so the follow-up is skipped.
        if (!ui::guarded(&m_window, [&] { change(m_window.dataModule()->database(), mob, name); })) {
            return;
        }
        afterwards();
    }

    void ListRowActions::BitBtn9Click()
    {
        // blacklist::add already takes the database, number and name, so it is passed directly.
        changeBlackList(blacklist::addQuestion, blacklist::add, [this] {
            m_window.btn_query_general(); // the row turns orange and the counts change before the message
            MessageBox::information(&m_window, blacklist::addedMessage());
        });
    }

    void ListRowActions::BitBtn13Click()
    {
        changeBlackList(
            blacklist::removeQuestion,
            [](Database& db, const QString& mob, const QString&) { blacklist::remove(db, mob); },
            [this] {
                // Here the message comes before the list is queried again, the reverse of the add
                // button's order.
                MessageBox::information(&m_window, blacklist::removedMessage());
                m_window.btn_query_general();
            });
    }

    void ListRowActions::DBGrid1DblClick()
    {
        QString text;
        // Shows nothing when there is no current row; otherwise the ParamText value is shown as it
        // is, even when empty.
        if (currentRowValue(QStringLiteral("ParamText"), text)) {
            MessageBox::information(&m_window, text);
        }
    }

} // namespace venor
