/*
 * Shows the program's message boxes right to left, with the application name as title. While
 * recording is on, each box's kind and text are appended to a list instead, and a preset or
 * default answer is returned. information, warning, critical and question all go through show;
 * confirm and choose build their own boxes but record the same way. displayText moves closing
 * punctuation typed at the start of a right-to-left line to its end. Each preset answer serves one
 * recorded box and is then cleared.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <optional>

namespace venor
{

    namespace
    {
        bool g_recording = false;
        std::optional<MessageBox::Button> g_nextAnswer;
        // Every box recorded, in order, kept until clearShown; setRecording does not clear it.
        QList<MessageBox::Shown> g_shown;
        std::optional<int> g_nextChoice;

        // Sets up a box of the program: right to left, the program's title, the text as plain text (server
        // and database texts are never markup) in reading order.
        void prepare(QMessageBox& box, const QString& text)
        {
            box.setLayoutDirection(Qt::RightToLeft);
            box.setWindowTitle(QApplication::applicationName());
            box.setTextFormat(Qt::PlainText);
            box.setText(MessageBox::displayText(text));
        }

        bool isClosingPunctuation(QChar c)
        {
            static const QString marks = QStringLiteral(".:!?\u061F\u060C\u061B\u2026");
            return marks.contains(c);
        }

        // The first character with a strong direction decides how the rest of the line reads.
        bool goesOnRightToLeft(QStringView rest)
        {
            for (QChar c : rest) {
                switch (c.direction()) {
                case QChar::DirR:
                case QChar::DirAL:
                    return true;
                case QChar::DirL:
                    return false;
                default:
                    break;
                }
            }
            // A line with no strong character counts as left to right, so it stays as it is.
            return false;
        }

        QString readingOrder(const QString& line)
        {
            QStringView body(line);
            QString lineEnd;
            // A trailing carriage return from CRLF text is held aside so it stays the line's last
            // character after the reorder.
            if (body.endsWith(u'\r')) {
                body.chop(1);
                lineEnd = QStringLiteral("\r");
            }
            qsizetype run = 0;
            while (run < body.size() && isClosingPunctuation(body.at(run))) {
                ++run;
            }
            // Only a line that starts with closing marks and then reads right to left is changed;
            // e.g. ".: خطا" has a run of 2 and becomes "خطا:.", the marks reversed.
            if (run == 0 || !goesOnRightToLeft(body.mid(run))) {
                return line;
            }
            QString marks = body.left(run).toString();
            std::reverse(marks.begin(), marks.end());
            // trimmed drops the spaces between the marks and the text, and any at the line's end.
            return body.mid(run).trimmed().toString() + marks + lineEnd;
        }

    } // namespace

    QString MessageBox::displayText(const QString& text)
    {
        QStringList lines = text.split(u'\n');
        for (QString& line : lines) {
            line = readingOrder(line);
        }
        return lines.join(u'\n');
    }

    void MessageBox::information(QWidget* parent, const QString& text)
    {
        show(parent, Kind::Information, text);
    }

    void MessageBox::warning(QWidget* parent, const QString& text)
    {
        show(parent, Kind::Warning, text);
    }

    void MessageBox::critical(QWidget* parent, const QString& text)
    {
        show(parent, Kind::Error, text);
    }

    bool MessageBox::question(QWidget* parent, const QString& text)
    {
        return show(parent, Kind::Question, text) == Button::Yes;
    }

    bool MessageBox::confirm(QWidget* parent, const QString& text)
    {
        // While recording, confirm is recorded and answered like question: No unless a Yes was
        // preset.
        if (g_recording) {
            return show(parent, Kind::Question, text) == Button::Yes;
        }
        QMessageBox box(parent);
        prepare(box, text);
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    int MessageBox::choose(QWidget* parent, const QString& text, const QStringList& buttons, int escapeIndex)
    {
        if (g_recording) {
            g_shown.append({Kind::Question, text});
            // Without a preset choice, the recorded answer is escapeIndex, the same value a real
            // box returns when no added button was clicked.
            const int answer = g_nextChoice.value_or(escapeIndex);
            g_nextChoice.reset();
            return answer;
        }
        QMessageBox box(parent);
        prepare(box, text);
        box.setIcon(QMessageBox::Question);
        QList<QAbstractButton*> added;
        for (const QString& caption : buttons) {
            added << box.addButton(caption, QMessageBox::ActionRole);
        }
        // An escapeIndex outside the buttons leaves Escape and the default button unset.
        if (escapeIndex >= 0 && escapeIndex < added.size()) {
            box.setEscapeButton(added.at(escapeIndex));
            box.setDefaultButton(qobject_cast<QPushButton*>(added.at(escapeIndex)));
        }
        box.exec();
        // indexOf gives -1 when clickedButton is not one of the added buttons, and then
        // escapeIndex is returned.
        const qsizetype index = added.indexOf(box.clickedButton());
        return index < 0 ? escapeIndex : int(index);
    }

    void MessageBox::setNextChoice(int index)
    {
        g_nextChoice = index;
    }

    MessageBox::Button MessageBox::show(QWidget* parent, Kind kind, const QString& text)
    {
        if (g_recording) {
            g_shown.append({kind, text});
            // Unless an answer is preset, a recorded question answers No and any other box answers
            // Ok; e.g. setNextAnswer(Yes) followed by two questions answers Yes, then No.
            const Button fallback = kind == Kind::Question ? Button::No : Button::Ok;
            const Button answer = g_nextAnswer.value_or(fallback);
            g_nextAnswer.reset();
            return answer;
        }

        QMessageBox box(parent);
        prepare(box, text);
        switch (kind) {
        case Kind::Information:
            box.setIcon(QMessageBox::Information);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Kind::Warning:
            box.setIcon(QMessageBox::Warning);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Kind::Error:
            box.setIcon(QMessageBox::Critical);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Kind::Question:
            box.setIcon(QMessageBox::Warning);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            break;
        }
        const int result = box.exec();
        if (kind == Kind::Question) {
            return result == QMessageBox::Yes ? Button::Yes : Button::No;
        }
        return Button::Ok;
    }

    void MessageBox::setRecording(bool recording)
    {
        // Turning recording on or off drops any pending preset answers but keeps the shown list.
        g_recording = recording;
        g_nextAnswer.reset();
        g_nextChoice.reset();
    }

    void MessageBox::setNextAnswer(Button answer)
    {
        g_nextAnswer = answer;
    }

    QList<MessageBox::Shown> MessageBox::shown()
    {
        return g_shown;
    }

    void MessageBox::clearShown()
    {
        g_shown.clear();
    }

} // namespace venor
