#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace venor
{

    class Database;
    class MainWindow;

    // What the operator does with the ready-to-send list under the panels: its export, the black-list
    // buttons for the current row's number and the current row's message text.
    class ListRowActions : public QObject
    {
        Q_OBJECT

    public:
        explicit ListRowActions(MainWindow& window);

        void BitBtn12Click(); // export of the list
        void BitBtn9Click(); // "افزودن به لیست سیاه": the current row's number
        void BitBtn13Click(); // "خروج از لیست سیاه"
        void DBGrid1DblClick(); // the current row's ParamText

    private:
        // The current row's value of a column in the list the grid shows; false when there is no row.
        bool currentRowValue(const QString& column, QString& value) const;
        void changeBlackList(const std::function<QString(const QString& name, const QString& mob)>& question,
                             const std::function<void(Database&, const QString& mob, const QString& name)>& change,
                             const std::function<void()>& afterwards);

        MainWindow& m_window;
    };

} // namespace venor
