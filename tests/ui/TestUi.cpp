/*
 * Tests of the program's window layer, run as one QTest object whose slots each build their own
 * widgets. Around every test, init switches MessageBox to recording and empties its list, so a
 * test reads what would have been shown from MessageBox::shown() instead of from an open box.
 * Tests that need the real box switch recording off and queue a zero-delay single-shot timer,
 * which fires inside the box's modal loop, reads the box and closes it. Failures are raised from
 * key handlers, timers and a worker thread, and exactly one error box is expected per failure.
 * Other checks read pixels, accessible names, file-dialog columns and widget geometry, stub the
 * desktop's tools through PATH and HOME, and step a grid through a streamed list.
 */
#include "BalloonHint.h"
#include "Controls.h"
#include "Dataset.h"
#include "DesktopExport.h"
#include "DigitInput.h"
#include "Error.h"
#include "GridNavigator.h"
#include "Guarded.h"
#include "GuiTestMain.h"
#include "MessageBox.h"
#include "SpreadsheetExport.h"
#include "TempDatabase.h"
#include "TextDirection.h"

#include "FileDialog.h"
#include "GridColumns.h"
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>
#include <atomic>
#include <memory>
#include <stdexcept>

using namespace venor;

namespace
{
    // A control whose key handler fails the way a handler of the program can.
    class FailingWidget : public QWidget
    {
    public:
        // Chooses what keyPressEvent throws: 0 the program's ConversionError, 1 a
        // std::runtime_error, any other value a plain int. The data rows use 0, 1 and 2.
        int kind = 0;

    protected:
        // Every key press throws and nothing here catches it, so the event's delivery is the only
        // place the failure can be handled.
        void keyPressEvent(QKeyEvent*) override
        {
            switch (kind) {
            case 0:
                throw ConversionError(QStringLiteral("'ab' is not a valid integer value"));
            case 1:
                throw std::runtime_error("bad_alloc-like failure");
            default:
                // An int stands for a failure of no known type; the expected box text for it is
                // the lead line alone, with no detail after it.
                throw 42;
            }
        }
        // Every tick throws, so ticks keep failing until the timer is killed; the timer test kills
        // it after the first box appears.
        void timerEvent(QTimerEvent*) override
        {
            throw Error(QStringLiteral("از زمان سنج"));
        }
    };
} // namespace

// What every window shares: the guard on event delivery.
// Throws from an event delivered on its own thread, after saying it got there.
class FailingWorker : public QObject
{
public:
    // Atomic because it is written on the worker thread and polled from the test's thread.
    std::atomic<bool> reached{false};

protected:
    // Only QEvent::User throws; every other event goes to QObject::event, so the thread's own
    // bookkeeping events are handled normally.
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User) {
            return QObject::event(e);
        }
        // Set before the throw, so the test can tell that the handler ran even while no box has
        // appeared yet.
        reached = true;
        throw Error(QStringLiteral("از رشته کاری"));
    }
};

class TestUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and before each of its data rows. Turning recording back on
    // also matters after a test that switched it off and then failed before restoring it.
    void init()
    {
        MessageBox::setRecording(true);
        MessageBox::clearShown();
    }
    // Clearing the list again keeps boxes recorded by a failed test from being seen by the next
    // one.
    void cleanup()
    {
        MessageBox::clearShown();
    }

    // Each name_data slot supplies the rows its namesake reads with QFETCH; QTest pairs them by
    // name and runs the test once per row.
    void exceptionFromAHandlerReachesTheErrorBox_data();
    void exceptionFromAHandlerReachesTheErrorBox();
    void exceptionFromATimerReachesTheErrorBox();
    void exceptionOnAWorkerThreadReachesTheErrorBoxOnTheWindowsThread();
    void persianTextBoxesAreRightToLeft_data();
    void persianTextBoxesAreRightToLeft();
    void boxesShowMarkupAsPlainText_data();
    void boxesShowMarkupAsPlainText();
    void leadingPunctuationClosesTheSentence_data();
    void leadingPunctuationClosesTheSentence();
    void controlsAreNamedAsAPersonWouldName();
    void fileDialogShowsDatesWhole();
    void balloonSitsOnItsAnchor_data();
    void balloonSitsOnItsAnchor();
    void typedDigitsFoldToLatin_data();
    void typedDigitsFoldToLatin();
    void stockButtonsArePersian();
    void exportStartsInDocumentsOrHome_data();
    void exportStartsInDocumentsOrHome();
    void openingWithoutASpreadsheetProgramSaysSo_data();
    void openingWithoutASpreadsheetProgramSaysSo();
    void disabledControlsGreyOut_data();
    void disabledControlsGreyOut();
    void navigatorReadsOnThroughAStreamedList();
    void guardedShowsTheFailureInItsBox();
    void controlsCarryTheirNameAndTyping();
};

