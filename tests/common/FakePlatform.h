#pragma once

#include "Platform.h"

#include <QList>

namespace venor::test
{

    // Answers the internet check as told and records the keyboard layouts asked for.
    class FakePlatform : public Platform
    {
    public:
        bool internet = true;
        QList<KeyboardLayout> layouts;

        bool isInternetConnected() override
        {
            return internet;
        }
        QString computerName() override
        {
            return QStringLiteral("TEST-PC");
        }
        void loadKeyboardLayout(KeyboardLayout layout) override
        {
            layouts.append(layout);
        }
        int startProcessAndWait(const QString&, const QStringList&) override
        {
            return 0;
        }
    };

} // namespace venor::test
