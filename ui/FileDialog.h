#pragma once

#include <QString>

class QWidget;

namespace venor
{

    // The program's file dialogs, answerable by tests: a name set with setNextFileName is returned
    // once, without showing anything (an empty name answers "cancelled").
    class FileDialog
    {
    public:
        static QString
        getSaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);
        static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& filter);

        static void setNextFileName(const QString& fileName);

    private:
        static bool takeNext(QString* fileName);
    };

} // namespace venor
