#pragma once

#include "HttpCaller.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace venor
{

    enum class SoapVersion
    {
        Soap11,
        Soap12
    };

    // One document/literal wrapped request: an element named as the operation, in the service's
    // target namespace, holding the parameters in the order they were added. It renders the exact
    // envelope bytes (UTF-8) and the headers of either SOAP version.
    class SoapRequest
    {
    public:
        SoapRequest(const QString& targetNamespace, const QString& operation);

        SoapRequest& addString(const QString& name, const QString& value);
        SoapRequest& addInt(const QString& name, int value);
        SoapRequest& addLong(const QString& name, qint64 value);
        SoapRequest& addDouble(const QString& name, double value);
        // An array parameter: one child element named itemName per value, in order.
        SoapRequest& addArray(const QString& name, const QString& itemName, const QStringList& values);
        SoapRequest& addStringArray(const QString& name, const QStringList& values)
        {
            return addArray(name, QStringLiteral("string"), values);
        }

        const QString& operation() const
        {
            return m_operation;
        }
        const QString& targetNamespace() const
        {
            return m_namespace;
        }
        void setTargetNamespace(const QString& targetNamespace)
        {
            m_namespace = targetNamespace;
        }
        QString soapAction() const
        {
            return soapAction(m_namespace, m_operation);
        }

        QByteArray envelope(SoapVersion version) const;
        // SOAP 1.2: the action travels inside the content type; SOAP 1.1: in a SOAPAction header.
        HttpHeaders headers(SoapVersion version) const;

        // The SOAPAction is the namespace, a slash unless it already ends in one, and the operation.
        static QString soapAction(const QString& targetNamespace, const QString& operation);
        // xs:double text: the shortest form that reads back as the same number.
        static QString doubleText(double value);

    private:
        struct Parameter
        {
            QString name;
            QString value;
            QString itemName; // not empty for an array
            QStringList items;
        };

        QString m_namespace;
        QString m_operation;
        QList<Parameter> m_parameters;
    };

} // namespace venor
