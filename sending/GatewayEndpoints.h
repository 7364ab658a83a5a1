#pragma once

#include <QString>
#include <QUrl>

namespace venor
{

    // Where every gateway lives. The hosts are ours to choose, so they come from one file,
    // Gateways.ini, in the configuration folder beside ServerName.txt (QSettings INI format):
    //
    //   [Gateways]
    //   ServiceSoap=http://sms.zerev.invalid             ; zerev, ServiceSoap at /service.asmx
    //   SmsV1Soap=http://sms.payamresan.invalid          ; payamresan, SmsV1Soap at /v1/v1.asmx
    //   ProfileServiceSoap=http://sms.parsgreen.invalid  ; ProfileServiceSoap at /Api/ProfileService.asmx
    //   AtlasSoft=http://sms.atlassoft.invalid           ; form posts to /sms1.aspx and /sms2.aspx
    //   ParsGreen=http://login.parsgreen.invalid         ; URL service /UrlService/sendSMS.ashx
    //   TimeoutSeconds=60                                ; every gateway call gives up after this
    //
    // Each value is a base URL (http:// or https://, optional port and path prefix); the contract's
    // path is appended to it. A missing file or key keeps the default above: the ".invalid" hosts
    // are placeholders that never resolve, so an installation must name its real gateways.
    struct GatewayEndpoints
    {
        QUrl serviceSoap = QUrl(QStringLiteral("http://sms.zerev.invalid"));
        QUrl smsV1Soap = QUrl(QStringLiteral("http://sms.payamresan.invalid"));
        QUrl profileServiceSoap = QUrl(QStringLiteral("http://sms.parsgreen.invalid"));
        QUrl atlasSoft = QUrl(QStringLiteral("http://sms.atlassoft.invalid"));
        QUrl parsGreen = QUrl(QStringLiteral("http://login.parsgreen.invalid"));
        int timeoutSeconds = 60;

        static constexpr const char* kFileName = "Gateways.ini";
        // Gateways.ini in the folder.
        static QString filePath(const QString& folder);
        // TimeoutSeconds beyond an hour is a mistake (it is counted in milliseconds in an int).
        static constexpr int kMaxTimeoutSeconds = 3600;

        QUrl serviceSoapEndpoint() const
        {
            return join(serviceSoap, QStringLiteral("/service.asmx"));
        }
        QUrl smsV1SoapEndpoint() const
        {
            return join(smsV1Soap, QStringLiteral("/v1/v1.asmx"));
        }
        QUrl profileServiceSoapEndpoint() const
        {
            return join(profileServiceSoap, QStringLiteral("/Api/ProfileService.asmx"));
        }
        // "/sms1.aspx" for an immediate send, "/sms2.aspx" for a dated one.
        QUrl atlasSoftUrl(bool dated) const;
        QUrl parsGreenUrl() const
        {
            return join(parsGreen, QStringLiteral("/UrlService/sendSMS.ashx"));
        }

        // Every base URL pointed at one server (the simulator).
        static GatewayEndpoints allAt(const QUrl& base);

        // Reads folder/Gateways.ini over the defaults; throws venor::Error naming a key whose value
        // is not an http(s) URL.
        static GatewayEndpoints read(const QString& folder);
        // read(), then makes the result current (and the default time-out of gateway calls).
        static GatewayEndpoints load(const QString& folder);
        // Writes all keys to folder/Gateways.ini; throws venor::Error when it cannot.
        void write(const QString& folder) const;

        // The endpoints in force; the defaults until load() or setCurrent().
        static const GatewayEndpoints& current();
        static void setCurrent(const GatewayEndpoints& endpoints);

        // base + path, with exactly one slash between base's own path and path.
        static QUrl join(const QUrl& base, const QString& path);
    };

} // namespace venor
