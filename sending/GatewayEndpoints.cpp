/*
 * Holds the gateway service URLs and the request timeout, read from an INI file in a given folder,
 * plus one process-wide current copy. read() keeps the defaults when the file is absent. It throws
 * on an unreadable file, a missing [Gateways] section, a bad URL or an out-of-range timeout.
 * load() reads and then installs the result through setCurrent(), which also passes the timeout to
 * HttpCaller. The kKeys table ties each INI name to a URL member, so allAt, read and write walk
 * the same list.
 */
#include "GatewayEndpoints.h"

#include "Error.h"
#include "HttpCaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace venor
{

    namespace
    {
        GatewayEndpoints& currentEndpoints()
        {
            // A function-local static, built on first use, so current() works before any load().
            static GatewayEndpoints endpoints;
            return endpoints;
        }

        struct Key
        {
            const char* name;
            // A pointer to a data member, so one table row can read or set the same field of any
            // GatewayEndpoints.
            QUrl GatewayEndpoints::*member;
        };

        constexpr Key kKeys[] = {
            {"ServiceSoap", &GatewayEndpoints::serviceSoap},
            {"SmsV1Soap", &GatewayEndpoints::smsV1Soap},
            {"ProfileServiceSoap", &GatewayEndpoints::profileServiceSoap},
            {"AtlasSoft", &GatewayEndpoints::atlasSoft},
            {"ParsGreen", &GatewayEndpoints::parsGreen},
        };
    } // namespace

    QString GatewayEndpoints::filePath(const QString& folder)
    {
        return QDir(folder).filePath(QString::fromLatin1(kFileName));
    }

    QUrl GatewayEndpoints::atlasSoftUrl(bool dated) const
    {
        // Dated sends go to a different page from immediate ones; the page path is appended to the
        // configured base.
        return join(atlasSoft, dated ? QStringLiteral("/sms2.aspx") : QStringLiteral("/sms1.aspx"));
    }

    GatewayEndpoints GatewayEndpoints::allAt(const QUrl& base)
    {
        GatewayEndpoints endpoints;
        for (const auto& key : kKeys) {
            // Every URL in kKeys is set to the one base; the timeout keeps its default.
            endpoints.*key.member = base;
        }
        return endpoints;
    }

    QUrl GatewayEndpoints::join(const QUrl& base, const QString& path)
    {
        QUrl url = base;
        QString basePath = url.path();
        // Trailing slashes are dropped so the appended path, which starts with "/", never doubles:
        // "/api//" plus "/sms1.aspx" gives "/api/sms1.aspx".
        while (basePath.endsWith(QLatin1Char('/'))) {
            basePath.chop(1);
        }
        url.setPath(basePath + path);
        return url;
    }

    GatewayEndpoints GatewayEndpoints::read(const QString& folder)
    {
        GatewayEndpoints endpoints;
        const QString path = filePath(folder);
        if (!QFileInfo::exists(path)) {
            // No file at all is not an error; the default endpoints are returned.
            return endpoints;
        }
        // A file the program cannot read, or one without its section, is the installation's mistake:
        // said, never replaced by the placeholders.
        QFile probe(path);
        // Opened and closed only to test that it can be read, so this failure gets its own message
        // with the system's reason.
        if (!probe.open(QIODevice::ReadOnly)) {
            throw Error(QStringLiteral(".فایل %1 خوانده نشد\n%2").arg(path, probe.errorString()));
        }
        probe.close();
        QSettings ini(path, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError) {
            throw Error(QStringLiteral(".فایل %1 خوانا نیست").arg(path));
        }
        if (!ini.childGroups().contains(QStringLiteral("Gateways"))) {
            throw Error(QStringLiteral(".فایل %1 بخش [Gateways] را ندارد").arg(path));
        }
        ini.beginGroup(QStringLiteral("Gateways"));
        for (const auto& key : kKeys) {
            const QString name = QString::fromLatin1(key.name);
            // A key absent from the section keeps its default URL; only a key that is present must
            // be valid.
            if (!ini.contains(name)) {
                continue;
            }
            // QSettings splits unquoted values at commas; a URL keeps them.
            const QString text = ini.value(name).toStringList().join(QLatin1Char(',')).trimmed();
            // Parsed strictly, then a host and an http or https scheme are required. The error
            // shows the value with credentials removed.
            const QUrl url(text, QUrl::StrictMode);
            const QString scheme = url.scheme();
            if (!url.isValid() || url.host().isEmpty()
                || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
                throw Error(QStringLiteral(".نشانی %1 در فایل %2 معتبر نیست: %3")
                                .arg(name, path, HttpCaller::withoutCredentials(text)));
            }
            endpoints.*key.member = url;
        }
        if (ini.contains(QStringLiteral("TimeoutSeconds"))) {
            bool ok = false;
            const qint64 seconds = ini.value(QStringLiteral("TimeoutSeconds")).toLongLong(&ok);
            // The range is checked on the 64-bit value before narrowing to int, so a huge number
            // fails here instead of wrapping. 0 or a non-number is refused too.
            if (!ok || seconds < 1 || seconds > kMaxTimeoutSeconds) {
                throw Error(QStringLiteral(".مقدار TimeoutSeconds در فایل %1 معتبر نیست (عددی از 1 تا %2 ثانیه): %3")
                                .arg(path)
                                .arg(kMaxTimeoutSeconds)
                                .arg(ini.value(QStringLiteral("TimeoutSeconds")).toString()));
            }
            endpoints.timeoutSeconds = int(seconds);
        }
        return endpoints;
    }

    GatewayEndpoints GatewayEndpoints::load(const QString& folder)
    {
        GatewayEndpoints endpoints = read(folder);
        setCurrent(endpoints);
        return endpoints;
    }

    void GatewayEndpoints::write(const QString& folder) const
    {
        QSettings ini(filePath(folder), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Gateways"));
        for (const auto& key : kKeys) {
            // Writes each key of kKeys and then the timeout, every entry that read() looks for.
            ini.setValue(QString::fromLatin1(key.name), (this->*key.member).toString());
        }
        ini.setValue(QStringLiteral("TimeoutSeconds"), timeoutSeconds);
        ini.endGroup();
        ini.sync();
        // The status is checked after sync(), once the file has been written.
        if (ini.status() != QSettings::NoError) {
            throw Error(QStringLiteral(".فایل %1 نوشته نشد").arg(filePath(folder)));
        }
    }

    const GatewayEndpoints& GatewayEndpoints::current()
    {
        return currentEndpoints();
    }

    void GatewayEndpoints::setCurrent(const GatewayEndpoints& endpoints)
    {
        currentEndpoints() = endpoints;
        // Seconds become milliseconds for the caller: 30 gives 30000.
        HttpCaller::setDefaultTimeoutMs(endpoints.timeoutSeconds * 1000);
    }

} // namespace venor
