#pragma once

#include <QString>
#include <QStringList>

namespace venor
{

    // The inbound side's own settings, in Inbound.ini in the configuration folder (QSettings INI):
    //
    //   [AutoReply]
    //   RepliesPerNumberPerDay=5   ; automatic replies one number may get per day; -1: no limit
    //   [Received]
    //   TimeZone=Asia/Tehran       ; the agency's zone: received times are stored in its clock time
    //   [OptOut]
    //   Words=لغو,11,لغو11,stop     ; a received text equal to one of them black-lists its sender
    //   Confirmation=...           ; answered once to each opt-out; empty or missing: no answer
    //
    // A missing file or key keeps the default.
    struct InboundSettings
    {
        static constexpr const char* kFileName = "Inbound.ini";

        int repliesPerNumberPerDay = 5;
        QString timeZone = QStringLiteral("Asia/Tehran");
        QStringList optOutWords; // the defaults of OptOut unless set
        QString optOutConfirmation;

        // Throws venor::Error naming a value that is not a whole number of at least -1, or a zone
        // this computer does not know.
        static InboundSettings read(const QString& folder);
    };

} // namespace venor
