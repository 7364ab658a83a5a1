#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace venor {

// Every message box and question of the program goes through here, so that tests can answer
// them without a display: in recording mode nothing is shown, each box is kept in shown() and
// answered by the next queued answer (or by its default: OK, or No for a question).
class MessageBox
{
public:
    enum class Kind { Information, Warning, Error, Question };
    enum class Button { Ok, Yes, No };

    struct Shown
    {
        Kind kind;
        QString text;
    };

    static void information(QWidget* parent, const QString& text);
    static void warning(QWidget* parent, const QString& text);
    // The default error box, with the failure's own text.
    static void critical(QWidget* parent, const QString& text);
    // A warning box with Yes and No; true for Yes.
    static bool question(QWidget* parent, const QString& text);

    // Tests.
    static void setRecording(bool recording);
    static void setNextAnswer(Button answer);
    static QList<Shown> shown();
    static void clearShown();

private:
    static Button show(QWidget* parent, Kind kind, const QString& text);
};

} // namespace venor
