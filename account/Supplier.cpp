/*
 * Reads and writes the [Supplier] section of Gateways.ini and keeps the configuration folder given
 * at start in a process-wide value. read() strips the support number and card number and returns
 * nothing unless both the support number and the fallback user are present. cardGroups() formats
 * the stored digits, and missingMessage() names the file to fix.
 */
#include "Supplier.h"

#include "Error.h"
#include "GatewayEndpoints.h"

#include <QDir>
#include <QSettings>

namespace venor
{

    namespace
    {
        QString& folderInUse()
        {
            // A function-local static, built on the first call and empty until setConfigFolder
            // sets it.
            static QString folder;
            return folder;
        }

        // A value typed by hand with a comma in it is read whole, not as a list.
        QString text(const QSettings& ini, const QString& key)
        {
            // QSettings' INI format turns an unquoted value containing commas into a list; joining
            // with ',' restores it, so a value written as a,b comes back as "a,b" rather than only
            // its first part.
            return ini.value(key).toStringList().join(QLatin1Char(','));
        }
    } // namespace

    QString Supplier::cardGroups() const
    {
        QStringList groups;
        // Groups of four are taken from the left, and a length that is not a multiple of four
        // leaves a short last group. For example "123456" gives "1234-56", and an empty number
        // gives an empty text.
        for (qsizetype i = 0; i < cardNumber.size(); i += 4) {
            groups.append(cardNumber.mid(i, 4));
        }
        return groups.join(u'-');
    }

    std::optional<Supplier> Supplier::read(const QString& folder)
    {
        QSettings ini(GatewayEndpoints::filePath(folder), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Supplier"));
        Supplier s;
        s.supportNumber = text(ini, QStringLiteral("SupportNumber")).trimmed();
        // Dashes and spaces are removed, so "1234-5678 9012" is kept as "123456789012".
        s.cardNumber = text(ini, QStringLiteral("CardNumber")).remove(u'-').remove(u' ');
        s.payeeName = text(ini, QStringLiteral("PayeeName"));
        s.bank = text(ini, QStringLiteral("Bank"));
        s.fallbackUser = text(ini, QStringLiteral("FallbackUser"));
        s.fallbackPassword = text(ini, QStringLiteral("FallbackPassword"));
        // Card, payee and bank may be empty; only these two fields make read() return nothing.
        if (s.supportNumber.isEmpty() || s.fallbackUser.isEmpty()) {
            return std::nullopt;
        }
        return s;
    }

    void Supplier::write(const QString& folder) const
    {
        QSettings ini(GatewayEndpoints::filePath(folder), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Supplier"));
        ini.setValue(QStringLiteral("SupportNumber"), supportNumber);
        ini.setValue(QStringLiteral("CardNumber"), cardNumber);
        ini.setValue(QStringLiteral("PayeeName"), payeeName);
        ini.setValue(QStringLiteral("Bank"), bank);
        ini.setValue(QStringLiteral("FallbackUser"), fallbackUser);
        ini.setValue(QStringLiteral("FallbackPassword"), fallbackPassword);
        ini.endGroup();
        // sync() writes the file now, so status() reflects this write before the function returns.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            throw Error(QStringLiteral(".فایل %1 نوشته نشد").arg(GatewayEndpoints::filePath(folder)));
        }
    }

    QString Supplier::configFolder()
    {
        return folderInUse();
    }

    void Supplier::setConfigFolder(const QString& folder)
    {
        folderInUse() = folder;
    }

    QString Supplier::missingMessage(const QString& folder)
    {
        return QStringLiteral(".مشخصات پشتیبانی پیام کوتاه تعریف نشده است؛ درخواست شارژ ارسال نشد\n"
                              "Gateways.ini: [Supplier] SupportNumber, FallbackUser (%1)")
            .arg(QDir::toNativeSeparators(GatewayEndpoints::filePath(folder)));
    }

} // namespace venor
