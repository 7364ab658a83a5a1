#pragma once

#include "RecipientLists.h"

#include <QObject>
#include <QPointer>

namespace venor
{

    class DataModule;
    class ListCounter;
    class MainWindow;
    struct RuntimeSettings;

    // Opens a selection's statement into its list dataset and writes the list's counters under the
    // list and in the editor pane. The database counts the list while the window stays responsive;
    // when that takes more than half a second the grid shows a busy bar with a stop button and the
    // counters follow when the count is known. A list that cannot be read to its end closes with the
    // database's message in the error box.
    class SelectionListOpener : public QObject
    {
        Q_OBJECT

    public:
        SelectionListOpener(MainWindow& window, RuntimeSettings& settings);

        // Opens the list; throws venor::Error (the list closed) when the database refuses the statement.
        void open(DataModule& data, ListKind kind, const RecipientQuery& query);
        // The statistics step after the kind's list was opened (or left closed).
        void statistics(DataModule& data, ListKind kind);
        // The counters back to zero (the list was closed); a count still running is dropped.
        void clearStatistic();
        // Stops counting a list that takes long: the list closes and the counters show zeros.
        void stopCounting();
        // The running count of the list just opened, if any.
        ListCounter* counter() const
        {
            return m_counter;
        }

    private:
        void showStatistic(const ListStatistic& sts);
        void countFailed(const QString& text);
        void listFetchFailed(const QString& text);
        void setBusy(bool busy);

        MainWindow& m_window;
        RuntimeSettings& m_settings;
        ListCounter* m_counter;
        QPointer<Dataset> m_counted; // the list being counted
        bool m_countedAtOpening = false; // its count started with its opening
        bool m_busy = false;
    };

} // namespace venor
