/*
 * Runs a window's job on a worker thread behind a modal progress box and throws its failure again
 * on the window's thread. run() builds a JobControl from the window's database, resets the box,
 * starts the worker and spins a local event loop until the thread finishes. The box's stop button
 * and Esc reach the job only through stopAsked, which sets the control's atomic flag. The worker
 * touches the box only through JobControl, which posts display updates without waiting and blocks
 * on questions and notices. The worker's database copy is opened on first use and closed by the
 * worker before its thread ends.
 */
#include "WindowJob.h"

#include "ConnectionRemoval.h"
#include "Error.h"
#include "MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThread>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace venor
{

    const QString JobProgressBox::kStopCaption = QStringLiteral("توقف");

    JobProgressBox::JobProgressBox(QWidget* parent)
        : QDialog(parent)
        , m_label(new QLabel(this))
        , m_bar(new QProgressBar(this))
        , m_stopButton(new QPushButton(kStopCaption, this))
        , m_stopNote(QStringLiteral("پس از این مرحله متوقف می شود..."))
    {
        setObjectName(QStringLiteral("FJobProgress"));
        setLayoutDirection(Qt::RightToLeft);
        // Window-modal: the parent window takes no input while the box is up but keeps painting.
        setWindowModality(Qt::WindowModal);
        // No close button, so the only ways out are stop and Esc, both of which end in askStop.
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        m_label->setObjectName(QStringLiteral("lbl_step"));
        m_label->setWordWrap(true);
        m_bar->setObjectName(QStringLiteral("pb_job"));
        m_stopButton->setObjectName(QStringLiteral("BtnStop"));
        m_stopButton->setAutoDefault(false);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(m_stopButton);
        layout->addLayout(row);
        setMinimumWidth(380);
        connect(m_stopButton, &QPushButton::clicked, this, &JobProgressBox::askStop);
    }

    void JobProgressBox::reset(const QString& caption, bool stoppable)
    {
        m_stop = false;
        setWindowTitle(caption);
        m_label->setText(caption);
        // A 0..0 range is the busy bar that only says work goes on.
        m_bar->setRange(0, 0);
        m_stopButton->setVisible(stoppable);
        m_stopButton->setEnabled(stoppable);
    }

    void JobProgressBox::showStep(const QString& text)
    {
        // Once stop was asked, every later step keeps the stop note under it.
        m_label->setText(m_stop ? text + u'\n' + m_stopNote : text);
    }

    void JobProgressBox::showRows(int done, int total)
    {
        // E.g. showRows(5, 0) gives the busy bar; showRows(120, 100) is clamped to a full bar of
        // 100.
        if (total <= 0) {
            m_bar->setRange(0, 0);
            return;
        }
        m_bar->setRange(0, total);
        m_bar->setValue(std::clamp(done, 0, total));
    }

    void JobProgressBox::askStop()
    {
        // A second request, or Esc on a job that cannot stop (button hidden), changes nothing and
        // emits nothing.
        if (m_stop || !m_stopButton->isVisible()) {
            return;
        }
        m_stop = true;
        m_stopButton->setEnabled(false);
        m_label->setText(m_label->text() + u'\n' + m_stopNote);
        Q_EMIT stopAsked();
    }

    void JobProgressBox::reject()
    {
        // QDialog::reject is not called, so Esc never closes the box.
        askStop(); // the box goes when the job has ended, never before
    }

    // --- JobControl ---------------------------------------------------------------------------------

    JobControl::JobControl(JobProgressBox* box, const Database* source)
        : m_box(box)
    {
        // Without a valid source m_hasSource stays false and database() throws.
        if (source && source->db().isValid()) {
            m_hasSource = true;
            m_sourceConnection = source->db().connectionName();
            m_dialect = source->dialect();
        }
    }

    Database& JobControl::database()
    {
        if (!m_hasSource) {
            throw Error(QStringLiteral(".ارتباط با بانک اطلاعاتی برقرار نیست"));
        }
        if (!m_db.isOpen()) {
            closeDatabase();
            // Each open gets a fresh unique connection name, so it never clashes with the window's
            // connection or another job's.
            m_connection = QStringLiteral("venor-window-job-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            m_db = Database::openCopy(m_sourceConnection, m_dialect, m_connection);
        }
        return m_db;
    }

    void JobControl::closeDatabase()
    {
        // Nothing opened yet, nothing to remove.
        if (m_connection.isEmpty()) {
            return;
        }
        closeAndRemoveConnection(m_connection, &m_db);
        m_connection.clear();
    }

    void JobControl::showStep(const QString& text)
    {
        // The text is copied into the lambda because it may run after this call returns.
        onWindow([box = m_box, text] { box->showStep(text); });
    }

    void JobControl::showRows(int done, int total)
    {
        onWindow([box = m_box, done, total] { box->showRows(done, total); });
    }

    void JobControl::onWindow(std::function<void()> fn)
    {
        // From the box's own thread the call runs at once; a blocking or queued post to the same
        // thread would deadlock or come late.
        if (QThread::currentThread() == m_box->thread()) {
            fn();
            return;
        }
        QMetaObject::invokeMethod(m_box, std::move(fn), Qt::QueuedConnection);
    }

    int JobControl::choose(const QString& text, const QStringList& buttons, int escapeIndex)
    {
        // Capturing by reference is sound because the worker blocks until the box's thread has run
        // ask.
        int answer = escapeIndex;
        auto ask = [&] { answer = MessageBox::choose(m_box, text, buttons, escapeIndex); };
        if (QThread::currentThread() == m_box->thread()) {
            ask();
        } else {
            QMetaObject::invokeMethod(m_box, ask, Qt::BlockingQueuedConnection);
        }
        return answer;
    }

    void JobControl::inform(const QString& text)
    {
        auto show = [&] { MessageBox::information(m_box, text); };
        if (QThread::currentThread() == m_box->thread()) {
            show();
        } else {
            QMetaObject::invokeMethod(m_box, show, Qt::BlockingQueuedConnection);
        }
    }

    // --- WindowJob ----------------------------------------------------------------------------------

    void WindowJob::run(JobProgressBox* box, const Options& options, const Job& job)
    {
        // The control lives on this stack; the worker and the stop lambda use it by reference,
        // which holds because run waits for the worker.
        JobControl control(box, options.source);
        box->reset(options.caption, options.stoppable);
        const QMetaObject::Connection stop =
            QObject::connect(box, &JobProgressBox::stopAsked, box, [&control] { control.m_stop = true; });

        // Stays null when the job returns normally; each catch sets it.
        QString failure;
        QThread* worker = QThread::create([&] {
            try {
                job(control);
            } catch (const Error& e) {
                failure = e.message();
            } catch (const std::exception& e) {
                failure = QStringLiteral("خطای پیش بینی نشده") + u'\n' + QString::fromLocal8Bit(e.what());
            } catch (...) {
                failure = QStringLiteral("خطای پیش بینی نشده");
            }
            // Closed on the worker, the thread that opened it, after success and failure alike.
            control.closeDatabase();
        });
        worker->setObjectName(QStringLiteral("venor-window-job"));
        // A local loop keeps the window painting and its timers firing while run waits.
        QEventLoop loop;
        // Queued after every step the job posted before it ended.
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        box->show();
        worker->start();
        loop.exec();
        // finished can come before the thread has fully returned; waiting makes the delete sound.
        worker->wait();
        delete worker;
        QApplication::restoreOverrideCursor();
        box->hide();
        // A kept box pressed later would otherwise write to a control that no longer exists.
        QObject::disconnect(stop);
        if (!failure.isNull()) {
            throw Error(failure);
        }
    }

    void WindowJob::run(QWidget* window, const Options& options, const Job& job)
    {
        // The box lives only for this job and goes when run returns or throws.
        JobProgressBox box(window);
        box.resize(box.sizeHint());
        run(&box, options, job);
    }

} // namespace venor
