#include "GuiTestMain.h"
#include "Error.h"
#include "MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <memory>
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
    void disabledControlsGreyOut_data();
    void disabledControlsGreyOut();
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
    auto make = [&kind]() -> QWidget* {
        if (kind == "button") return new QPushButton(QStringLiteral("ارسال ارسال"));
        if (kind == "check") return new QCheckBox(QStringLiteral("ارسال ارسال"));
        if (kind == "combo") {
            auto* box = new QComboBox;
            box->addItem(QStringLiteral("ارسال ارسال"));
            return box;
        }
        return new QLabel(QStringLiteral("ارسال ارسال"));
    };
    // How many pixels of the control's picture are navy.
    auto navyPixels = [](QWidget* w) {
        w->resize(w->sizeHint());
        const QImage image = w->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.blue() - c.red() > 60 && c.blue() - c.green() > 60 ? 1 : 0;
            }
        }
        return count;
    };
    std::unique_ptr<QWidget> enabled(make());
    std::unique_ptr<QWidget> disabled(make());
    disabled->setEnabled(false);
    QCOMPARE(disabled->palette().color(QPalette::Disabled, disabled->foregroundRole()), appStyle::kDisabledTextColour);
    QCOMPARE(enabled->palette().color(QPalette::Active, enabled->foregroundRole()), appStyle::kTextColour);
    QVERIFY(navyPixels(enabled.get()) > 0);
    QCOMPARE(navyPixels(disabled.get()), 0);
}

VENOR_GUI_TEST_MAIN(TestUi)

#include "TestUi.moc"
