/*
 * Fills the criterion combo boxes whose items come from the database. Each reload runs a
 * statement, reads one column of every row, and refills the box after a fixed first "all" item,
 * keeping the earlier choice when its text is still listed. A line list also refills the hidden
 * code list from the same statement, codes from column 0 and names from column 1, so a line's
 * position in either list finds its code by index.
 */
#include "SelectionItemLists.h"

#include "AdvancedQuery.h"
#include "DataModule.h"
#include "OccasionQueries.h"
#include "PolicyQueries.h"
#include "SelectionControls.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <algorithm>

namespace venor
{

    namespace
    {
        // The column of every row of sql, in the order returned.
        QStringList firstColumn(DataModule& data, const QString& sql, int column = 0)
        {
            QStringList values;
            QSqlQuery q = data.database().exec(sql);
            while (q.next()) {
                values << q.value(column).toString();
            }
            return values;
        }
    } // namespace

    SelectionItemLists::SelectionItemLists(SelectionControls& controls)
        : m_c(controls)
    {
    }

    void SelectionItemLists::reloadItems(QComboBox* box, const QString& firstItem, const QStringList& items)
    {
        // Blocks the box's signals so that clearing and refilling it does not reach its change
        // handlers.
        const QSignalBlocker blocker(box);
        // Index 0 is the "all" item, so only a choice above it is remembered.
        const QString chosen = box->currentIndex() > 0 ? box->currentText() : QString();
        const int before = box->currentIndex();
        box->clear();
        box->addItem(firstItem);
        box->addItems(items);
        const int again = chosen.isEmpty() ? -1 : box->findText(chosen);
        // A kept choice returns at its new index (e.g. "X" moves from 3 to 5). Otherwise the box
        // falls back to 0, or to -1 if it had no current item before.
        box->setCurrentIndex(again > 0 ? again : (before < 0 ? -1 : 0));
    }

    void SelectionItemLists::reloadOtherGroups(DataModule& data)
    {
        reloadItems(m_c.otherGroupName, occasion::allGroupsItem(), firstColumn(data, occasion::groupNamesSql()));
    }

    void SelectionItemLists::reloadSubGroups(DataModule& data)
    {
        reloadItems(m_c.advancedSubGroup, advanced::allSubGroupsItem(), firstColumn(data, advanced::subGroupsSql()));
    }

    void SelectionItemLists::reloadRegions(DataModule& data)
    {
        reloadItems(m_c.advancedRegion, advanced::allRegionsItem(), firstColumn(data, advanced::regionsSql()));
    }

    void SelectionItemLists::reloadLines(DataModule& data, QComboBox* lines)
    {
        const QString sql = policy::linesSql(data.dialect());
        // The statement runs once per column, so the codes and names line up only if both passes
        // return rows in the same order.
        const QStringList codes = firstColumn(data, sql, 0);
        const QStringList names = firstColumn(data, sql, 1);
        reloadItems(lines, policy::allLinesItem(), names);
        const QSignalBlocker blocker(m_c.lineCodes);
        m_c.lineCodes->clear();
        m_c.lineCodes->addItem(QStringLiteral("0"));
        m_c.lineCodes->addItems(codes);
        // The hidden list's current item follows the visible list, or 0 when it has none.
        m_c.lineCodes->setCurrentIndex(std::max(0, lines->currentIndex()));
    }

    QString SelectionItemLists::chosenLineCode(const QComboBox* lines) const
    {
        // Both line lists fill the hidden code list from the same statement, so the chosen position
        // finds the chosen line's code even when the other list was chosen from last.
        const int index = lines->currentIndex();
        // Index 0, no choice, or a position past the code list gives an empty code.
        return index > 0 && index < m_c.lineCodes->count() ? m_c.lineCodes->itemText(index) : QString();
    }

} // namespace venor
