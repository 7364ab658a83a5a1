/*
 * Collects the parameters of one operation call and renders them as a SOAP envelope and its HTTP
 * headers. The add methods only append to m_parameters, keeping their order, and numbers become
 * text when they are added. envelope writes each scalar as one element and each array as a wrapper
 * holding one element per item. The action is built from the current namespace, so
 * setTargetNamespace changes both the envelope and the headers.
 */
#include "SoapRequest.h"

#include <QXmlStreamWriter>

namespace venor
{

    namespace
    {
        const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
        const QString kXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
        const QString kSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
        const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
    } // namespace

    SoapRequest::SoapRequest(const QString& targetNamespace, const QString& operation)
        : m_namespace(targetNamespace)
        , m_operation(operation)
    {
    }

    SoapRequest& SoapRequest::addString(const QString& name, const QString& value)
    {
        // A scalar: its empty itemName is what envelope uses to tell it from an array.
        m_parameters.append({name, value, {}, {}});
        return *this;
    }

    SoapRequest& SoapRequest::addInt(const QString& name, int value)
    {
        return addString(name, QString::number(value));
    }

    SoapRequest& SoapRequest::addLong(const QString& name, qint64 value)
    {
        return addString(name, QString::number(value));
    }

    SoapRequest& SoapRequest::addDouble(const QString& name, double value)
    {
        return addString(name, doubleText(value));
    }

    SoapRequest& SoapRequest::addArray(const QString& name, const QString& itemName, const QStringList& values)
    {
        m_parameters.append({name, {}, itemName, values});
        return *this;
    }

    QString SoapRequest::soapAction(const QString& targetNamespace, const QString& operation)
    {
        if (targetNamespace.endsWith(QLatin1Char('/'))) {
            return targetNamespace + operation;
        }
        return targetNamespace + QLatin1Char('/') + operation;
    }

    QString SoapRequest::doubleText(double value)
    {
        // For example, 0.1 is written as "0.1", not as a padded fixed-precision form.
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    }

    namespace
    {
        // A reader turns a raw carriage return (and CR LF) into a line feed; the texts keep theirs as a
        // character reference.
        void writeText(QXmlStreamWriter& xml, const QString& name, const QString& value)
        {
            xml.writeStartElement(name);
            // For example, "a\r\nb" splits into "a" and "\nb" and is written as a, &#13;, then a
            // line feed and b.
            const QStringList parts = value.split(u'\r');
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0) {
                    xml.writeEntityReference(QStringLiteral("#13"));
                }
                xml.writeCharacters(parts.at(i)); // even empty: <Error></Error>, as the services expect
            }
            xml.writeEndElement();
        }
    } // namespace

    QByteArray SoapRequest::envelope(SoapVersion version) const
    {
        const bool v12 = version == SoapVersion::Soap12;
        const QString prefix = v12 ? QStringLiteral("soap12") : QStringLiteral("soap");

        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.writeStartDocument();
        // The prefixes are declared before the first element, so the Envelope and Body written
        // with these namespace URIs use them rather than generated ones.
        xml.writeNamespace(kXsi, QStringLiteral("xsi"));
        xml.writeNamespace(kXsd, QStringLiteral("xsd"));
        xml.writeNamespace(v12 ? kSoap12 : kSoap11, prefix);
        xml.writeStartElement(v12 ? kSoap12 : kSoap11, QStringLiteral("Envelope"));
        xml.writeStartElement(v12 ? kSoap12 : kSoap11, QStringLiteral("Body"));
        // The operation's namespace is the default one, so parameters and items inherit it.
        xml.writeStartElement(m_operation);
        xml.writeDefaultNamespace(m_namespace);
        for (const auto& parameter : m_parameters) {
            if (parameter.itemName.isEmpty()) {
                writeText(xml, parameter.name, parameter.value);
                continue;
            }
            xml.writeStartElement(parameter.name);
            // An array with no values still writes its empty wrapper element.
            for (const auto& item : parameter.items) {
                writeText(xml, parameter.itemName, item);
            }
            xml.writeEndElement();
        }
        // writeEndDocument closes the elements still open: the operation, Body and Envelope.
        xml.writeEndDocument();
        return bytes;
    }

    HttpHeaders SoapRequest::headers(SoapVersion version) const
    {
        // The action is quoted in both versions' headers.
        const QByteArray action = '"' + soapAction().toUtf8() + '"';
        if (version == SoapVersion::Soap12) {
            return {{"Content-Type", "application/soap+xml; charset=\"utf-8\";action=" + action}};
        }
        return {{"Content-Type", "text/xml; charset=\"utf-8\""}, {"SOAPAction", action}};
    }

} // namespace venor
