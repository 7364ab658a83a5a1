#pragma once

#include <QObject>
#include <QString>
#include <QTest>

#include <source_location>
#include <stdexcept>
#include <type_traits>

namespace venor::test
{

    // The control of that object name below parent. A missing one (a renamed control, say) fails the
    // test that asked for it, with the name in the log and in every build, instead of crashing it on
    // a null pointer: the failure is recorded and a stand-in control, on no window, is handed back so
    // that the rest of the failed test runs harmlessly (the next check of it returns from the test).
    // An abstract type has no stand-in: after the failure is recorded an exception ends the run.
    template <typename T>
    T* child(const QObject* parent, const QString& name, std::source_location where = std::source_location::current())
    {
        if (T* found = parent ? parent->findChild<T*>(name) : nullptr) {
            return found;
        }
        const QByteArray message = "no control named " + name.toUtf8() + " of the type asked for";
        QTest::qFail(message.constData(), where.file_name(), int(where.line()));
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            return new T; // left for the rest of the failed test
        } else {
            throw std::runtime_error(message.toStdString());
        }
    }

    template <typename T>
    T* child(const QObject* parent, const char* name, std::source_location where = std::source_location::current())
    {
        return child<T>(parent, QString::fromLatin1(name), where);
    }

} // namespace venor::test
