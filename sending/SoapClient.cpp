/*
 * Sends one SOAP request and turns the reply into the operation's answer element or an Error. In
 * description mode, call first runs resolveDescription. It fetches "<endpoint>?wsdl" and lets
 * addressFromDescription choose the post address and target namespace, which m_address and
 * m_contract then keep for every later call. Each request is copied and given the contract's
 * namespace before its envelope and headers are posted. Faults are read both from failed HTTP
 * replies (through faultText) and from successful ones, so both reach the caller as faultMessage
 * text.
 */
#include "SoapClient.h"

#include "Error.h"

#include <QXmlStreamReader>

namespace venor
{

    namespace
    {
        // The Body child of a document whose root is named Envelope; null for any other root or a
        // missing Body. Only local names are compared, so SOAP 1.1 and 1.2 envelopes both pass.
        const SoapElement* bodyOf(const SoapElement& envelope)
        {
            return envelope.name == QLatin1String("Envelope") ? envelope.child(QStringLiteral("Body")) : nullptr;
        }

        // SOAP 1.1 carries faultstring; SOAP 1.2 Reason/Text.
        QString faultTextOf(const SoapElement& fault)
        {
            if (const SoapElement* text = fault.child(QStringLiteral("faultstring"))) {
                return text->text.trimmed();
            }
            if (const SoapElement* reason = fault.child(QStringLiteral("Reason"))) {
                if (const SoapElement* text = reason->child(QStringLiteral("Text"))) {
                    return text->text.trimmed();
                }
            }
            // A Fault with neither text element still gives a non-empty text, so an empty result
            // from faultText means only that no fault was found.
            return QStringLiteral("SOAP Fault");
        }
    } // namespace

    // Endpoint mode starts resolved, posting to the endpoint itself. Description mode starts
    // unresolved, and m_address holds the endpoint only until resolveDescription replaces it.
    SoapClient::SoapClient(const Contract& contract, const QUrl& endpoint, Mode mode)
        : m_contract(contract)
        , m_endpoint(endpoint)
        , m_mode(mode)
        , m_address(endpoint)
        , m_resolved(mode == Mode::Endpoint)
    {
    }

    SoapClient::~SoapClient() = default;

    SoapRequest SoapClient::request(const QString& operation) const
    {
        return SoapRequest(m_contract.targetNamespace, operation);
    }

    QString SoapClient::faultMessage(const QString& faultText)
    {
        return QStringLiteral(".سرور درگاه پیامک درخواست را انجام نداد\n") + faultText;
    }

    QString SoapClient::faultText(const QByteArray& body)
    {
        try {
            // Any parse Error is caught below, so a body that is not XML gives an empty text and
            // call falls back to the transport's error text.
            const SoapElement envelope = SoapElement::parseDocument(body);
            const SoapElement* soapBody = bodyOf(envelope);
            const SoapElement* fault = soapBody ? soapBody->child(QStringLiteral("Fault")) : nullptr;
            return fault ? faultTextOf(*fault) : QString();
        } catch (const Error&) {
            return {};
        }
    }

    SoapElement SoapClient::call(const SoapRequest& request)
    {
        // resolveDescription throws before it sets m_resolved, so after a failure the next call
        // reads the description again.
        if (!m_resolved) {
            resolveDescription();
        }
        // Requests built before the description was read take the namespace it declares.
        SoapRequest sent = request;
        sent.setTargetNamespace(m_contract.targetNamespace);
        const HttpReply reply =
            m_http.post(m_address, sent.envelope(m_contract.version), sent.headers(m_contract.version));
        // A failed reply whose body holds a SOAP fault reports the service's own text; otherwise
        // the HTTP error text is used. Both pass through HttpCaller::withoutCredentials.
        if (!reply.ok()) {
            const QString fault = faultText(reply.body);
            throw Error(HttpCaller::withoutCredentials(fault.isEmpty() ? reply.errorText : faultMessage(fault)));
        }

        const SoapElement envelope = SoapElement::parseDocument(reply.body);
        const SoapElement* body = bodyOf(envelope);
        if (!body) {
            throw Error(QStringLiteral(".پاسخ سرور پاکت SOAP ندارد"));
        }
        if (const SoapElement* fault = body->child(QStringLiteral("Fault"))) {
            throw Error(HttpCaller::withoutCredentials(faultMessage(faultTextOf(*fault))));
        }
        // For example, operation "SendBulkSMS" expects a "SendBulkSMSResponse" child of Body, and
        // the first child of that name is returned.
        const QString responseName = request.operation() + QStringLiteral("Response");
        const SoapElement* response = body->child(responseName);
        if (!response) {
            throw Error(QStringLiteral(".پاسخ سرور عنصر %1 را ندارد").arg(responseName));
        }
        return *response;
    }

    void SoapClient::resolveDescription()
    {
        QUrl wsdlUrl = m_endpoint;
        wsdlUrl.setQuery(QStringLiteral("wsdl"));
        const HttpReply reply = m_http.get(wsdlUrl);
        if (!reply.ok()) {
            throw Error(reply.errorText);
        }
        QString ns;
        m_address = addressFromDescription(reply.body, m_contract.serviceName, m_contract.portName, &ns);
        // A description without a targetNamespace attribute keeps the contract's configured
        // namespace.
        if (!ns.isEmpty()) {
            m_contract.targetNamespace = ns;
        }
        m_resolved = true;
    }

    QUrl SoapClient::addressFromDescription(const QByteArray& wsdl,
                                            const QString& service,
                                            const QString& port,
                                            QString* targetNamespace)
    {
        QXmlStreamReader reader(wsdl);
        QString currentService;
        QString currentPort;
        QString location;
        // Streams the description and stops at the first address element inside the matching port.
        // Local names are compared, so a soap or a soap12 address matches, whichever comes first.
        while (!reader.atEnd() && location.isEmpty()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const auto name = reader.name();
                const auto attributes = reader.attributes();
                if (name == QLatin1String("definitions") && targetNamespace) {
                    *targetNamespace = attributes.value(QLatin1String("targetNamespace")).toString();
                } else if (name == QLatin1String("service")) {
                    currentService = attributes.value(QLatin1String("name")).toString();
                } else if (name == QLatin1String("port")) {
                    currentPort = attributes.value(QLatin1String("name")).toString();
                } else if (name == QLatin1String("address") && currentService == service && currentPort == port) {
                    location = attributes.value(QLatin1String("location")).toString();
                }
            } else if (token == QXmlStreamReader::EndElement) {
                // Clearing the names at their end tags means an address counts only while it is
                // nested inside the named port of the named service.
                if (reader.name() == QLatin1String("service")) {
                    currentService.clear();
                } else if (reader.name() == QLatin1String("port")) {
                    currentPort.clear();
                }
            }
        }
        // The loop stops as soon as an address is found, so an XML error further on is never
        // reached. Only a description that breaks before giving the address is refused as
        // unreadable.
        if (reader.hasError() && location.isEmpty()) {
            throw Error(QStringLiteral(".شرح سرویس خوانا نیست: %1").arg(reader.errorString()));
        }
        // StrictMode refuses a malformed URL instead of guessing. An empty location and an invalid
        // one both end in the same error naming service/port.
        const QUrl address(location, QUrl::StrictMode);
        if (location.isEmpty() || !address.isValid()) {
            throw Error(QStringLiteral(".شرح سرویس نشانی %1/%2 را ندارد").arg(service, port));
        }
        return address;
    }

} // namespace venor
