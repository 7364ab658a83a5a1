/*
 * Dialog that lists the stored scheduled sends and lets the operator cancel or move a pending one;
 * it also offers two static entry points used at send time. reload reads every schedule into
 * m_schedules and rebuilds the grid from it, and the selection is mapped back to that list by row.
 * updateButtons enables the edit controls only for a pending schedule not held by the gateway.
 * Each cancel or move goes through ScheduleStore and is followed by reload.
 */
#include "ScheduleWindow.h"

#include "Clock.h"
#include "DataModule.h"
#include "DigitInput.h"
#include "Error.h"
#include "Gateway.h"
#include "Guarded.h"
#include "MessageBox.h"
#include "Platform.h"
#include "ScheduleRunner.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace venor
{

    const QString ScheduleWindow::kTitle = QStringLiteral("ارسالهای زمان دار");
    const QString ScheduleWindow::kCancelQuestion = QStringLiteral("ارسال زمان دار %1 (%2 شماره، %3) لغو شود؟");
    const QString ScheduleWindow::kNotPending =
        QStringLiteral(".این ارسال زمان دار دیگر در انتظار نیست (ارسال یا لغو شده است)");

    namespace
    {

        // Every cell is right-aligned to suit the right-to-left layout.
        QTableWidgetItem* cell(const QString& text)
        {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return item;
        }

        // Line feeds in texts and errors become spaces, so each schedule stays on one grid row.
        QString oneLine(QString text)
        {
            return text.replace(u'\n', u' ');
        }

    } // namespace

    ScheduleWindow::ScheduleWindow(DataModule& data, QWidget* parent)
        : QDialog(parent)
        , m_data(data)
        , m_grid(new QTableWidget(0, 12, this))
        , m_date(new QLineEdit(this))
        , m_time(new QLineEdit(this))
        , m_cancel(new QPushButton(QStringLiteral("لغو ارسال"), this))
        , m_move(new QPushButton(QStringLiteral("تغییر زمان"), this))
    {
        setObjectName(QStringLiteral("FSchedules"));
        setWindowTitle(kTitle);
        setLayoutDirection(Qt::RightToLeft);
        m_grid->setObjectName(QStringLiteral("GridSchedules"));
        // Twelve captions, matching the twelve columns created above and the twelve texts reload
        // fills in for each row.
        m_grid->setHorizontalHeaderLabels({QStringLiteral("شماره"),
                                           QStringLiteral("تاریخ ارسال"),
                                           QStringLiteral("ساعت"),
                                           QStringLiteral("وضعیت"),
                                           QStringLiteral("گیرندگان"),
                                           QStringLiteral("ارسال شده"),
                                           QStringLiteral("امروز گرفته بودند"),
                                           QStringLiteral("لیست سیاه"),
                                           QStringLiteral("درگاه"),
                                           QStringLiteral("ایستگاه کاری"),
                                           QStringLiteral("متن پیام"),
                                           QStringLiteral("خطا")});
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->verticalHeader()->setVisible(false);
        m_grid->horizontalHeader()->setStretchLastSection(true);
        // Each selection change refills the date and time fields and re-enables or disables the
        // controls.
        connect(m_grid, &QTableWidget::itemSelectionChanged, this, &ScheduleWindow::updateButtons);

        auto* dateCaption = new QLabel(QStringLiteral("تاریخ جدید:"), this);
        m_date->setObjectName(QStringLiteral("EditMoveDate"));
        m_date->setPlaceholderText(QStringLiteral("1403/06/20"));
        m_date->setLayoutDirection(Qt::LeftToRight);
        foldDigitsWhileTyping(m_date);
        auto* timeCaption = new QLabel(QStringLiteral("ساعت جدید:"), this);
        m_time->setObjectName(QStringLiteral("EditMoveTime"));
        m_time->setPlaceholderText(QStringLiteral("14:30"));
        m_time->setLayoutDirection(Qt::LeftToRight);
        foldDigitsWhileTyping(m_time);
        m_move->setObjectName(QStringLiteral("BtnMoveSchedule"));
        m_cancel->setObjectName(QStringLiteral("BtnCancelSchedule"));
        auto* close = new QPushButton(QStringLiteral("بستن"), this);
        close->setObjectName(QStringLiteral("BtnClose"));
        connect(m_move, &QPushButton::clicked, this, &ScheduleWindow::BtnMoveScheduleClick);
        connect(m_cancel, &QPushButton::clicked, this, &ScheduleWindow::BtnCancelScheduleClick);
        // Closing only accepts the dialog; each action has already written to the store.
        connect(close, &QPushButton::clicked, this, &QDialog::accept);

        auto* note = new QLabel(
            QStringLiteral("ارسالهای در انتظار در زمان خود ارسال می شوند و در ساعات سکوت یادآوری ها صبر می کنند؛"
                           " شماره ای که تا آن زمان به لیست سیاه رفته باشد پوشیده می ماند."),
            this);
        note->setObjectName(QStringLiteral("LabelScheduleNote"));
        note->setWordWrap(true);

        auto* row = new QHBoxLayout;
        row->addWidget(dateCaption);
        row->addWidget(m_date);
        row->addWidget(timeCaption);
        row->addWidget(m_time);
        row->addWidget(m_move);
        row->addSpacing(24);
        row->addWidget(m_cancel);
        row->addStretch(1);
        row->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(note);
        layout->addWidget(m_grid, 1);
        layout->addLayout(row);
        resize(1000, 520);
        // With no rows yet, every edit control starts disabled and empty.
        updateButtons();
    }

    QString ScheduleWindow::today() const
    {
        // m_today, when set, replaces the clock's date in the move check.
        return m_today.isEmpty() ? ScheduleRunner::jalali(Clock::today()) : m_today;
    }

    void ScheduleWindow::reload()
    {
        // The selected id is kept rather than the row, because rows can shift after reading again.
        const qint64 keep = selectedId();
        ui::guarded(
            this, [&] { m_schedules = ScheduleStore(m_data.database()).all(); }, ui::OnFailure().first([&] {
                m_schedules.clear();
            }));
        // Setting the count to zero first drops every old item before the new rows are filled in.
        m_grid->setRowCount(0);
        m_grid->setRowCount(int(m_schedules.size()));
        for (int i = 0; i < m_schedules.size(); ++i) {
            const Schedule& s = m_schedules.at(i);
            const QString state = Schedule::stateCaption(s.state)
                                  + (s.heldByGateway ? QStringLiteral(" (زمان بندی در درگاه)") : QString());
            // A schedule held by the gateway shows no time, and its state caption says it is
            // scheduled at the gateway.
            const QStringList texts{QString::number(s.id),
                                    s.dueDate,
                                    s.heldByGateway ? QString() : s.dueTime,
                                    state,
                                    QString::number(s.rows),
                                    QString::number(s.sent),
                                    QString::number(s.skipped),
                                    QString::number(s.masked),
                                    s.key,
                                    s.machine,
                                    oneLine(s.text),
                                    oneLine(s.error)};
            for (int c = 0; c < texts.size(); ++c) {
                m_grid->setItem(i, c, cell(texts.at(c)));
            }
        }
        m_grid->resizeColumnsToContents();
        // The last column is left to stretch, while every other column is capped at 260 pixels
        // after fitting its contents.
        for (int c = 0; c < m_grid->columnCount() - 1; ++c) {
            m_grid->setColumnWidth(c, qMin(m_grid->columnWidth(c), 260));
        }
        select(keep);
        updateButtons();
    }

    int ScheduleWindow::selectedRow() const
    {
        const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
        const int row = rows.isEmpty() ? -1 : rows.first().row();
        // A selected row past the end of m_schedules gives -1, the same as no selection.
        return row < m_schedules.size() ? row : -1;
    }

    qint64 ScheduleWindow::selectedId() const
    {
        const int row = selectedRow();
        // 0 stands for no selection, and both click handlers stop on it.
        return row >= 0 ? m_schedules.at(row).id : 0;
    }

    void ScheduleWindow::select(qint64 id)
    {
        for (int i = 0; i < m_schedules.size(); ++i) {
            if (m_schedules.at(i).id == id) {
                m_grid->setCurrentCell(i, 0);
                return;
            }
        }
        // When the id is no longer listed, including id 0, no cell is current or selected.
        m_grid->setCurrentItem(nullptr);
        m_grid->clearSelection();
    }

    void ScheduleWindow::updateButtons()
    {
        const int row = selectedRow();
        // Only pending schedules not held by the gateway can be cancelled or moved. The fields are
        // refilled from the selected schedule, so anything typed there is replaced on each
        // selection change.
        const bool pending =
            row >= 0 && m_schedules.at(row).state == ScheduleStore::kPending && !m_schedules.at(row).heldByGateway;
        m_cancel->setEnabled(pending);
        m_move->setEnabled(pending);
        m_date->setEnabled(pending);
        m_time->setEnabled(pending);
        m_date->setText(pending ? m_schedules.at(row).dueDate : QString());
        m_time->setText(pending ? m_schedules.at(row).dueTime : QString());
    }

    void ScheduleWindow::BtnCancelScheduleClick()
    {
        const qint64 id = selectedId();
        if (id == 0) {
            return;
        }
        const Schedule& s = m_schedules.at(selectedRow());
        // The question names the id, the number of rows and the due date and time; a no ends here
        // without touching the store.
        if (!MessageBox::question(this, kCancelQuestion.arg(id).arg(s.rows).arg(s.dueDate + u' ' + s.dueTime))) {
            return;
        }
        ui::guarded(this, [&] {
            // cancel returns false when the schedule is no longer pending, for example when a
            // round sent it after the list was read. The operator is told instead.
            if (!ScheduleStore(m_data.database()).cancel(id, ScheduleRunner::stamp())) {
                MessageBox::information(this, kNotPending);
            }
        });
        // Reloads after either outcome, and after a failure caught by guarded too, so the grid
        // reflects the store.
        reload();
    }

    void ScheduleWindow::BtnMoveScheduleClick()
    {
        const qint64 id = selectedId();
        if (id == 0) {
            return;
        }
        // The new date and time are checked against today() before the store is touched; a
        // non-empty reason is shown and nothing changes.
        if (const QString why = ScheduleStore::checkDue(m_date->text(), m_time->text(), today()); !why.isEmpty()) {
            MessageBox::information(this, why);
            return;
        }
        ui::guarded(this, [&] {
            if (!ScheduleStore(m_data.database()).move(id, m_date->text(), m_time->text())) {
                MessageBox::information(this, kNotPending);
            }
        });
        reload();
    }

    bool ScheduleWindow::storeFromSend(QWidget* window,
                                       DataModule& data,
                                       const Gateway& gateway,
                                       const QString& date,
                                       const QString& time,
                                       const QString& text,
                                       bool parametric,
                                       const QString& singleNumber,
                                       RowSource* rows)
    {
        // A gateway that cannot schedule is refused with its reason, and true is returned in that
        // case.
        if (const QString why = ScheduleRunner::cannotSchedule(gateway); !why.isEmpty()) {
            MessageBox::information(window, why);
            return true;
        }
        return ui::guarded(window, [&] {
            ScheduleDraft draft;
            draft.dueDate = date;
            draft.dueTime = time;
            draft.key = gateway.key();
            draft.machine = Platform::instance().computerName();
            draft.text = text;
            draft.rows = ScheduleStore::rowsOf(rows, singleNumber, text, parametric);
            // The whole draft, rows included, is checked against today's date before anything is
            // written.
            if (const QString why = ScheduleStore::check(draft, ScheduleRunner::jalali(Clock::today()));
                !why.isEmpty()) {
                MessageBox::information(window, why);
                return; // refused, and told: nothing is sent either
            }
            ScheduleStore store(data.database());
            const qint64 id = store.add(draft, ScheduleRunner::stamp());
            // The confirmation shows the due date and time as stored, and falls back to the values
            // passed in if the new record is not found.
            const auto stored = store.find(id);
            MessageBox::information(
                window,
                QStringLiteral(
                    ".ارسال زمان دار %1 برای %2 شماره ثبت شد و در %3 ساعت %4 ارسال می شود؛ اکنون پیامی ارسال نشد")
                    .arg(id)
                    .arg(draft.rows.size())
                    .arg(stored ? stored->dueDate : date, stored ? stored->dueTime : time));
        });
    }

    void ScheduleWindow::listHeldByGateway(QWidget* window,
                                           DataModule& data,
                                           const Gateway& gateway,
                                           const QString& date,
                                           const QString& text,
                                           int rows,
                                           int sent)
    {
        // If recording fails, the error box leads with a line saying the messages were handed to
        // the gateway but not listed.
        ui::guarded(
            window,
            [&] {
                ScheduleDraft draft;
                draft.dueDate = date;
                draft.key = gateway.key();
                draft.machine = Platform::instance().computerName();
                draft.text = text;
                // The draft has no time and carries the listed row count and the number sent. Held
                // by the gateway, it is shown in this window but cannot be cancelled or moved
                // there.
                draft.heldByGateway = true;
                draft.listedRows = rows;
                draft.sent = sent;
                ScheduleStore(data.database()).add(draft, ScheduleRunner::stamp());
            },
            ui::OnFailure().lead(
                QStringLiteral(".پیام ها به درگاه تحویل شد، ولی در فهرست ارسالهای زمان دار ثبت نشد\n")));
    }

} // namespace venor