void TestUi::exceptionFromAHandlerReachesTheErrorBox_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // The program's own error shows its message alone. A standard exception shows a fixed lead
    // line, a newline and its what() text. Anything else shows the lead line only.
    QTest::newRow("the program's error") << 0 << "'ab' is not a valid integer value";
    QTest::newRow("a standard exception") << 1 << "خطای پیش بینی نشده\nbad_alloc-like failure";
    QTest::newRow("anything else") << 2 << "خطای پیش بینی نشده";
}

void TestUi::exceptionFromAHandlerReachesTheErrorBox()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    // The guard on event delivery is expected to belong to the application object, so the test
    // first checks that the running instance is venor::Application.
    QVERIFY(qobject_cast<Application*>(QCoreApplication::instance()));
    FailingWidget widget;
    widget.kind = kind;
    widget.show();
    // keyClick sends a press and then a release. Only the press throws, because keyReleaseEvent is
    // not overridden, so one click gives exactly one box.
    QTest::keyClick(&widget, Qt::Key_A);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().kind, MessageBox::Kind::Error);
    QCOMPARE(MessageBox::shown().first().text, text);
    // The program goes on: the next event is delivered and fails the same way.
    QTest::keyClick(&widget, Qt::Key_B);
    // The count goes from 1 to 2 only if the first failure left the widget and the event delivery
    // usable.
    QCOMPARE(MessageBox::shown().size(), 2);
}

void TestUi::exceptionFromATimerReachesTheErrorBox()
{
    FailingWidget widget;
    // A 1 ms timer ticks only while events are processed, which QTRY_VERIFY does between its
    // retries.
    const int id = widget.startTimer(1);
    QTRY_VERIFY(!MessageBox::shown().isEmpty());
    // Killed before the text is read so that further ticks stop adding boxes. Only the first box's
    // text is compared, because more may have arrived before the kill.
    widget.killTimer(id);
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral("از زمان سنج"));
}

void TestUi::exceptionOnAWorkerThreadReachesTheErrorBoxOnTheWindowsThread()
{
    MessageBox::clearShown();
    QThread thread;
    FailingWorker worker;
    // Moved before the thread starts, so the posted event is delivered by the worker thread's own
    // loop and the throw happens there.
    worker.moveToThread(&thread);
    thread.start();
    // postEvent takes ownership of the event, which is why it is created with new and never
    // deleted here.
    QCoreApplication::postEvent(&worker, new QEvent(QEvent::User));
    // No box is opened on the worker thread: widgets belong to the window's thread.
    for (int i = 0; i < 500 && !worker.reached.load(); ++i) {
        // msleep blocks this thread without processing its events, so the failure cannot be shown
        // here yet. 500 tries of 10 ms bound the wait at about five seconds.
        QThread::msleep(10); // without running this thread's events
    }
    QVERIFY(worker.reached.load());
    // Another 200 ms with no events processed must still leave no box: the failure is expected to
    // wait for the window's thread to run its events.
    QThread::msleep(200);
    QVERIFY(MessageBox::shown().isEmpty());
    // QTRY_COMPARE processes this thread's events while it retries, and that is when exactly one
    // box is expected to appear.
    QTRY_COMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral("از رشته کاری"));
    // The thread is stopped and joined before the QThread object is destroyed, since destroying a
    // running QThread aborts the program.
    thread.quit();
    thread.wait();
}

void TestUi::disabledControlsGreyOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("button") << "button";
    QTest::newRow("check box") << "check";
    QTest::newRow("choice list") << "combo";
    QTest::newRow("label") << "label";
}

