// A window test that asks for a control no longer there (a renamed one) fails with the
// control's name, in a release build too, and goes on with its next test instead of crashing.
#include "Child.h"
#include "ChildRun.h"
#include "GuiTestMain.h"

#include <QPushButton>
#include <QTemporaryDir>

// The window test that meets the renamed control; run as a child process of its own.
class ProbeWithRenamedControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renamedControl()
    {
        QWidget window;
        auto* kept = new QPushButton(&window);
        kept->setObjectName(QStringLiteral("BtnKept"));
        QCOMPARE(venor::test::child<QPushButton>(&window, "BtnKept"), kept);
        venor::test::child<QPushButton>(&window, "BtnGone")->click();
        QVERIFY(venor::test::child<QPushButton>(&window, "BtnGone")->isVisible());
    }
    void nextTestRuns()
    {
        QVERIFY(true);
    }
};

class TestMissingControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renamedControlFailsItsTest()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        qputenv("VENOR_RENAMED_CONTROL_PROBE", "1");
        const ChildRun run =
            runChild(QCoreApplication::applicationFilePath(), {}, dir.filePath(QStringLiteral("probe")));
        qunsetenv("VENOR_RENAMED_CONTROL_PROBE");
        QCOMPARE(run.code, 1); // QTest's count of failed tests, not a signal
        QVERIFY2(run.out.contains(
                     QStringLiteral("FAIL!  : ProbeWithRenamedControl::renamedControl() no control named BtnGone")),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("PASS   : ProbeWithRenamedControl::nextTestRuns()")),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("Totals: 3 passed, 1 failed")), qPrintable(run.out));
    }
};

int main(int argc, char* argv[])
{
    venor::Application app(argc, argv);
    venor::appStyle::apply(app);
    if (qEnvironmentVariableIsSet("VENOR_RENAMED_CONTROL_PROBE")) {
        ProbeWithRenamedControl probe;
        return QTest::qExec(&probe, argc, argv);
    }
    TestMissingControl test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestMissingControl.moc"
