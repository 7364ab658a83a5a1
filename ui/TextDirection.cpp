#include "TextDirection.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

namespace venor {

void setPersianText(QPlainTextEdit* edit)
{
    edit->setLayoutDirection(Qt::RightToLeft);
    QTextOption option = edit->document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    edit->document()->setDefaultTextOption(option);
}

void setPersianText(QLineEdit* edit)
{
    edit->setLayoutDirection(Qt::RightToLeft); // the box's text takes its direction from the box
    edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
}

QString numberForDisplay(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9*]*[0-9][0-9*]*$"));
    if (!(text.contains(u'*') || text.startsWith(u'+')) || !number.match(text).hasMatch()) {
        return text;
    }
    // Left-to-right marks at both ends: the mask stays after the digits, and "+" before them, in a
    // right-to-left cell.
    const QChar mark(0x200E);
    return mark + text + mark;
}

namespace {
class NumberDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        const QString text = QStyledItemDelegate::displayText(value, locale);
        return value.typeId() == QMetaType::QString ? numberForDisplay(text) : text;
    }
};
} // namespace

void showNumbersLeftToRight(QAbstractItemView* view)
{
    view->setItemDelegate(new NumberDelegate(view));
}

} // namespace venor
