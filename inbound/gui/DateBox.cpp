/*
 * Normalises a date box's text in place; when normalDate gives a reason instead, the operator is
 * warned and the typed text stays.
 */
#include "DateBox.h"

#include "Error.h"
#include "Jalali.h"
#include "MessageBox.h"

#include <QLineEdit>

namespace venor::dateBox {

void normalise(QLineEdit* box, QWidget* parent)
{
    QString whyNot;
    const QString normal = normalDate(box->text().trimmed(), &whyNot);
    if (!whyNot.isEmpty()) {
        MessageBox::warning(parent, QStringLiteral(".تاریخ وارد شده معتبر نیست: ") + box->text() + u'\n' + whyNot);
        return;
    }
    box->setText(normal);
}

} // namespace venor::dateBox
