#pragma once

#include <QString>

namespace venor
{

    // The gateway account of the agency, as the COMPANY row keeps it: which gateway (the provider
    // key, compared exactly), who signs in, the sender line and the editor's text limit. A value:
    // whoever needs the account is handed one.
    struct Account
    {
        QString key; // the provider key; "zerev" when the row names none
        QString user;
        QString password;
        QString sender;
        QString customerCode = QStringLiteral("0000");
        int textLimit = 1; // 1: texts limited to 252 characters; anything else: no limit

        bool operator==(const Account&) const = default;
    };

} // namespace venor