// Disabled controls are drawn in grey, enabled ones in navy: pixels of the control's own picture.
void TestUi::disabledControlsGreyOut()
{
    QFETCH(QString, kind);
    // Each kind is built with the same text, so the enabled and disabled copies differ only in
    // their enabled state.
    auto make = [&kind]() -> QWidget* {
        if (kind == "button")
            return new QPushButton(QStringLiteral("ارسال ارسال"));
        if (kind == "check")
            return new QCheckBox(QStringLiteral("ارسال ارسال"));
        if (kind == "combo") {
            auto* box = new QComboBox;
            box->addItem(QStringLiteral("ارسال ارسال"));
            return box;
        }
        return new QLabel(QStringLiteral("ارسال ارسال"));
    };
    // How many pixels of the control's picture are navy.
    auto navyPixels = [](QWidget* w) {
        // These widgets are never shown, so each is sized to its size hint first; grab paints the
        // widget at its current size.
        w->resize(w->sizeHint());
        const QImage image = w->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as navy when its blue exceeds both red and green by more than 60.
                // For example (20, 30, 128) counts, with margins of 108 and 98, while mid grey
                // (128, 128, 128) has margins of 0 and does not.
                count += c.blue() - c.red() > 60 && c.blue() - c.green() > 60 ? 1 : 0;
            }
        }
        return count;
    };
    // The widgets have no parent, so unique_ptr owns and deletes them.
    std::unique_ptr<QWidget> enabled(make());
    std::unique_ptr<QWidget> disabled(make());
    disabled->setEnabled(false);
    // The palette checks pin the colours to appStyle's constants; the pixel counts then confirm
    // that the painting really uses them.
    QCOMPARE(disabled->palette().color(QPalette::Disabled, disabled->foregroundRole()), appStyle::kDisabledTextColour);
    QCOMPARE(enabled->palette().color(QPalette::Active, enabled->foregroundRole()), appStyle::kTextColour);
    QVERIFY(navyPixels(enabled.get()) > 0);
    // Holds only if the disabled text colour fails the navy rule everywhere it is drawn.
    QCOMPARE(navyPixels(disabled.get()), 0);
}

void TestUi::persianTextBoxesAreRightToLeft_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("text");
    // The rows cover lines whose first strong character is Latin, a brace placeholder or a digit,
    // where detecting direction from the text would put the line left to right.
    QTest::newRow("editor, Persian first") << true << QStringLiteral("سلام {NTH2}");
    QTest::newRow("editor, placeholder first") << true << QStringLiteral("{NTH2} عزیز");
    QTest::newRow("editor, second line Latin first") << true << QStringLiteral("سلام\n{NTH2} عزیز");
    QTest::newRow("editor, digits first") << true << QStringLiteral("12 قسط");
    QTest::newRow("box, placeholder first") << false << QStringLiteral("{NTH2} عزیز");
    // Even text with no Persian in it is expected against the right edge.
    QTest::newRow("box, Latin only") << false << QStringLiteral("abc");
}

// Each line sits against the right edge and reads right to left: its first character is the
// rightmost one.
void TestUi::persianTextBoxesAreRightToLeft()
{
    QFETCH(bool, multiLine);
    QFETCH(QString, text);
    std::unique_ptr<QWidget> box;
    QWidget* surface = nullptr;
    if (multiLine) {
        auto* edit = new QPlainTextEdit;
        // The Persian setup is applied before any text is set, so the first text already takes its
        // direction.
        setPersianText(edit);
        edit->setPlainText(text);
        box.reset(edit);
        // A QPlainTextEdit paints its text on its viewport, so the viewport is grabbed; a
        // QLineEdit paints on itself.
        surface = edit->viewport();
    } else {
        auto* edit = new QLineEdit;
        setPersianText(edit);
        edit->setText(text);
        box.reset(edit);
        surface = edit;
    }
    // At 400 pixels wide, a short line pushed to the right leaves the whole left half blank.
    box->resize(400, 120);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // Ink only in the right half.
    const QImage image = surface->grab().toImage();
    int leftmost = image.width();
    // The 6-pixel margin skips the frame, whose dark border would otherwise count as ink at the
    // left edge.
    for (int y = 6; y < image.height() - 6; ++y) { // inside the box's frame
        for (int x = 6; x < image.width() - 6; ++x) {
            // Ink is any pixel with lightness under 128: black text is 0, a white background 255.
            if (image.pixelColor(x, y).lightness() < 128) {
                leftmost = std::min(leftmost, x);
            }
        }
    }
    // With an image 400 wide, the leftmost ink must lie past x = 200.
    QVERIFY2(leftmost > image.width() / 2, qPrintable(QStringLiteral("ink from x=%1").arg(leftmost)));
    if (multiLine) {
        auto* edit = static_cast<QPlainTextEdit*>(box.get());
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
            // Every block is checked, including a second line that starts with Latin text.
            QCOMPARE(block.textDirection(), Qt::RightToLeft);
        }
    }
}

void TestUi::boxesShowMarkupAsPlainText_data()
{
    // The numbers 0 to 3 select the four MessageBox calls in the switch below.
    QTest::addColumn<int>("kind");
    QTest::newRow("error box") << 0;
    QTest::newRow("question") << 1;
    QTest::newRow("confirmation") << 2;
    QTest::newRow("choice") << 3;
}

