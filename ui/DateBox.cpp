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

QString notADateMessage(const QString& typed)
{
    return QStringLiteral("«%1» تاریخ نیست؛ تاریخ را به شکل سال/ماه/روز وارد کنید، مانند 1403/06/20.").arg(typed);
}

bool normalise(QLineEdit* box, QWidget* parent)
{
    const QString text = asciiDigits(box->text()).trimmed();
    if (text.isEmpty()) {
        box->clear();
        return true;
    }
    QString normal;
    try {
        normal = AddZeroToDate(text);
    } catch (const ConversionError& e) {
        MessageBox::warning(parent, QStringLiteral(".تاریخ وارد شده معتبر نیست: ") + box->text() + u'\n' + e.message());
        return false;
    }
    if (normal.isEmpty()) {
        // A typo is no reason to lose what was typed: it stays, and the box says why it is refused.
        MessageBox::warning(parent, notADateMessage(box->text().trimmed()));
        return false;
    }
    box->setText(normal);
    return true;
}

} // namespace venor::dateBox
