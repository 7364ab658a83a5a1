/*
 * Builds the GetCredit request for the ProfileService contract with the signature as its one
 * argument and reads GetCreditResult from the reply as a double.
 */
#include "ProfileServiceSoapClient.h"

namespace venor
{

    const QString ProfileServiceSoapClient::kNamespace = QStringLiteral("http://tempuri.org/");

    namespace
    {
        // Every request this client builds takes its SOAP version, namespace, service and port
        // names from this contract.
        const SoapClient::Contract kContract{SoapVersion::Soap11,
                                             ProfileServiceSoapClient::kNamespace,
                                             QStringLiteral("ProfileService"),
                                             QStringLiteral("ProfileServiceSoap")};
    } // namespace

    ProfileServiceSoapClient::ProfileServiceSoapClient(const QUrl& endpoint, Mode mode)
        : SoapClient(kContract, endpoint, mode)
    {
    }

    double ProfileServiceSoapClient::GetCredit(const QString& signature)
    {
        SoapRequest req = request(QStringLiteral("GetCredit"));
        req.addString(QStringLiteral("signature"), signature);
        return call(req).childDouble(QStringLiteral("GetCreditResult"));
    }

} // namespace venor
