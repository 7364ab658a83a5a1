#include "SelectionListOpener.h"

#include "DataModule.h"
#include "ListCounter.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "MessageEditorPane.h"
#include "RecipientListPane.h"
#include "RuntimeSettings.h"

#include <QApplication>
#include <QLabel>
#include <utility>

namespace venor
{

    SelectionListOpener::SelectionListOpener(MainWindow& window, RuntimeSettings& settings)
        : QObject(&window)
        , m_window(window)
        , m_settings(settings)
        , m_counter(new ListCounter(this))
    {
        connect(m_counter, &ListCounter::counted, this, &SelectionListOpener::showStatistic);
        connect(m_counter, &ListCounter::failed, this, &SelectionListOpener::countFailed);
        connect(
            m_window.listPane(), &RecipientListPane::countingStopRequested, this, &SelectionListOpener::stopCounting);
    }

    void SelectionListOpener::open(DataModule& data, ListKind kind, const RecipientQuery& query)
    {
        // A count still running belongs to the list this opening replaces.
        m_counter->cancel();
        setBusy(false);
        Dataset* list = RecipientLists(data).dataset(kind);
        connect(list, &Dataset::fetchFailed, this, &SelectionListOpener::listFetchFailed, Qt::UniqueConnection);
        // The database counts the list on its own connection while the grid reads the first rows, so
        // a list that takes one long pass is counted in about the time of that pass.
        m_counted = list;
        m_countedAtOpening = m_counter->start(data.database(), query.sql(), query.binds());
        try {
            RecipientLists(data).open(kind, query);
        } catch (...) {
            m_counter->cancel();
            m_countedAtOpening = false;
            throw;
        }
    }

    void SelectionListOpener::statistics(DataModule& data, ListKind kind)
    {
        Dataset* list = RecipientLists(data).dataset(kind);
        if (std::exchange(m_countedAtOpening, false) && m_counter->isRunning() && m_counted == list && list->isOpen()) {
            if (!m_counter->wait(500)) {
                setBusy(true);
            }
            return;
        }
        m_counter->cancel();
        m_counted = list;
        if (!list->isOpen()) {
            showStatistic({0, 0, 0});
            return;
        }
        m_counter->start(*list);
        if (!m_counter->wait(500)) {
            setBusy(true);
        }
    }

    void SelectionListOpener::clearStatistic()
    {
        m_counter->cancel();
        m_counted = nullptr;
        showStatistic({0, 0, 0});
    }

    void SelectionListOpener::showStatistic(const ListStatistic& sts)
    {
        setBusy(false);
        m_settings.list_statistic = sts;
        m_window.listPane()->countLabel()->setText(QString::number(sts[0]));
        m_window.editorPane()->invalidMobileLabel()->setText(QStringLiteral("موبایل نامعتبر: ")
                                                             + QString::number(sts[1]));
        m_window.editorPane()->blackListLabel()->setText(QStringLiteral("لیست سیاه: ") + QString::number(sts[2]));
        // A counted list shows from its first row, whatever row the count walked to.
        m_window.listPane()->moveToFirstRow(m_counted);
    }

    void SelectionListOpener::countFailed(const QString& text)
    {
        // The database could not read the whole list: none of it is shown as if it were all.
        setBusy(false);
        if (m_counted) {
            m_counted->close();
        }
        MessageBox::critical(&m_window, text);
    }

    void SelectionListOpener::listFetchFailed(const QString& text)
    {
        m_counter->cancel();
        setBusy(false);
        MessageBox::critical(&m_window, text);
    }

    void SelectionListOpener::stopCounting()
    {
        if (!m_counter->isRunning()) {
            return;
        }
        m_counter->cancel();
        if (m_counted) {
            m_counted->close();
        }
        showStatistic({0, 0, 0});
    }

    void SelectionListOpener::setBusy(bool busy)
    {
        if (busy == m_busy) {
            return;
        }
        m_busy = busy;
        m_window.listPane()->setCounting(busy);
        if (busy) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    }

} // namespace venor
