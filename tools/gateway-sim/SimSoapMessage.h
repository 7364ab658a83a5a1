#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace venor
{

    // One element of an answer the simulator writes: text, or child elements (arrays, records).
    // omit leaves the element out altogether (optional members).
    struct SimSoapValue
    {
        QString name;
        QString text;
        QList<SimSoapValue> children;
        bool omit = false;

        static SimSoapValue items(const QString& name, const QString& itemName, const QStringList& values);
    };

    // The simulator's side of SOAP: reads a request envelope of either version and writes answers,
    // faults and service descriptions in the form the real services use.
    struct SimSoapRequest
    {
        int version = 0; // 11 or 12
        QString operation;
        QString operationNamespace;
        QStringList parameterNames; // in the order they came
        QHash<QString, QString> texts;
        QHash<QString, QStringList> items;

        QString text(const QString& name) const
        {
            return texts.value(name);
        }
        QStringList list(const QString& name) const
        {
            return items.value(name);
        }

        // Throws nothing: returns false with a reason when body is not a SOAP request.
        static bool parse(const QByteArray& body, SimSoapRequest* request, QString* reason);
    };

    class SimSoapMessage
    {
    public:
        static QByteArray contentType(int version);
        static QByteArray
        response(int version, const QString& ns, const QString& operation, const QList<SimSoapValue>& values);
        static QByteArray fault(int version, const QString& text);
        // A description with the service's ports (SOAP 1.1 and 1.2) at address.
        static QByteArray description(const QString& ns,
                                      const QString& service,
                                      const QString& portPrefix,
                                      const QStringList& operations,
                                      const QString& address);
    };

} // namespace venor
