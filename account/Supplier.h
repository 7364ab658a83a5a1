#pragma once

#include <QString>
#include <optional>

namespace venor
{

    // The supplier of the gateway account: where charge requests go and how they are paid. Read
    // from the [Supplier] section of Gateways.ini in the configuration folder, never compiled in:
    //
    //   [Supplier]
    //   SupportNumber=09120000999        ; the mobile that receives charge requests
    //   CardNumber=6037991234567890      ; the payee's bank card, sixteen digits
    //   PayeeName=...                    ; the payee's name and bank, as the charge window shows them
    //   Bank=...
    //   FallbackUser=...                 ; the supplier's own gateway account, which sends a request
    //   FallbackPassword=...             ; when the operator's account cannot
    struct Supplier
    {
        QString supportNumber;
        QString cardNumber;
        QString payeeName;
        QString bank;
        QString fallbackUser;
        QString fallbackPassword;

        // The card number in four groups of four digits, left to right.
        QString cardGroups() const;

        // folder/Gateways.ini's [Supplier] section; nothing when the section, the support number or
        // the fallback account is missing.
        static std::optional<Supplier> read(const QString& folder);
        // Writes the section into folder/Gateways.ini, keeping its other sections. Throws venor::Error.
        void write(const QString& folder) const;

        // The configuration folder the program was started with (read() of the windows uses it).
        static QString configFolder();
        static void setConfigFolder(const QString& folder);

        // The refusal of a charge request without the section.
        static QString missingMessage(const QString& folder);
    };

} // namespace venor
