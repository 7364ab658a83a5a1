/*
 * Factory functions that create a widget under a parent, give it a Latin-1 object name, and apply
 * the one typing or Enter-key setting chosen by an enum. As for any Qt child, the parent owns what
 * is returned.
 */
#include "Controls.h"

#include "DigitInput.h"
#include "TextDirection.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace venor::ui
{

    QPushButton* button(const char* name, const QString& caption, QWidget* parent, EnterKey enter)
    {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        // Clearing both autoDefault and default keeps Enter in a dialog's line edit from clicking
        // this button; MayPress leaves Qt's own dialog behaviour in place.
        if (enter == EnterKey::NeverPresses) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
        return b;
    }

    QLineEdit* edit(const char* name, QWidget* parent, Typed typed)
    {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        if (typed == Typed::PersianText) {
            setPersianText(e);
        } else if (typed == Typed::Digits) {
            foldDigitsWhileTyping(e);
        }
        return e;
    }

    QPlainTextEdit* memo(const char* name, QWidget* parent, Typed typed)
    {
        auto* m = new QPlainTextEdit(parent);
        m->setObjectName(QString::fromLatin1(name));
        // Typed::Digits changes nothing here; only PersianText affects a memo.
        if (typed == Typed::PersianText) {
            setPersianText(m);
        }
        return m;
    }

    QLabel* label(const char* name, const QString& text, QWidget* parent)
    {
        auto* l = new QLabel(text, parent);
        // A null name leaves the object name empty rather than passing null to fromLatin1.
        if (name) {
            l->setObjectName(QString::fromLatin1(name));
        }
        return l;
    }

} // namespace venor::ui
