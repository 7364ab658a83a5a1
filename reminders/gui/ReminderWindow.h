#pragma once

#include "Reminder.h"

#include <QDate>
#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QLineEdit;

namespace venor
{

    class DataModule;
    struct RuntimeSettings;

    // "یادآوری رویداد" (FReminders): the reminders in a grid, the editor of one reminder, "preview
    // today" (the list and texts that would go out today, nothing sent) and the selected reminder's
    // run history. Storing goes through ReminderStore, the preview through ReminderRunner.
    class ReminderWindow : public QDialog
    {
        Q_OBJECT

    public:
        ReminderWindow(DataModule& data, RuntimeSettings& settings, QWidget* parent = nullptr);

        // Reads the reminders again (on opening and after every change).
        void reload();
        // The day the preview and the history are for; the clock's today unless fixed (tests).
        void setToday(const QDate& today)
        {
            m_fixedToday = today;
        }
        QDate today() const;

        // The actions of the buttons.
        void BtnNewClick();
        void BtnEditClick();
        void BtnDeleteClick();
        void BtnEnableClick();
        void BtnSaveClick();
        void BtnCancelClick();
        void BtnPreviewClick();
        // Frees today's run left running by a program that ended midway (after a question).
        void BtnReleaseClick();

        const QList<Reminder>& reminders() const
        {
            return m_reminders;
        }

        // Esc, the window's close button or "بستن" while a reminder is being entered or edited ask
        // before the typed reminder is thrown away.
        void reject() override;
        static QString discardQuestion();

    private:
        void buildEditor(QWidget* parent);
        void fillChoices();
        void showReminder(const Reminder& r);
        Reminder editedReminder() const;
        void setEditing(bool editing);
        void criterionChanged();
        void selectionChanged();
        void showHistory();
        int currentRow() const;

        DataModule& m_data;
        RuntimeSettings& m_settings;
        QDate m_fixedToday;
        QList<Reminder> m_reminders;
        int m_editingId = -1; // -1 not editing, 0 a new reminder

        QTableWidget* m_grid = nullptr;
        QPushButton* m_new = nullptr;
        QPushButton* m_edit = nullptr;
        QPushButton* m_delete = nullptr;
        QPushButton* m_enable = nullptr;
        QPushButton* m_preview = nullptr;
        QPushButton* m_release = nullptr;
        QGroupBox* m_editor = nullptr;
        QLineEdit* m_name = nullptr;
        QComboBox* m_criterion = nullptr;
        QSpinBox* m_days = nullptr;
        QComboBox* m_line = nullptr;
        QComboBox* m_kind = nullptr;
        QComboBox* m_state = nullptr;
        QComboBox* m_group = nullptr;
        QComboBox* m_structure = nullptr;
        QLineEdit* m_time = nullptr;
        QCheckBox* m_enabled = nullptr;
        QPlainTextEdit* m_text = nullptr;
        QPushButton* m_save = nullptr;
        QPushButton* m_cancel = nullptr;
        QTabWidget* m_tabs = nullptr;
        QTableWidget* m_previewGrid = nullptr;
        QLabel* m_previewCounts = nullptr;
        QTableWidget* m_history = nullptr;
    };

} // namespace venor
