/*
 * Builds an element tree from an XML reply and reads typed values from it. parseDocument walks the
 * document with QXmlStreamReader, keeps a stack of the elements still open, and returns the root
 * by value. Callers step down with child and read leaves with childText, childItems or the numeric
 * readers. The numeric readers throw Error when the child is missing or its text is not a number.
 */
#include "SoapElement.h"

#include "Error.h"

#include <QXmlStreamReader>

namespace venor
{

    namespace
    {
        // Used only by the numeric readers, where a missing child is an error; childText and
        // childItems return empty instead.
        const SoapElement& required(const SoapElement& parent, const QString& name)
        {
            const SoapElement* found = parent.child(name);
            if (!found) {
                throw Error(QStringLiteral(".پاسخ سرور عنصر %1 را ندارد").arg(name));
            }
            return *found;
        }

        Error badNumber(const QString& name, const QString& text)
        {
            return Error(QStringLiteral(".مقدار %1 در پاسخ سرور عدد نیست: %2").arg(name, text));
        }
    } // namespace

    const SoapElement* SoapElement::child(const QString& childName) const
    {
        // Linear search in document order, so among children with the same name the first one
        // wins.
        for (const auto& c : children) {
            if (c.name == childName) {
                return &c;
            }
        }
        return nullptr;
    }

    QString SoapElement::childText(const QString& childName) const
    {
        const SoapElement* c = child(childName);
        return c ? c->text : QString();
    }

    QStringList SoapElement::childItems(const QString& childName) const
    {
        QStringList items;
        if (const SoapElement* c = child(childName)) {
            for (const auto& item : c->children) {
                // Only each item's own text is taken. Item names are not checked, and elements
                // nested inside an item are ignored.
                items.append(item.text);
            }
        }
        return items;
    }

    int SoapElement::childInt(const QString& childName) const
    {
        // The text is trimmed before conversion, so " 42\n" reads as 42; an empty text fails the
        // conversion and throws.
        const QString text = required(*this, childName).text.trimmed();
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok) {
            throw badNumber(childName, text);
        }
        return value;
    }

    qint64 SoapElement::childLong(const QString& childName) const
    {
        const QString text = required(*this, childName).text.trimmed();
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (!ok) {
            throw badNumber(childName, text);
        }
        return value;
    }

    double SoapElement::childDouble(const QString& childName) const
    {
        const QString text = required(*this, childName).text.trimmed();
        bool ok = false;
        double value = text.toDouble(&ok);
        if (!ok) {
            // xs:double spells infinity and not-a-number its own way.
            if (text == QLatin1String("INF")) {
                value = qInf();
            } else if (text == QLatin1String("-INF")) {
                value = -qInf();
            } else {
                throw badNumber(childName, text);
            }
        }
        return value;
    }

    SoapElement SoapElement::parseDocument(const QByteArray& xml)
    {
        constexpr int kMaxDepth = 100;
        QXmlStreamReader reader(xml);
        SoapElement root;
        // Pointers to the open elements, outermost first. Only the innermost open element's
        // children list grows, so the pointers kept for its ancestors stay valid while children
        // are appended.
        QList<SoapElement*> open;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                // Every answer of these services is a few levels deep. A deeper one is refused before
                // the tree gets so deep that freeing it (element by element, recursively) would
                // overflow the stack.
                if (open.size() >= kMaxDepth) {
                    throw Error(QStringLiteral(".پاسخ سرور بیش از %1 سطح تو در تو دارد و خوانده نشد").arg(kMaxDepth));
                }
                SoapElement* parent = open.isEmpty() ? nullptr : open.last();
                SoapElement* element;
                if (!parent) {
                    element = &root;
                } else {
                    parent->children.append(SoapElement{});
                    element = &parent->children.last();
                }
                element->name = reader.name().toString();
                open.append(element);
                break;
            }
            case QXmlStreamReader::Characters:
                if (!open.isEmpty()) {
                    // Character data goes to the innermost open element, so whitespace between
                    // child tags collects in the parent's text too; text outside the root is
                    // dropped.
                    open.last()->text += reader.text();
                }
                break;
            case QXmlStreamReader::EndElement:
                open.removeLast();
                break;
            default:
                break;
            }
        }
        // On a reader error the partial tree is discarded, and the message gives the reader's line
        // and column.
        if (reader.hasError()) {
            throw Error(QStringLiteral(".پاسخ سرور خوانا نیست: %1 (سطر %2، ستون %3)")
                            .arg(reader.errorString())
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber()));
        }
        return root;
    }

} // namespace venor
