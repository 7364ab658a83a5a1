#include "TextDirection.h"

#include <QLineEdit>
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

} // namespace venor
