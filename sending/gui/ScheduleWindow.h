#pragma once

#include "ScheduleStore.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace venor
{

    class DataModule;
    class Gateway;
    class RowSource;
    struct RuntimeSettings;

    // "ارسالهای زمان دار": every scheduled send with its state and counts, the newest due first. A
    // pending one can be cancelled or moved to a new day and time; the others are only listed.
    class ScheduleWindow : public QDialog
    {
        Q_OBJECT

    public:
        ScheduleWindow(DataModule& data, QWidget* parent = nullptr);

        // Reads the list again; the selection stays on the same schedule where it can.
        void reload();
        // "لغو ارسال": the selected pending schedule, after a question.
        void BtnCancelScheduleClick();
        // "تغییر زمان": the selected pending schedule to the date and time of the boxes.
        void BtnMoveScheduleClick();
        // The day the window checks a new date against (today unless a test fixes it).
        void setToday(const QString& today)
        {
            m_today = today;
        }

        QTableWidget* grid() const
        {
            return m_grid;
        }
        qint64 selectedId() const;
        void select(qint64 id);

        // The send action with a date through a gateway that takes none: the list is stored as a
        // schedule and nothing goes out now; its boxes say so. False when storing failed (its error
        // box shown).
        static bool storeFromSend(QWidget* window,
                                  DataModule& data,
                                  const Gateway& gateway,
                                  const QString& date,
                                  const QString& time,
                                  const QString& text,
                                  bool parametric,
                                  const QString& singleNumber,
                                  RowSource* rows);
        // The send action with a date through a gateway that holds it (AtlasSoft): the send it made is
        // listed too. A failure to list it is boxed; the send stays as it went.
        static void listHeldByGateway(QWidget* window,
                                      DataModule& data,
                                      const Gateway& gateway,
                                      const QString& date,
                                      const QString& text,
                                      int rows,
                                      int sent);

        static const QString kTitle;
        static const QString kCancelQuestion;
        static const QString kNotPending;

    private:
        void updateButtons();
        int selectedRow() const; // -1 when none
        QString today() const;

        DataModule& m_data;
        QTableWidget* m_grid;
        QLineEdit* m_date;
        QLineEdit* m_time;
        QPushButton* m_cancel;
        QPushButton* m_move;
        QList<Schedule> m_schedules;
        QString m_today;
    };

} // namespace venor
