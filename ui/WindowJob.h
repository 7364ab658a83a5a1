#pragma once

#include "Database.h"

#include <QDialog>
#include <QStringList>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace venor
{

    // The modal box a window shows while its gateway call runs on a worker thread: what is under way,
    // how far it got, and "توقف", which asks the work to end at its next safe point (a send: after the
    // batch on its way; a gateway request is never cut). Esc asks the same; the box closes only when
    // the work has ended.
    class JobProgressBox : public QDialog
    {
        Q_OBJECT

    public:
        static const QString kStopCaption;

        explicit JobProgressBox(QWidget* parent);

        // Ready for a new job: caption as the step, an empty bar, the stop button shown when the job
        // can stop partway.
        void reset(const QString& caption, bool stoppable);
        void showStep(const QString& text);
        // total 0: a bar that only says the work goes on.
        void showRows(int done, int total);
        bool stopRequested() const
        {
            return m_stop;
        }
        // The line added under the step once stop was asked (default: "پس از این مرحله متوقف می شود...").
        void setStopNote(const QString& note)
        {
            m_stopNote = note;
        }

        QLabel* stepLabel() const
        {
            return m_label;
        }
        QProgressBar* bar() const
        {
            return m_bar;
        }
        QPushButton* stopButton() const
        {
            return m_stopButton;
        }

    Q_SIGNALS:
        void stopAsked();

    protected:
        void reject() override;

    private:
        void askStop();

        QLabel* m_label;
        QProgressBar* m_bar;
        QPushButton* m_stopButton;
        bool m_stop = false;
        QString m_stopNote;
    };

    // What a job on the worker thread has of its window. Every call may be made from the worker.
    class JobControl
    {
    public:
        // The worker's own connection: a copy of the window's, opened on first use and closed when the
        // job ends. Throws venor::Error when the job has no database or the copy cannot be opened.
        Database& database();
        // True once the operator pressed "توقف" (or Esc).
        bool stopRequested() const
        {
            return m_stop.load();
        }

        // Shown in the progress box; the worker does not wait for it.
        void showStep(const QString& text);
        void showRows(int done, int total);
        // Runs fn on the window's thread after what was queued before it; the worker does not wait.
        void onWindow(std::function<void()> fn);
        // Asked in the window's message box; the worker waits for the answer. As MessageBox::choose.
        int choose(const QString& text, const QStringList& buttons, int escapeIndex);
        // A notice in the window's information box; the worker waits until it is closed.
        void inform(const QString& text);

    private:
        friend class WindowJob;
        JobControl(JobProgressBox* box, const Database* source);
        void closeDatabase();

        JobProgressBox* m_box;
        QString m_sourceConnection;
        SqlDialect m_dialect;
        bool m_hasSource = false;
        Database m_db;
        QString m_connection;
        std::atomic<bool> m_stop{false};
    };

    // A gateway call made from a window: it runs on a worker thread (with its own database connection
    // when the job asks for one) behind the window's modal progress box, and run() returns when it
    // has ended. Meanwhile the window keeps painting and its timers keep firing, but it takes no input,
    // so nothing the operator clicks runs after the job. What the job threw is thrown again by run(),
    // on the window's thread, as a venor::Error, for the window's default error box; no exception
    // ends the program. The job makes its own gateway clients: a client belongs to its thread.
    class WindowJob
    {
    public:
        struct Options
        {
            QString caption; // "در حال ارسال…"
            bool stoppable = false; // the job reads stopRequested() between its steps
            const Database* source = nullptr; // the window's connection, copied for the job
        };

        using Job = std::function<void(JobControl&)>;

        // With the window's own box (kept, so its last state can be read afterwards).
        static void run(JobProgressBox* box, const Options& options, const Job& job);
        // With a box made for this job over window.
        static void run(QWidget* window, const Options& options, const Job& job);
    };

} // namespace venor
