#pragma once

#include "GatewayEndpoints.h"
#include "SoapClient.h"

namespace venor
{

    // The parsgreen gateway's ProfileServiceSoap contract, the one SOAP 1.1 service (SOAPAction
    // header). Made anew for each use, in description mode unless told otherwise. Synchronous;
    // throws venor::Error on any failure.
    class ProfileServiceSoapClient : public SoapClient
    {
    public:
        static const QString kNamespace;

        explicit ProfileServiceSoapClient(
            const QUrl& endpoint = GatewayEndpoints::current().profileServiceSoapEndpoint(),
            Mode mode = Mode::Description);

        double GetCredit(const QString& signature);
    };

} // namespace venor
