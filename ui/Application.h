#pragma once

#include <QApplication>

namespace venor
{

    // The program's application object. Every event of every window passes through notify(): an
    // exception that escapes a handler is caught there and shown in the default error box, so no
    // handler can end the program, whichever window or control it belongs to.
    class Application : public QApplication
    {
        Q_OBJECT

    public:
        Application(int& argc, char** argv);

        bool notify(QObject* receiver, QEvent* event) override;
    };

} // namespace venor
