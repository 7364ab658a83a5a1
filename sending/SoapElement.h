#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace venor
{

    // One element of an answer, by local name (namespaces are dropped: element names are unique
    // within the wrapped answers of these services). The typed readers throw venor::Error with a
    // clear text when an answer does not hold what the contract promises.
    struct SoapElement
    {
        QString name;
        QString text;
        QList<SoapElement> children;

        // The first child of that name, or nullptr.
        const SoapElement* child(const QString& childName) const;
        // The child's text; empty when the child is absent.
        QString childText(const QString& childName) const;
        // The texts of the items of an array child (any item name); empty when absent.
        QStringList childItems(const QString& childName) const;

        int childInt(const QString& childName) const;
        qint64 childLong(const QString& childName) const;
        double childDouble(const QString& childName) const;

        // Reads a whole document into a tree; throws venor::Error when it is not well-formed.
        static SoapElement parseDocument(const QByteArray& xml);
    };

} // namespace venor
