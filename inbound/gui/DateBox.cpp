#include "DateBox.h"

#include "DigitFolding.h"
#include "Error.h"
#include "Jalali.h"
#include "MessageBox.h"

#include <QLineEdit>

namespace venor::dateBox {

QString asciiDigits(const QString& text)
{
    return foldDigits(text);
}

void normalise(QLineEdit* box, QWidget* parent)
{
    const QString text = asciiDigits(box->text()).trimmed();
    if (text.isEmpty()) {
        box->clear();
        return;
    }
    try {
        box->setText(AddZeroToDate(text));
    } catch (const ConversionError& e) {
        MessageBox::warning(parent, QStringLiteral(".تاریخ وارد شده معتبر نیست: ") + box->text() + u'\n' + e.message());
    }
}

} // namespace venor::dateBox