// A gateway's fault text with a heading and a link is shown as it came: the real box, opened and
// read while it waits for the operator.
void TestUi::boxesShowMarkupAsPlainText()
{
    QFETCH(int, kind);
    // Recording is switched off so that the real modal QMessageBox opens. It is restored before
    // the comparisons, because a failing QCOMPARE returns at once and would skip the restore.
    MessageBox::setRecording(false);
    // In Qt::AutoText this text would be taken as rich text and drawn as a heading and a link, so
    // plain display is visible in what the label holds.
    const QString fault = QStringLiteral("<h1>Server Error</h1><a href=\"http://x.invalid\">details</a>");
    QString shownText;
    int format = -1;
    // The MessageBox call blocks this thread in the box's modal loop, and the zero-delay timer
    // fires inside that loop, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // If no box is found, format stays -1 and shownText stays empty, so the comparisons below
        // report it.
        if (!box) {
            return;
        }
        // qt_msgbox_label is the object name QMessageBox gives to the label that holds its text.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        format = int(label->textFormat());
        shownText = label->text();
        box->reject();
        box->done(0);
    });
    switch (kind) {
    case 0:
        MessageBox::critical(nullptr, fault);
        break;
    case 1:
        MessageBox::question(nullptr, fault);
        break;
    case 2:
        MessageBox::confirm(nullptr, fault);
        break;
    default:
        MessageBox::choose(nullptr, fault, {QStringLiteral("الف"), QStringLiteral("ب")}, 0);
        break;
    }
    MessageBox::setRecording(true);
    QCOMPARE(format, int(Qt::PlainText));
    QCOMPARE(shownText, fault);
}

void TestUi::leadingPunctuationClosesTheSentence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // A leading run of marks moves to the end of its line. Lines are treated one by one, and text
    // whose mark is followed by Latin, a path, marks alone or a line already in order are left
    // unchanged.
    QTest::newRow("period") << ".نوع پیام نمی تواند خالی باشد"
                            << "نوع پیام نمی تواند خالی باشد.";
    QTest::newRow("colon") << ":دقت نمایید"
                           << "دقت نمایید:";
    // The run is reversed as it moves: "!!.." at the front becomes "..!!" at the end, in reading
    // order.
    QTest::newRow("a run, in reading order") << "!!..مقادیر جدیدی وارد نشده است"
                                             << "مقادیر جدیدی وارد نشده است..!!";
    QTest::newRow("Persian question mark") << "؟آیا ادامه می دهید"
                                           << "آیا ادامه می دهید؟";
    QTest::newRow("a blank after the mark") << ". ارسال انجام شد"
                                            << "ارسال انجام شد.";
    QTest::newRow("a number first") << ".5 پیام ارسال شد"
                                    << "5 پیام ارسال شد.";
    // The middle line starts with Latin, so it is kept as written, while the lines around it each
    // have their leading mark moved.
    QTest::newRow("each line, technical detail kept")
        << ".مبلغ انتقال باید عدد صحیح باشد\n'ab' is not a valid integer value\n:علت"
        << "مبلغ انتقال باید عدد صحیح باشد.\n'ab' is not a valid integer value\nعلت:";
    // The mark is moved on each line while the "\r\n" line ending stays in place.
    QTest::newRow("carriage-return lines") << ".اول\r\n.دوم"
                                           << "اول.\r\nدوم.";
    QTest::newRow("Latin after the mark stays") << ": connection refused"
                                                << ": connection refused";
    QTest::newRow("a path stays") << "./Gateways.ini"
                                  << "./Gateways.ini";
    QTest::newRow("already in order") << "پیام ارسال شد."
                                      << "پیام ارسال شد.";
    QTest::newRow("marks only") << "..."
                                << "...";
}

// The real box shows the sentence with its mark at the end; the recorded text stays as written.
void TestUi::leadingPunctuationClosesTheSentence()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // displayText is checked directly first, and then the same text is checked through a real
    // box's label.
    QCOMPARE(MessageBox::displayText(text), shown);

    MessageBox::setRecording(false);
    QString labelText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        labelText = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        // Only the "period" row saves a picture of the box, so one picture is kept for the whole
        // set of rows.
        if (QByteArray(QTest::currentDataTag()) == "period") {
            saveWindowPicture(box, QStringLiteral("message-box.png"));
        }
        box->done(0);
    });
    MessageBox::information(nullptr, text);
    MessageBox::setRecording(true);
    QCOMPARE(labelText, shown);
    // With recording back on, the recorded text is the input as written, with its leading mark
    // still first.
    MessageBox::information(nullptr, text);
    QCOMPARE(MessageBox::shown().last().text, text);
}

