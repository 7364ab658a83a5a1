#include "GuiTestMain.h"
#include "Error.h"
#include "MessageBox.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

using namespace venor;

namespace {
// A control whose key handler fails the way a handler of the program can.
class FailingWidget : public QWidget
{
public:
    int kind = 0;

protected:
    void keyPressEvent(QKeyEvent*) override
    {
        switch (kind) {
        case 0: throw ConversionError(QStringLiteral("'ab' is not a valid integer value"));
        case 1: throw std::runtime_error("bad_alloc-like failure");
        default: throw 42;
        }
    }
    void timerEvent(QTimerEvent*) override { throw Error(QStringLiteral("از زمان سنج")); }
};
} // namespace

// What every window shares: the guard on event delivery.
class TestUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        MessageBox::setRecording(true);
        MessageBox::clearShown();
    }
    void cleanup() { MessageBox::clearShown(); }

    void exceptionFromAHandlerReachesTheErrorBox_data();
    void exceptionFromAHandlerReachesTheErrorBox();
    void exceptionFromATimerReachesTheErrorBox();
};

void TestUi::exceptionFromAHandlerReachesTheErrorBox_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("the program's error") << 0 << "'ab' is not a valid integer value";
    QTest::newRow("a standard exception") << 1 << "خطای پیش بینی نشده\nbad_alloc-like failure";
    QTest::newRow("anything else") << 2 << "خطای پیش بینی نشده";
}

void TestUi::exceptionFromAHandlerReachesTheErrorBox()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QVERIFY(qobject_cast<Application*>(QCoreApplication::instance()));
    FailingWidget widget;
    widget.kind = kind;
    widget.show();
    QTest::keyClick(&widget, Qt::Key_A);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Error);
    QCOMPARE(MessageBox::shown().first().text, text);
    // The program goes on: the next event is delivered and fails the same way.
    QTest::keyClick(&widget, Qt::Key_B);
    QCOMPARE(MessageBox::shown().size(), 2);
}

void TestUi::exceptionFromATimerReachesTheErrorBox()
{
    FailingWidget widget;
    const int id = widget.startTimer(1);
    QTRY_VERIFY(!MessageBox::shown().isEmpty());
    widget.killTimer(id);
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral("از زمان سنج"));
}

VENOR_GUI_TEST_MAIN(TestUi)

#include "TestUi.moc"
