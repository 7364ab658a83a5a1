// The number range criterion's buttons: a range of numbers generated into its group, shown, and
// deleted.
#include "DataModule.h"
#include "Guarded.h"
#include "MessageBox.h"
#include "NumberRange.h"
#include "RecipientListPane.h"
#include "RecipientSelectionController.h"
#include "SelectionControls.h"

#include <QLineEdit>

namespace venor
{

    void RecipientSelectionController::showStoredRange()
    {
        if (!data()) {
            return;
        }
        Dataset* list = RecipientLists(*data()).dataset(ListKind::THesab_Other);
        list->open(data()->database(), range::showSql(), {{QStringLiteral(":p1"), range::groupName()}});
        // A current row, as every other list has, so the black-list buttons find its number.
        m_window.listPane()->moveToFirstRow(list);
    }

    void RecipientSelectionController::BitBtn6Click()
    {
        if (!data()) {
            return;
        }
        showList(ListKind::THesab_Other);
        ui::guarded(&m_window, [&] {
            const range::Result result =
                range::generate(data()->database(), m_c.rangeStart->text(), m_c.rangeEnd->text());
            if (!result.generated) {
                MessageBox::information(&m_window, result.message);
            }
        });
        // The stored range was deleted before anything was checked: the grid shows what is stored now,
        // never rows that are gone.
        ui::guarded(&m_window, [this] { showStoredRange(); });
    }

    void RecipientSelectionController::BitBtn7Click()
    {
        if (!data()) {
            return;
        }
        ui::guarded(&m_window, [this] {
            range::remove(data()->database());
            RecipientLists(*data()).dataset(ListKind::THesab_Other)->close();
        });
    }

} // namespace venor