// Each control takes the name a person reads beside it, when it is first shown.
void TestUi::controlsAreNamedAsAPersonWouldName()
{
    QWidget window;
    // The window is laid out right to left, which puts the labels on the right of their controls.
    window.setLayoutDirection(Qt::RightToLeft);
    window.setWindowTitle(QStringLiteral("لیست پیامها"));
    auto* column = new QVBoxLayout(&window);

    auto* form = new QFormLayout;
    auto* user = new QLineEdit;
    // A form row's label names its field, with the trailing colon dropped.
    form->addRow(QStringLiteral("نام کاربری:"), user);
    column->addLayout(form);

    auto* grid = new QGridLayout;
    auto* amount = new QComboBox;
    amount->setEditable(true);
    // A grid label beside a control names it, with its "&" mnemonic and colon removed. The
    // editable combo box's own line edit takes the same name.
    grid->addWidget(new QLabel(QStringLiteral("&مبلغ:")), 0, 0);
    grid->addWidget(amount, 0, 1);
    column->addLayout(grid);

    // The buddy label is added after its edit, so the name comes from setBuddy and not from the
    // label's position.
    auto* buddyLabel = new QLabel(QStringLiteral("شماره ارسال:"));
    auto* sender = new QLineEdit;
    buddyLabel->setBuddy(sender);
    column->addWidget(sender);
    column->addWidget(buddyLabel);

    // The number and unit controls sit in a row widget after the radio button, and both are
    // expected to take the radio's text.
    auto* single = new QRadioButton(QStringLiteral("ارسال به یک شماره"));
    column->addWidget(single);
    auto* singleRow = new QWidget;
    auto* rowLayout = new QHBoxLayout(singleRow);
    auto* number = new QLineEdit;
    auto* unit = new QComboBox;
    rowLayout->addWidget(number);
    rowLayout->addWidget(unit);
    column->addWidget(singleRow);

    // With no label near it, the edit is named by its placeholder text.
    auto* placeholder = new QLineEdit;
    placeholder->setPlaceholderText(QStringLiteral("جستجو"));
    column->addWidget(placeholder);

    // A tool button with no text takes its tooltip as its name.
    auto* picture = new QToolButton;
    picture->setToolTip(QStringLiteral("خروجی اکسل"));
    column->addWidget(picture);
    // The name set explicitly wins over the button's text, which has a mnemonic and trailing
    // blanks.
    auto* named = new QPushButton(QStringLiteral("&ثبت   "));
    named->setAccessibleName(QStringLiteral("ثبت پیام"));
    column->addWidget(named);

    // The group box title, with its surrounding blanks trimmed, names the table inside it.
    auto* group = new QGroupBox(QStringLiteral(" لیست گزینه ها "));
    auto* list = new QTableView(group);
    (new QVBoxLayout(group))->addWidget(list);
    column->addWidget(group);
    // A table with nothing beside it takes the window's title.
    auto* bare = new QTableView;
    column->addWidget(bare);

    // Names are given when the window is first shown, so they are checked only after it is
    // exposed.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<QPair<QWidget*, QString>> expected{
        {user, "نام کاربری"},
        {amount, "مبلغ"},
        {amount->lineEdit(), "مبلغ"},
        {sender, "شماره ارسال"},
        {number, "ارسال به یک شماره"},
        {unit, "ارسال به یک شماره"},
        {placeholder, "جستجو"},
        {picture, "خروجی اکسل"},
        {named, "ثبت پیام"}, // a name given by the window stays
        {list, "لیست گزینه ها"},
        {bare, "لیست پیامها"},
    };
    for (const auto& [control, name] : expected) {
        QCOMPARE(control->accessibleName(), name);
        // The widget's property and its accessibility interface's Name are both compared, since
        // assistive tools read the latter.
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name), name);
    }
}

