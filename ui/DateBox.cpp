#include "DateBox.h"

#include "Error.h"
#include "Jalali.h"
#include "MessageBox.h"

#include <QLineEdit>

namespace venor::dateBox
{

    QString notADateMessage(const QString& typed)
    {
        return QStringLiteral("«%1» تاریخ نیست؛ تاریخ را به شکل سال/ماه/روز وارد کنید، مانند 1403/06/20.").arg(typed);
    }

    bool normalise(QLineEdit* box, QWidget* parent)
    {
        const QString typed = box->text().trimmed();
        if (typed.isEmpty()) {
            box->clear();
            return true;
        }
        QString whyNot;
        const QString normal = normalDate(typed, &whyNot);
        if (!whyNot.isEmpty()) {
            MessageBox::warning(parent, QStringLiteral(".تاریخ وارد شده معتبر نیست: ") + box->text() + u'\n' + whyNot);
            return false;
        }
        if (normal.isEmpty()) {
            // A typo is no reason to lose what was typed: it stays, and the box says why it is refused.
            MessageBox::warning(parent, notADateMessage(typed));
            return false;
        }
        box->setText(normal);
        return true;
    }

} // namespace venor::dateBox
