#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <optional>

namespace venor {

namespace {
bool g_recording = false;
std::optional<MessageBox::Button> g_nextAnswer;
QList<MessageBox::Shown> g_shown;
} // namespace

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

MessageBox::Button MessageBox::show(QWidget* parent, Kind kind, const QString& text)
{
    if (g_recording) {
        g_shown.append({kind, text});
        const Button fallback = kind == Kind::Question ? Button::No : Button::Ok;
        const Button answer = g_nextAnswer.value_or(fallback);
        g_nextAnswer.reset();
        return answer;
    }

    QMessageBox box(parent);
    box.setLayoutDirection(Qt::RightToLeft);
    box.setWindowTitle(QApplication::applicationName());
    box.setText(text);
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
    g_recording = recording;
    g_nextAnswer.reset();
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