// The file dialog's detail view shows the size, type and date columns whole on a 1366x768 screen,
// the types in Persian, and the name accepted comes back.
void TestUi::fileDialogShowsDatesWhole()
{
    QTemporaryDir dir;
    // A file with Persian letters and digits in its name, plus a folder, gives the listing one
    // file row and one folder row whose types are read.
    const QString file = dir.filePath(QStringLiteral("لیست_مشتریان_1403.xlsx"));
    QFile(file).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("بایگانی"));
    QStringList cut;
    QMap<QString, QString> types;
    bool seen = false;
    // getSaveFileName blocks in the dialog's modal loop, and this timer fires inside it, as in the
    // message box tests.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        seen = true;
        dialog->setDirectory(dir.path());
        dialog->setViewMode(QFileDialog::Detail);
        // The tree is found only in a widget-based dialog. Without it, "no detail view" goes into
        // cut, and the empty-list comparison fails showing that text.
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!tree) {
            cut << QStringLiteral("no detail view");
            dialog->reject();
            return;
        }
        // A listing still empty after the wait leaves the types unread, which the checks below report.
        static_cast<void>(QTest::qWaitFor([tree] { return tree->model()->rowCount(tree->rootIndex()) > 1; }, 5000));
        QTest::qWait(100);
        for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row) {
            // Column 0 holds the entry's name and column 2 its type, as in Qt's file system model.
            types.insert(tree->model()->index(row, 0, tree->rootIndex()).data().toString(),
                         tree->model()->index(row, 2, tree->rootIndex()).data().toString());
        }
        QHeaderView* header = tree->header();
        // Column 0, the name, is skipped. Each other visible column must be as wide as both its
        // caption and its widest cell: a date needing 150 pixels in a 120-pixel section puts that
        // column's caption into cut.
        for (int column = 1; column < header->count(); ++column) {
            const int needed = std::max(captionWidth(header, column),
                                        static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column));
            if (!header->isSectionHidden(column) && header->sectionSize(column) < needed) {
                cut << tree->model()->headerData(column, Qt::Horizontal).toString();
            }
        }
        saveWindowPicture(dialog, QStringLiteral("file-dialog.png"));
        // Queued so that accept runs after this lambda returns, from the dialog's own loop, and
        // getSaveFileName then returns the accepted name.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    const QString chosen = FileDialog::getSaveFileName(
        nullptr, QStringLiteral("ذخیره"), dir.filePath(QStringLiteral("a.xlsx")), QStringLiteral("*.xlsx"));
    QVERIFY(seen);
    QCOMPARE(cut, QStringList());
    QCOMPARE(types.value(QStringLiteral("بایگانی")), QStringLiteral("پوشه")); // never "Folder"
    QCOMPARE(types.value(QStringLiteral("لیست_مشتریان_1403.xlsx")), QStringLiteral("فایل xlsx"));
    QCOMPARE(chosen, dir.filePath(QStringLiteral("a.xlsx"))); // the suggested name, accepted
}

void TestUi::balloonSitsOnItsAnchor_data()
{
    // Anchor positions in an 800-wide window: one in the middle and one near each edge.
    QTest::addColumn<int>("anchorX");
    QTest::addColumn<QString>("where"); // centre, left edge, right edge
    QTest::newRow("middle") << 400 << "centre";
    QTest::newRow("near the left edge") << 10 << "left edge";
    QTest::newRow("near the right edge") << 790 << "right edge";
}

void TestUi::balloonSitsOnItsAnchor()
{
    QFETCH(int, anchorX);
    QFETCH(QString, where);
    QWidget window;
    window.resize(800, 600);
    BalloonHint balloon(&window);
    // The text carries a "\r" line break; the anchor at y = 580 is near the bottom of the 600-high
    // window.
    balloon.showAt(QStringLiteral("اعتبار شما رو به اتمام است\rلطفا حساب خود را شارژ کنید"), QPoint(anchorX, 580));
    QVERIFY(balloon.width() < 390); // narrower than half the window: the cases differ
    // The whole balloon is expected above the anchor point.
    QVERIFY(balloon.geometry().bottom() < 580);
    if (where == QLatin1String("centre")) {
        // Centred to within one pixel: with the anchor at 400, the centre may be at 399, 400 or
        // 401.
        QVERIFY(qAbs(balloon.geometry().center().x() - anchorX) <= 1);
    } else if (where == QLatin1String("left edge")) {
        // Centring on x = 10 would push the left edge below zero, so the balloon is expected flush
        // with the window's left edge.
        QCOMPARE(balloon.x(), 0);
    } else {
        // QRect::right() is x + width - 1, so a balloon flush with the 800-wide window's right
        // edge has right() at 799.
        QCOMPARE(balloon.geometry().right(), window.width() - 1);
    }
}

