// The worker-thread job of a window: where it runs, its connection, its box, the stop button,
// questions asked from the worker, and failures coming back to the window.
#include "Error.h"
#include "GuiTestMain.h"
#include "MessageBox.h"
#include "TempDatabase.h"
#include "WindowJob.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>

#include <stdexcept>

using namespace venor;

// Each test runs WindowJob::run against one shared 800x600 top-level window, and checks it from
// both the window thread and the worker.
class TestWindowJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void runsOnAWorkerWithItsOwnConnection();
    void failuresComeBackAsErrors_data();
    void failuresComeBackAsErrors();
    void stopAndQuestionsReachTheWorker_data();
    void stopAndQuestionsReachTheWorker();

private:
    QWidget m_window;
};

// Before every test, recording is turned on and the list of shown boxes is emptied, so the
// single-question count checked in stopAndQuestionsReachTheWorker sees only that test's boxes.
void TestWindowJob::init()
{
    MessageBox::setRecording(true);
    MessageBox::clearShown();
    m_window.resize(800, 600);
    m_window.show();
}

void TestWindowJob::runsOnAWorkerWithItsOwnConnection()
{
    TempDatabase db;
    QThread* worker = nullptr;
    QString connection;
    bool openedOnce = false;
    // The job is given the test's database, but it asks control.database() for its own. The checks
    // below prove that this is a separate connection on the same data.
    WindowJob::run(&m_window, {QStringLiteral("در حال ارسال…"), false, &db.db()}, [&](JobControl& control) {
        worker = QThread::currentThread();
        Database& own = control.database();
        connection = own.db().connectionName();
        // A second call must return the very same object, already open; it must not open a second
        // connection.
        openedOnce = &control.database() == &own && own.isOpen();
        own.exec(QStringLiteral("INSERT INTO T_SMS_BlackList (MOB) VALUES ('09120000001')"));
    });
    QVERIFY(worker && worker != QThread::currentThread());
    QVERIFY(openedOnce);
    QVERIFY(connection != db.db().db().connectionName());
    // After run returns, the worker's connection name must no longer be registered with
    // QSqlDatabase.
    QVERIFY(!QSqlDatabase::connectionNames().contains(connection)); // closed with the job
    // The row inserted on the worker's connection is read back through the test's connection, so
    // the insert reached the shared database.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T_SMS_BlackList")).toInt(), 1);
}

void TestWindowJob::failuresComeBackAsErrors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("venor::Error") << 0 << QStringLiteral(".پاسخ درگاه نامعتبر است");
    QTest::newRow("std::exception") << 1 << QStringLiteral("خطای پیش بینی نشده\nboom");
    QTest::newRow("anything else") << 2 << QStringLiteral("خطای پیش بینی نشده");
    QTest::newRow("no database") << 3 << QStringLiteral(".ارتباط با بانک اطلاعاتی برقرار نیست");
}

void TestWindowJob::failuresComeBackAsErrors()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QString caught;
    try {
        // No database is handed over, so kind 3 fails when it calls control.database(). Only Error
        // is caught below, so the std::exception and int rows pass only if run rethrows them as
        // Error: the fixed text, then a newline and what() when there is one.
        WindowJob::run(&m_window, {QStringLiteral("در حال ارسال…"), false, nullptr}, [kind](JobControl& control) {
            switch (kind) {
            case 0:
                throw Error(QStringLiteral(".پاسخ درگاه نامعتبر است"));
            case 1:
                throw std::runtime_error("boom");
            case 2:
                throw 7;
            default:
                control.database();
            }
        });
    } catch (const Error& e) {
        caught = e.message();
    }
    QCOMPARE(caught, text);
    // findChild searches recursively, so this also finds a box left anywhere below the window.
    QVERIFY(!m_window.findChild<JobProgressBox*>()); // the box made for the job is gone
}

// The worker asks a question and waits for the window's answer, then works in steps until the
// operator stops it (the button or Esc); the box shows its steps and goes when the job ends.
void TestWindowJob::stopAndQuestionsReachTheWorker_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("stop button") << false;
    QTest::newRow("Esc") << true;
}

void TestWindowJob::stopAndQuestionsReachTheWorker()
{
    QFETCH(bool, byEscape);
    JobProgressBox box(&m_window);
    int answer = -1;
    int steps = 0;
    bool stopped = false;
    QString shownStep;
    bool visible = false;
    // The question's default is 0 and the recorded choice is 1, so answer == 1 proves that the
    // answer came from the window side and not from the default.
    MessageBox::setNextChoice(1);
    // The timer fires on the window thread while run is still waiting. By then, at 10 ms a step,
    // the worker has shown several steps. Esc and the button must both set the same stop request.
    QTimer::singleShot(200, &box, [&] {
        visible = box.isVisible();
        shownStep = box.stepLabel()->text();
        QCOMPARE(box.stopButton()->text(), QStringLiteral("توقف"));
        QCOMPARE(box.layoutDirection(), Qt::RightToLeft);
        if (byEscape) {
            QTest::keyClick(&box, Qt::Key_Escape);
        } else {
            box.stopButton()->click();
        }
    });
    WindowJob::run(&box, {QStringLiteral("در حال ارسال…"), true, nullptr}, [&](JobControl& control) {
        answer = control.choose(QStringLiteral("ادامه؟"), {QStringLiteral("خیر"), QStringLiteral("بله")}, 0);
        // The cap of 500 steps (about 5 s) only bounds the test. A stop at around 200 ms ends the
        // loop far earlier.
        for (; steps < 500 && !control.stopRequested(); ++steps) {
            control.showStep(QStringLiteral("مرحله %1").arg(steps + 1));
            QThread::msleep(10);
        }
        stopped = control.stopRequested();
    });
    QCOMPARE(answer, 1);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Question);
    QVERIFY(stopped);
    // Together with stopped, this shows that the stop request, and not the cap, ended the loop.
    QVERIFY(steps < 500);
    QVERIFY(visible);
    QVERIFY2(shownStep.startsWith(QStringLiteral("مرحله ")), qPrintable(shownStep));
    QVERIFY(!box.isVisible());
    QVERIFY(box.stopRequested());
}

VENOR_GUI_TEST_MAIN(TestWindowJob)
#include "TestWindowJob.moc"
