#include "InboundSettings.h"

#include "Error.h"

#include <QDir>
#include <QSettings>
#include <QTimeZone>

namespace venor {

InboundSettings InboundSettings::read(const QString& folder)
{
    InboundSettings settings;
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
    if (folder.isEmpty() || !QFile::exists(path)) {
        return settings;
    }
    QSettings ini(path, QSettings::IniFormat);
    const QString key = QStringLiteral("AutoReply/RepliesPerNumberPerDay");
    if (ini.contains(key)) {
        bool ok = false;
        const QString text = ini.value(key).toString().trimmed();
        const int value = text.toInt(&ok);
        if (!ok || value < -1) {
            throw Error(QStringLiteral(".مقدار RepliesPerNumberPerDay در %1 عدد صحیح معتبری نیست: %2").arg(path, text));
        }
        settings.repliesPerNumberPerDay = value;
    }
    const QString zoneKey = QStringLiteral("Received/TimeZone");
    if (ini.contains(zoneKey)) {
        const QString name = ini.value(zoneKey).toString().trimmed();
        if (!QTimeZone(name.toUtf8()).isValid()) {
            throw Error(QStringLiteral(".منطقه زمانی TimeZone در %1 شناخته نیست: %2").arg(path, name));
        }
        settings.timeZone = name;
    }
    return settings;
}

} // namespace venor
