#include "Supplier.h"

#include "Error.h"
#include "GatewayEndpoints.h"

#include <QDir>
#include <QSettings>

namespace venor {

namespace {
QString& folderInUse()
{
    static QString folder;
    return folder;
}

QString iniPath(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(GatewayEndpoints::kFileName));
}
} // namespace

QString Supplier::cardGroups() const
{
    QStringList groups;
    for (qsizetype i = 0; i < cardNumber.size(); i += 4) {
        groups.append(cardNumber.mid(i, 4));
    }
    return groups.join(u'-');
}

std::optional<Supplier> Supplier::read(const QString& folder)
{
    QSettings ini(iniPath(folder), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Supplier"));
    Supplier s;
    s.supportNumber = ini.value(QStringLiteral("SupportNumber")).toString().trimmed();
    s.cardNumber = ini.value(QStringLiteral("CardNumber")).toString().remove(u'-').remove(u' ');
    s.payeeName = ini.value(QStringLiteral("PayeeName")).toString();
    s.bank = ini.value(QStringLiteral("Bank")).toString();
    s.fallbackUser = ini.value(QStringLiteral("FallbackUser")).toString();
    s.fallbackPassword = ini.value(QStringLiteral("FallbackPassword")).toString();
    if (s.supportNumber.isEmpty() || s.fallbackUser.isEmpty()) {
        return std::nullopt;
    }
    return s;
}

void Supplier::write(const QString& folder) const
{
    QSettings ini(iniPath(folder), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Supplier"));
    ini.setValue(QStringLiteral("SupportNumber"), supportNumber);
    ini.setValue(QStringLiteral("CardNumber"), cardNumber);
    ini.setValue(QStringLiteral("PayeeName"), payeeName);
    ini.setValue(QStringLiteral("Bank"), bank);
    ini.setValue(QStringLiteral("FallbackUser"), fallbackUser);
    ini.setValue(QStringLiteral("FallbackPassword"), fallbackPassword);
    ini.endGroup();
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        throw Error(QStringLiteral(".فایل %1 نوشته نشد").arg(iniPath(folder)));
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
        .arg(QDir::toNativeSeparators(iniPath(folder)));
}

} // namespace venor
