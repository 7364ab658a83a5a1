#pragma once

#include "HttpCaller.h"
#include "SoapElement.h"
#include "SoapRequest.h"

#include <QString>
#include <QUrl>

namespace venor
{

    // The common part of the three gateway clients: posts one request to the service and returns
    // the operation's answer element ("<Operation>Response"), or throws venor::Error carrying the
    // service's own fault text, the HTTP error, or the transport failure. Nothing is retried.
    //
    // Endpoint mode posts straight to the endpoint URL. Description mode reads "<endpoint>?wsdl"
    // before the first call and posts to the address it gives for the named service and port, in
    // the target namespace it declares.
    class SoapClient
    {
    public:
        enum class Mode
        {
            Endpoint,
            Description
        };

        struct Contract
        {
            SoapVersion version;
            QString targetNamespace;
            QString serviceName; // description mode: wsdl:service name
            QString portName; // description mode: wsdl:port name
        };

        SoapClient(const Contract& contract, const QUrl& endpoint, Mode mode);
        virtual ~SoapClient();

        const QUrl& endpoint() const
        {
            return m_endpoint;
        }
        Mode mode() const
        {
            return m_mode;
        }
        // The address requests go to; in description mode known after the first call.
        const QUrl& address() const
        {
            return m_address;
        }
        const QString& targetNamespace() const
        {
            return m_contract.targetNamespace;
        }
        SoapVersion version() const
        {
            return m_contract.version;
        }

        int timeoutMs() const
        {
            return m_http.timeoutMs();
        }
        void setTimeoutMs(int timeoutMs)
        {
            m_http.setTimeoutMs(timeoutMs);
        }

        SoapRequest request(const QString& operation) const;
        SoapElement call(const SoapRequest& request);

        // Reads the address of service/port from a service description, and its target namespace.
        static QUrl addressFromDescription(const QByteArray& wsdl,
                                           const QString& service,
                                           const QString& port,
                                           QString* targetNamespace);
        // The fault text of a SOAP 1.1 or 1.2 fault envelope; empty when body is not one.
        static QString faultText(const QByteArray& body);
        // A fault as the operator reads it: a Persian first line, then the service's own text.
        static QString faultMessage(const QString& faultText);

    private:
        void resolveDescription();

        Contract m_contract;
        QUrl m_endpoint;
        Mode m_mode;
        QUrl m_address;
        bool m_resolved = false;
        HttpCaller m_http;
    };

} // namespace venor
