#include "DateBox.h"

#include "Error.h"
#include "Jalali.h"
#include "MessageBox.h"

#include <QLineEdit>

namespace venor::dateBox {

QString asciiDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9) {
            c = QChar(u'0' + (u - 0x06F0));
        } else if (u >= 0x0660 && u <= 0x0669) {
            c = QChar(u'0' + (u - 0x0660));
        }
    }
    return out;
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
