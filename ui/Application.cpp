#include "Application.h"

#include "AccessibleNames.h"
#include "Error.h"
#include "MessageBox.h"
#include "TabOrder.h"

#include <QThread>
#include <QWidget>
#include <exception>

namespace venor
{

    Application::Application(int& argc, char** argv)
        : QApplication(argc, argv)
    {
        // Every control gets a name a screen reader can say when it is first shown.
        installEventFilter(new AccessibleNamer(this));
        // Tab goes through every window as a right-to-left reader does, whatever order its controls were made in.
        installEventFilter(new tabOrder::Keeper(this));
    }

    bool Application::notify(QObject* receiver, QEvent* event)
    {
        QString text;
        try {
            return QApplication::notify(receiver, event);
        } catch (const Error& e) {
            text = e.message();
        } catch (const std::exception& e) {
            text = QStringLiteral("خطای پیش بینی نشده") + QStringLiteral("\n") + QString::fromLocal8Bit(e.what());
        } catch (...) {
            text = QStringLiteral("خطای پیش بینی نشده");
        }
        // The box is shown outside the catch, so a failure while it is open is again an event of its own.
        // Events of a worker thread's objects pass here too: their box goes to the window's thread.
        if (QThread::currentThread() != thread()) {
            QMetaObject::invokeMethod(
                this, [text] { MessageBox::critical(QApplication::activeWindow(), text); }, Qt::QueuedConnection);
            return true;
        }
        MessageBox::critical(QApplication::activeWindow(), text);
        return true;
    }

} // namespace venor
