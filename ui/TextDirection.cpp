#include "TextDirection.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextOption>

namespace venor
{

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
        // A left-to-right embedding: the mask stays after the digits, and "+" before them, in a
        // right-to-left cell. (Marks at both ends are not enough: a cell's layout drops the last one.)
        return QChar(0x202A) + text + QChar(0x202C);
    }

    namespace
    {
        class NumberDelegate : public QStyledItemDelegate
        {
        public:
            using QStyledItemDelegate::QStyledItemDelegate;

            QString displayText(const QVariant& value, const QLocale& locale) const override
            {
                const QString text = QStyledItemDelegate::displayText(value, locale);
                return value.typeId() == QMetaType::QString ? numberForDisplay(text) : text;
            }

        protected:
            void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
            {
                QStyledItemDelegate::initStyleOption(option, index);
                if (option->text.startsWith(QChar(0x202A))) {
                    // The cell's own paragraph left to right (the view's layout drops the embedding's end),
                    // still at the cell's right edge like its neighbours.
                    option->direction = Qt::LeftToRight;
                    option->displayAlignment =
                        (option->displayAlignment & Qt::AlignVertical_Mask) | Qt::AlignRight | Qt::AlignAbsolute;
                }
            }
        };
    } // namespace

    void showNumbersLeftToRight(QAbstractItemView* view)
    {
        view->setItemDelegate(new NumberDelegate(view));
    }

} // namespace venor