void TestUi::typedDigitsFoldToLatin_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted"); // at the caret, after typing
    QTest::addColumn<QString>("shown");
    QTest::newRow("Persian digits") << QString::fromUtf8("۰۹۱۲") << ""
                                    << "0912";
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٤٠٣/٠١/٠٥") << ""
                                         << "1403/01/05";
    QTest::newRow("a pasted number") << "09" << QString::fromUtf8("۱۲۳۴۵۶۷۸۹") << "09123456789";
    // Only digits are folded; Latin and Persian letters are kept as typed.
    QTest::newRow("letters stay letters") << QString::fromUtf8("۱a۲ب") << "" << QString::fromUtf8("1a2ب");
}

void TestUi::typedDigitsFoldToLatin()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QLineEdit box;
    // The folding is installed before anything is typed, so every keystroke passes through it.
    foldDigitsWhileTyping(&box);
    typeText(&box, typed);
    if (!pasted.isEmpty()) {
        // Pasting takes a path other than key events, and the pasted digits go in at the caret
        // after "09".
        QApplication::clipboard()->setText(pasted);
        box.paste();
    }
    QCOMPARE(box.text(), shown);
    QCOMPARE(box.cursorPosition(), int(shown.size())); // the caret stays where the typing goes on
}

void TestUi::stockButtonsArePersian()
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Yes | QDialogButtonBox::No
                         | QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Ok)->text().remove(u'&'), QStringLiteral("تأیید"));
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("بله"));
    QCOMPARE(box.button(QDialogButtonBox::No)->text().remove(u'&'), QStringLiteral("نه"));
}

void TestUi::exportStartsInDocumentsOrHome_data()
{
    QTest::addColumn<bool>("documentsExists");
    QTest::newRow("Documents") << true;
    QTest::newRow("no Documents: home, not the working folder") << false;
}

void TestUi::exportStartsInDocumentsOrHome()
{
    QFETCH(bool, documentsExists);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so looking up home and Documents
    // during the call resolves inside it.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    if (documentsExists) {
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    }
    const QString suggested = defaultExportPath(QStringLiteral("venor_sms_list"));
    // Restored right after the call and before the comparison, so a failing QCOMPARE cannot leave
    // them changed.
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    const QString folder = documentsExists ? home.filePath(QStringLiteral("Documents")) : home.path();
    // Only the folder is compared; the file name built from the stem is not checked.
    QCOMPARE(QFileInfo(suggested).absolutePath(), folder);
}

void TestUi::openingWithoutASpreadsheetProgramSaysSo_data()
{
    QTest::addColumn<QString>("defaultProgram");
    QTest::addColumn<bool>("opened");
    // The stub xdg-mime prints nothing for the first row and a desktop file name for the second.
    QTest::newRow("no program takes .xlsx") << "" << false;
    QTest::newRow("a spreadsheet program") << "calc.desktop" << true;
}

// The desktop's own tools, replaced by scripts: xdg-mime names the program, xdg-open records the
// file it was asked to open.
void TestUi::openingWithoutASpreadsheetProgramSaysSo()
{
    QFETCH(QString, defaultProgram);
    QFETCH(bool, opened);
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("opened.txt"));
    // Writes a shell script into the stub folder and makes it executable by its owner.
    auto script = [&bin](const QString& name, const QString& body) {
        QFile f(bin.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    script(QStringLiteral("xdg-mime"),
           defaultProgram.isEmpty() ? QStringLiteral("exit 0") : QStringLiteral("echo ") + defaultProgram);
    // The stub xdg-open writes its first argument to the log, so the log exists only if it was
    // run.
    script(QStringLiteral("xdg-open"), QStringLiteral("echo \"$1\" > '") + log + QStringLiteral("'"));
    const QByteArray oldPath = qgetenv("PATH");
    // The stub folder goes first on PATH, so these scripts are found before the system's own
    // tools.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
    const QString file = bin.filePath(QStringLiteral("list.xlsx"));
    // list.xlsx is never created; only the choice of whether to open it is under test.
    const bool result = DesktopExport(nullptr).openFile(file);
    qputenv("PATH", oldPath);
    QCOMPARE(result, opened);
    if (opened) {
        // Retried because xdg-open may run after openFile has already returned.
        QTRY_VERIFY(QFile::exists(log));
    } else {
        // 200 ms gives a launched xdg-open time to write its log, so a missing log means it was
        // never run.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(log));
    }
}

void TestUi::guardedShowsTheFailureInItsBox()
{
    QWidget window;
    // A body that does not throw yields true and shows no box.
    QVERIFY(ui::guarded(&window, [] {}));
    QVERIFY(MessageBox::shown().isEmpty());

    // The window is put right before the box shows; the box has the lead, then the failure's text.
    QStringList steps;
    const bool ran = ui::guarded(
        &window,
        [&] {
            steps << QStringLiteral("action");
            throw Error(QStringLiteral("خطای پایگاه داده"));
        },
        ui::OnFailure().lead(QStringLiteral(".ثبت نشد\n")).first([&] {
            steps << QStringLiteral("first:%1").arg(MessageBox::shown().size());
        }));
    QVERIFY(!ran);
    // The action runs first, then the first callback, and only after that is the box recorded.
    QCOMPARE(steps, (QStringList{QStringLiteral("action"), QStringLiteral("first:0")}));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().at(0).kind, MessageBox::Kind::Error);
    QCOMPARE(MessageBox::shown().at(0).text, QStringLiteral(".ثبت نشد\nخطای پایگاه داده"));

    MessageBox::clearShown();
    QVERIFY(!ui::guarded(
        &window,
        [] { throw Error(QStringLiteral("نامعتبر")); },
        ui::OnFailure().shownAs(MessageBox::Kind::Information)));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().at(0).kind, MessageBox::Kind::Information);
    QCOMPARE(MessageBox::shown().at(0).text, QStringLiteral("نامعتبر"));

    // Anything but venor::Error is no refusal of the work: it goes on to the application's guard.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ui::guarded(&window, [] { throw std::runtime_error("bug"); }));
}

