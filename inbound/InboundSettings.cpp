/*
 * Reads Inbound.ini from the configuration folder into InboundSettings. It starts from the
 * struct's defaults and overwrites only the keys present in the file. A present but invalid count
 * or zone throws instead of falling back to the default.
 */
#include "InboundSettings.h"

#include "Error.h"
#include "OptOut.h"

#include <QDir>
#include <QSettings>
#include <QTimeZone>

namespace venor
{

    InboundSettings InboundSettings::read(const QString& folder)
    {
        InboundSettings settings;
        settings.optOutWords = OptOut::defaultWords();
        const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
        // An empty folder or an absent file returns the defaults, including OptOut's default
        // words.
        if (folder.isEmpty() || !QFile::exists(path)) {
            return settings;
        }
        QSettings ini(path, QSettings::IniFormat);
        const QString key = QStringLiteral("AutoReply/RepliesPerNumberPerDay");
        if (ini.contains(key)) {
            bool ok = false;
            const QString text = ini.value(key).toString().trimmed();
            const int value = text.toInt(&ok);
            // -1 is accepted and means no limit; a value such as "abc" or "-2" throws, naming the
            // file and the text.
            if (!ok || value < -1) {
                throw Error(
                    QStringLiteral(".مقدار RepliesPerNumberPerDay در %1 عدد صحیح معتبری نیست: %2").arg(path, text));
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
        const QString wordsKey = QStringLiteral("OptOut/Words");
        if (ini.contains(wordsKey)) {
            // An unquoted list arrives as a list; a quoted one as one text with its commas.
            QStringList words;
            for (const QString& part : ini.value(wordsKey).toStringList()) {
                for (const QString& word : part.split(u',')) {
                    if (!word.trimmed().isEmpty()) {
                        words.append(word.trimmed());
                    }
                }
            }
            // A present key replaces the default words entirely, so an empty or all-comma value
            // leaves no opt-out words at all.
            settings.optOutWords = words;
        }
        // A missing key gives an empty confirmation. When QSettings splits an unquoted text at its
        // commas, the join puts the commas back.
        settings.optOutConfirmation =
            ini.value(QStringLiteral("OptOut/Confirmation")).toStringList().join(QStringLiteral(",")).trimmed();
        return settings;
    }

} // namespace venor
