/*
 * Reads SOAP 1.1 and 1.2 request envelopes into a SimSoapRequest and writes answers, faults and
 * WSDL documents with QXmlStreamWriter. parse walks the reader's tokens by element depth, so it
 * reads Envelope, Body, one operation element, its parameters and, for arrays, their items.
 * response and fault share startEnvelope, which leaves Envelope and Body open; writeEndDocument
 * then closes every element still open. SimSoapValue trees, built by hand or by items, are written
 * recursively under the response element.
 */
#include "SimSoapMessage.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace venor
{

    namespace
    {
        const QString kSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
        const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");

        // Writes a value and its children without a namespace, so they fall under the default
        // namespace that response declares. An omitted value drops its whole subtree, and a value
        // with children is written as a container whose text is not written.
        void writeValue(QXmlStreamWriter& xml, const SimSoapValue& value)
        {
            if (value.omit) {
                return;
            }
            if (value.children.isEmpty()) {
                xml.writeTextElement(value.name, value.text);
                return;
            }
            xml.writeStartElement(value.name);
            for (const auto& child : value.children) {
                writeValue(xml, child);
            }
            xml.writeEndElement();
        }

        // Version 12 chooses the SOAP 1.2 namespace and the soap12 prefix, and any other number
        // falls back to SOAP 1.1 with soap. The declarations attach to the Envelope element that
        // follows.
        void startEnvelope(QXmlStreamWriter& xml, int version)
        {
            const QString ns = version == 12 ? kSoap12 : kSoap11;
            xml.writeStartDocument();
            xml.writeNamespace(ns, version == 12 ? QStringLiteral("soap12") : QStringLiteral("soap"));
            xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
            xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
            xml.writeStartElement(ns, QStringLiteral("Envelope"));
            xml.writeStartElement(ns, QStringLiteral("Body"));
        }
    } // namespace

    // Builds an array element holding one itemName element per value, in order: items("ids", "id",
    // {"5", "6"}) writes <ids><id>5</id><id>6</id></ids>. An empty list leaves no children, so
    // writeValue writes the array as an empty text element.
    SimSoapValue SimSoapValue::items(const QString& name, const QString& itemName, const QStringList& values)
    {
        SimSoapValue array{name, {}, {}, false};
        for (const auto& v : values) {
            array.children.append({itemName, v, {}, false});
        }
        return array;
    }

    // Depth counts open elements: 1 is Envelope, 2 is Header or Body, 3 the operation, 4 a
    // parameter and 5 an item of an array parameter. Only local names are compared, except for the
    // envelope namespace, which sets the version. On failure reason is set, and request may
    // already hold part of what was read.
    bool SimSoapRequest::parse(const QByteArray& body, SimSoapRequest* request, QString* reason)
    {
        QXmlStreamReader xml(body);
        int depth = 0;
        QString current; // the parameter being read (depth 4)
        bool inBody = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (depth == 1) {
                    if (xml.name() != QLatin1String("Envelope")) {
                        *reason = QStringLiteral("not a SOAP envelope");
                        return false;
                    }
                    const auto ns = xml.namespaceUri();
                    request->version = ns == kSoap12 ? 12 : ns == kSoap11 ? 11 : 0;
                    if (request->version == 0) {
                        *reason = QStringLiteral("unknown envelope namespace ") + ns.toString();
                        return false;
                    }
                } else if (depth == 2) {
                    // Each depth-2 element resets inBody, so a Header before the Body is skipped
                    // and the Body is read.
                    inBody = xml.name() == QLatin1String("Body");
                } else if (depth == 3 && inBody && request->operation.isEmpty()) {
                    // Only the first element inside the Body becomes the operation; later siblings
                    // are ignored because operation is no longer empty.
                    request->operation = xml.name().toString();
                    request->operationNamespace = xml.namespaceUri().toString();
                } else if (depth == 4 && inBody) {
                    // A repeated parameter is listed again and its text starts over, so the last
                    // occurrence's text wins while its items keep accumulating.
                    current = xml.name().toString();
                    request->parameterNames.append(current);
                    request->texts.insert(current, QString());
                } else if (depth == 5 && inBody) {
                    // readElementText consumes the item through its end tag, so no EndElement
                    // token for it reaches the loop, and depth is lowered here instead.
                    request->items[current].append(xml.readElementText());
                    --depth;
                }
            } else if (token == QXmlStreamReader::Characters && depth == 4 && inBody) {
                // Text is appended because the reader can split it into several tokens; whitespace
                // between the items of an array parameter lands here too.
                request->texts[current] += xml.text();
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        // Malformed XML also ends the loop through atEnd, so the reader's error is checked only
        // here.
        if (xml.hasError()) {
            *reason = xml.errorString();
            return false;
        }
        if (request->operation.isEmpty()) {
            *reason = QStringLiteral("empty SOAP body");
            return false;
        }
        return true;
    }

    QByteArray SimSoapMessage::contentType(int version)
    {
        return version == 12 ? "application/soap+xml; charset=utf-8" : "text/xml; charset=utf-8";
    }

    QByteArray SimSoapMessage::response(int version,
                                        const QString& ns,
                                        const QString& operation,
                                        const QList<SimSoapValue>& values)
    {
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        startEnvelope(xml, version);
        // The answer element is the operation name plus Response, e.g. SendSms gives
        // SendSmsResponse. It is unprefixed and declares ns as its default namespace, so every
        // value below it belongs to ns.
        xml.writeStartElement(operation + QStringLiteral("Response"));
        xml.writeDefaultNamespace(ns);
        for (const auto& value : values) {
            writeValue(xml, value);
        }
        xml.writeEndDocument();
        return bytes;
    }

    QByteArray SimSoapMessage::fault(int version, const QString& text)
    {
        const QString ns = version == 12 ? kSoap12 : kSoap11;
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        startEnvelope(xml, version);
        xml.writeStartElement(ns, QStringLiteral("Fault"));
        // SOAP 1.2 nests Code/Value and Reason/Text in the envelope namespace, and the code value
        // uses the soap12 prefix declared on the Envelope.
        if (version == 12) {
            xml.writeStartElement(ns, QStringLiteral("Code"));
            xml.writeTextElement(ns, QStringLiteral("Value"), QStringLiteral("soap12:Receiver"));
            xml.writeEndElement();
            xml.writeStartElement(ns, QStringLiteral("Reason"));
            xml.writeStartElement(ns, QStringLiteral("Text"));
            xml.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("en"));
            xml.writeCharacters(text);
            xml.writeEndElement();
            xml.writeEndElement();
        } else {
            // SOAP 1.1 fault children are unqualified, and the soap:Server value relies on the
            // soap prefix declared on the Envelope.
            xml.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:Server"));
            xml.writeTextElement(QStringLiteral("faultstring"), text);
            xml.writeTextElement(QStringLiteral("detail"), QString());
        }
        xml.writeEndDocument();
        return bytes;
    }

    QByteArray SimSoapMessage::description(const QString& ns,
                                           const QString& service,
                                           const QString& portPrefix,
                                           const QStringList& operations,
                                           const QString& address)
    {
        const QString wsdl = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeNamespace(wsdl, QStringLiteral("wsdl"));
        xml.writeNamespace(QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/"), QStringLiteral("soap"));
        xml.writeNamespace(QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap12/"), QStringLiteral("soap12"));
        xml.writeNamespace(ns, QStringLiteral("tns"));
        xml.writeStartElement(wsdl, QStringLiteral("definitions"));
        xml.writeAttribute(QStringLiteral("targetNamespace"), ns);
        // Each portType is written twice, named portPrefix for SOAP 1.1 and portPrefix plus 12 for
        // SOAP 1.2, e.g. SmsSoap and SmsSoap12.
        for (const QString& suffix : {QString(), QStringLiteral("12")}) {
            xml.writeStartElement(wsdl, QStringLiteral("portType"));
            xml.writeAttribute(QStringLiteral("name"), portPrefix + suffix);
            for (const auto& op : operations) {
                xml.writeEmptyElement(wsdl, QStringLiteral("operation"));
                xml.writeAttribute(QStringLiteral("name"), op);
            }
            xml.writeEndElement();
        }
        xml.writeStartElement(wsdl, QStringLiteral("service"));
        xml.writeAttribute(QStringLiteral("name"), service);
        for (const QString& suffix : {QString(), QStringLiteral("12")}) {
            xml.writeStartElement(wsdl, QStringLiteral("port"));
            xml.writeAttribute(QStringLiteral("name"), portPrefix + suffix);
            xml.writeAttribute(QStringLiteral("binding"), QStringLiteral("tns:") + portPrefix + suffix);
            // The empty suffix marks the SOAP 1.1 port, whose address takes the wsdl soap
            // namespace, and the 12 port takes the soap12 one. Both ports point at the same
            // address.
            xml.writeEmptyElement(suffix.isEmpty() ? QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/")
                                                   : QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap12/"),
                                  QStringLiteral("address"));
            xml.writeAttribute(QStringLiteral("location"), address);
            xml.writeEndElement();
        }
        xml.writeEndDocument();
        return bytes;
    }

} // namespace venor