void TestUi::controlsCarryTheirNameAndTyping()
{
    QDialog window;
    // The first argument becomes the object name, which findChild then finds.
    QPushButton* plain = ui::button("BtnPlain", QStringLiteral("ثبت"), &window);
    QPushButton* movesOn = ui::button("BtnMovesOn", QStringLiteral("حذف"), &window, ui::EnterKey::NeverPresses);
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("BtnPlain")), plain);
    QCOMPARE(plain->text(), QStringLiteral("ثبت"));
    QVERIFY(plain->autoDefault()); // a dialog's own default
    QVERIFY(!movesOn->autoDefault());

    // Typed::Digits folds Persian digits as they are typed: "۱۴۰۲" becomes "1402".
    QLineEdit* digits = ui::edit("EditDigits", &window, ui::Typed::Digits);
    typeText(digits, QString::fromUtf8("۱۴۰۲"));
    QCOMPARE(digits->text(), QStringLiteral("1402"));
    QLineEdit* persian = ui::edit("EditPersian", &window, ui::Typed::PersianText);
    QCOMPARE(persian->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(ui::memo("MemoText", &window, ui::Typed::PersianText)->layoutDirection(), Qt::RightToLeft);

    QCOMPARE(ui::label("LabelName", QStringLiteral("نام:"), &window)->objectName(), QStringLiteral("LabelName"));
    // A null name leaves the label's object name empty.
    QVERIFY(ui::label(nullptr, QStringLiteral("از"), &window)->objectName().isEmpty());
}

// navigatorReadsOnThroughAStreamedList is declared as a slot in the class, so moc lists it and
// QTest runs it even though its definition comes after this line.
VENOR_GUI_TEST_MAIN(TestUi)

void TestUi::navigatorReadsOnThroughAStreamedList()
{
    // A streamed list holds its first screen only: Next on its last row, or a row further on,
    // reads on instead of staying put.
    TempDatabase t;
    // Streamed is set before open, so opening loads only the first Dataset::kFirstRows rows.
    Dataset list(QStringLiteral("list"), {}, {});
    list.setStreamed(true);
    // The recursive query yields 1000 rows holding 0 to 999, so each row's number equals its
    // value.
    list.open(t.db(),
              QStringLiteral(
                  "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 999) SELECT i FROM k"));
    QTableView grid;
    grid.setModel(&list);
    GridNavigator navigator(&grid, &list, {});
    // Before any navigation, only the first screen of rows has been read.
    QCOMPARE(list.rowCount(), Dataset::kFirstRows);
    navigator.moveTo(Dataset::kFirstRows - 1);
    // On the last row that has been read, Next is expected to read further and move one row on.
    navigator.findChild<QToolButton*>(QStringLiteral("nbNext"))->click();
    QCOMPARE(grid.currentIndex().row(), Dataset::kFirstRows);
    navigator.moveTo(700);
    QCOMPARE(grid.currentIndex().row(), 700);
    // Row 700 holds the value 700, which shows the rows were read on in order and none skipped.
    QCOMPARE(grid.currentIndex().data().toInt(), 700);
    navigator.moveTo(5000); // past the end: the last row
    QCOMPARE(grid.currentIndex().row(), 999);
}

#include "TestUi.moc"
