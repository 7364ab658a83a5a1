#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace venor
{

    // Every message box and question of the program goes through here; texts are shown as plain
    // text, whatever a server or the database put in them. Every box goes through here, so that tests can answer
    // them without a display: in recording mode nothing is shown, each box is kept in shown() and
    // answered by the next queued answer (or by its default: OK, or No for a question).
    class MessageBox
    {
    public:
        enum class Kind
        {
            Information,
            Warning,
            Error,
            Question
        };
        enum class Button
        {
            Ok,
            Yes,
            No
        };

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
        // The same question with the information icon (a confirmation); recorded as a Question.
        static bool confirm(QWidget* parent, const QString& text);
        // A question with its own buttons, right to left in the given order; returns the index of the
        // button pressed, escapeIndex when the box is closed. Recorded as a Question and answered by
        // setNextChoice (escapeIndex when none is queued).
        static int choose(QWidget* parent, const QString& text, const QStringList& buttons, int escapeIndex);

        // The text as a right-to-left box shows it. Many of the program's sentences were written for
        // a left-to-right box and start with their closing punctuation (".نوع پیام نمی تواند خالی
        // باشد", "!!..مقادیر جدیدی وارد نشده است"); each line that starts with such a run and goes on in
        // Persian gets the run at its end, in reading order, so it lands after the sentence. The texts
        // themselves stay as they are (the command line and the recorded boxes keep them).
        static QString displayText(const QString& text);

        // Tests.
        static void setRecording(bool recording);
        static void setNextAnswer(Button answer);
        static void setNextChoice(int index);
        static QList<Shown> shown();
        static void clearShown();

    private:
        static Button show(QWidget* parent, Kind kind, const QString& text);
    };

} // namespace venor
