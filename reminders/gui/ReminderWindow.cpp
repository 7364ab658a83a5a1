/*
 * A dialog for keeping event reminders. A grid lists every stored reminder, an editor group shows
 * or edits one of them, and two bottom tabs hold today's preview and the selected reminder's run
 * history. The constructor builds the widgets, then loads the line and group choices, leaves
 * editing mode and reads the reminders. From then on, selectionChanged keeps the editor, the
 * button states and the history in step with the selected grid row. m_editingId carries the shared
 * state: -1 means not editing, 0 means a new reminder and any other value is the id being edited.
 * It decides whether selection changes, criterionChanged, save and closing act or ask. Stored data
 * goes through ReminderStore, and the preview goes through ReminderRunner::preview, which sends
 * nothing.
 */
#include "ReminderWindow.h"

#include "Clock.h"
#include "Controls.h"
#include "DataModule.h"
#include "Database.h"
#include "DigitFolding.h"
#include "Error.h"
#include "GridColumns.h"
#include "Guarded.h"
#include "MessageBox.h"
#include "OccasionQueries.h"
#include "PolicyQueries.h"
#include "ReminderRunner.h"
#include "ReminderStore.h"
#include "TextDirection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace venor
{

    namespace
    {

        // Builds a read-only table with single-row selection and one column per header. It starts
        // with no rows, so callers set the row count before filling it with setItem.
        QTableWidget* grid(QWidget* parent, const char* name, const QStringList& headers)
        {
            auto* g = new QTableWidget(0, int(headers.size()), parent);
            g->setObjectName(QString::fromLatin1(name));
            g->setHorizontalHeaderLabels(headers);
            g->setSelectionBehavior(QAbstractItemView::SelectRows);
            g->setSelectionMode(QAbstractItemView::SingleSelection);
            g->setEditTriggers(QAbstractItemView::NoEditTriggers);
            g->verticalHeader()->setVisible(false);
            g->horizontalHeader()->setStretchLastSection(true);
            return g;
        }

        // Every cell of all three grids comes from here, right-aligned for the right-to-left
        // window. The table takes ownership of the item once it is passed to setItem.
        QTableWidgetItem* cell(const QString& text)
        {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return item;
        }

        // A time typed as H:MM (or a whole hour); Persian and Arabic-Indic digits count as digits.
        QTime typedTime(const QString& typed)
        {
            // Examples: "9:30" parses with H:mm. "9" fails H:mm and falls back to H, giving 09:00.
            // Text that fits neither pattern, including an empty box, yields an invalid QTime, and
            // editedReminder stores it as it is.
            const QString text = foldDigits(typed.trimmed());
            const QTime t = QTime::fromString(text, QStringLiteral("H:mm"));
            return t.isValid() ? t : QTime::fromString(text, QStringLiteral("H"));
        }

    } // namespace

    // Order matters here. The buttons and the editor must exist before the connect calls, because
    // m_save, m_cancel and m_criterion are only created inside buildEditor.
    ReminderWindow::ReminderWindow(DataModule& data, RuntimeSettings& settings, QWidget* parent)
        : QDialog(parent)
        , m_data(data)
        , m_settings(settings)
    {
        setObjectName(QStringLiteral("FReminders"));
        setWindowTitle(QStringLiteral("یادآوری رویداد"));
        setLayoutDirection(Qt::RightToLeft);
        resize(1100, 680);

        auto* column = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        // The header order fixes the column indices that reload writes, 0 to 5.
        m_grid = grid(this,
                      "GridReminders",
                      {QStringLiteral("نام"),
                       QStringLiteral("رویداد"),
                       QStringLiteral("روز مانده"),
                       QStringLiteral("ساعت ارسال"),
                       QStringLiteral("وضعیت"),
                       QStringLiteral("متن پیام")});
        m_grid->setColumnWidth(0, 160);
        m_grid->setColumnWidth(1, 130);
        m_grid->setColumnWidth(2, 70);
        m_grid->setColumnWidth(3, 80);
        m_grid->setColumnWidth(4, 70);
        // The stretch factor gives the grid the spare width, while the editor keeps its 520-pixel
        // minimum.
        top->addWidget(m_grid, 1);
        // m_editor is null until buildEditor runs, so it has to be built before it is added to the
        // row.
        buildEditor(this);
        top->addWidget(m_editor);
        column->addLayout(top, 1);

        auto* buttons = new QHBoxLayout;
        m_new = ui::button("BtnNew", QStringLiteral("جدید"), this);
        m_edit = ui::button("BtnEdit", QStringLiteral("ویرایش"), this);
        m_delete = ui::button("BtnDelete", QStringLiteral("حذف"), this);
        m_enable = ui::button("BtnEnable", QStringLiteral("فعال / غیرفعال"), this);
        m_preview = ui::button("BtnPreview", QStringLiteral("پیش نمایش امروز"), this);
        m_release = ui::button("BtnRelease", QStringLiteral("آزاد کردن اجرای امروز"), this);
        m_release->setToolTip(
            QStringLiteral("اجرای امروزی که برنامه ای نیمه کاره رها کرده است، در دور بعد ادامه می یابد"));
        auto* close = ui::button("BtnClose", QStringLiteral("بستن"), this);
        // The release button sits with the others, but only showHistory sets its enabled state.
        // setEditing and selectionChanged never set it directly.
        for (QPushButton* b : {m_new, m_edit, m_delete, m_enable, m_preview, m_release}) {
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        buttons->addWidget(close);
        column->addLayout(buttons);

        m_tabs = new QTabWidget(this);
        m_tabs->setObjectName(QStringLiteral("TabsBottom"));
        auto* previewPage = new QWidget(m_tabs);
        auto* previewColumn = new QVBoxLayout(previewPage);
        // Four columns; BtnPreviewClick colours exactly these four (its constant 4).
        m_previewGrid = grid(previewPage,
                             "GridPreview",
                             {QStringLiteral("شماره همراه"),
                              QStringLiteral("نام"),
                              QStringLiteral("وضعیت"),
                              QStringLiteral("متن پیام")});
        m_previewGrid->setColumnWidth(0, 120);
        m_previewGrid->setColumnWidth(1, 160);
        m_previewGrid->setColumnWidth(2, 190);
        m_previewCounts = new QLabel(previewPage);
        m_previewCounts->setObjectName(QStringLiteral("LabelPreviewCounts"));
        previewColumn->addWidget(m_previewGrid, 1);
        previewColumn->addWidget(m_previewCounts);
        m_tabs->addTab(previewPage, QStringLiteral("پیش نمایش امروز"));
        // The twelve headers must follow the order of the values list built in showHistory.
        m_history = grid(m_tabs,
                         "GridHistory",
                         {QStringLiteral("روز"),
                          QStringLiteral("وضعیت"),
                          QStringLiteral("ایستگاه"),
                          QStringLiteral("شروع"),
                          QStringLiteral("پایان"),
                          QStringLiteral("ردیف ها"),
                          QStringLiteral("ارسال شده"),
                          QStringLiteral("لیست سیاه"),
                          QStringLiteral("نامعتبر"),
                          QStringLiteral("تکراری امروز"),
                          QStringLiteral("نامعلوم"),
                          QStringLiteral("خطا")});
        m_history->setColumnWidth(0, 85);
        m_history->setColumnWidth(3, 140);
        m_history->setColumnWidth(4, 140);
        m_tabs->addTab(m_history, QStringLiteral("سابقه اجرا"));
        column->addWidget(m_tabs, 1);

        connect(m_new, &QPushButton::clicked, this, &ReminderWindow::BtnNewClick);
        connect(m_edit, &QPushButton::clicked, this, &ReminderWindow::BtnEditClick);
        connect(m_delete, &QPushButton::clicked, this, &ReminderWindow::BtnDeleteClick);
        connect(m_enable, &QPushButton::clicked, this, &ReminderWindow::BtnEnableClick);
        connect(m_preview, &QPushButton::clicked, this, &ReminderWindow::BtnPreviewClick);
        connect(m_release, &QPushButton::clicked, this, &ReminderWindow::BtnReleaseClick);
        // These two buttons exist only after buildEditor has run.
        connect(m_save, &QPushButton::clicked, this, &ReminderWindow::BtnSaveClick);
        connect(m_cancel, &QPushButton::clicked, this, &ReminderWindow::BtnCancelClick);
        // reject is virtual, so the close button reaches ReminderWindow::reject and asks before
        // discarding an edit, just as Esc does.
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        connect(m_grid, &QTableWidget::itemSelectionChanged, this, &ReminderWindow::selectionChanged);
        // criterionChanged does nothing outside editing, so showing a stored reminder cannot
        // re-enable filter fields.
        connect(m_criterion, &QComboBox::currentIndexChanged, this, &ReminderWindow::criterionChanged);

        // setEditing(false) must come before reload. It sets m_editingId to -1 and disables the
        // fields, so the selectionChanged at the end of reload fills the editor read-only and sets
        // the row buttons.
        fillChoices();
        setEditing(false);
        reload();
    }

    // Builds the editor fields. All of them stay disabled until setEditing(true).
    void ReminderWindow::buildEditor(QWidget* parent)
    {
        m_editor = new QGroupBox(QStringLiteral("مشخصات یادآوری"), parent);
        m_editor->setObjectName(QStringLiteral("GroupEditor"));
        m_editor->setMinimumWidth(520);
        auto* form = new QGridLayout(m_editor);
        m_name = new QLineEdit(m_editor);
        m_name->setObjectName(QStringLiteral("EditName"));
        m_criterion = new QComboBox(m_editor);
        m_criterion->setObjectName(QStringLiteral("ComboCriterion"));
        for (ReminderCriterion c : {ReminderCriterion::Birthday,
                                    ReminderCriterion::PolicyExpiry,
                                    ReminderCriterion::Instalments,
                                    ReminderCriterion::OtherGroupBirthday}) {
            // The item data is int(c). showReminder finds an item by that value, and
            // editedReminder and criterionChanged cast it back. A stored criterion outside these
            // four shows as the first item.
            m_criterion->addItem(reminder::criterionCaption(c), int(c));
        }
        m_days = new QSpinBox(m_editor);
        m_days->setObjectName(QStringLiteral("SpinDays"));
        // QSpinBox clamps values out of range, so a stored daysAhead above kMaxDaysAhead is shown,
        // and saved again, as the maximum.
        m_days->setRange(0, reminder::kMaxDaysAhead);
        m_days->setSuffix(QStringLiteral(" روز"));
        m_line = new QComboBox(m_editor);
        m_line->setObjectName(QStringLiteral("ComboLine"));
        m_kind = new QComboBox(m_editor);
        m_kind->setObjectName(QStringLiteral("ComboKind"));
        // The item index itself is what gets stored as instalmentKind, with 0 for the first item.
        // Reordering these items would change the meaning of stored reminders. The same holds for
        // m_state below.
        m_kind->addItems(
            {QStringLiteral("همه"), QStringLiteral("دریافتنی"), QStringLiteral("پرداختنی"), QStringLiteral("عمر")});
        m_state = new QComboBox(m_editor);
        m_state->setObjectName(QStringLiteral("ComboState"));
        m_state->addItems({QStringLiteral("همه"),
                           QStringLiteral("معوق"),
                           QStringLiteral("جاری"),
                           QStringLiteral("تسویه"),
                           QStringLiteral("باطل")});
        m_group = new QComboBox(m_editor);
        m_group->setObjectName(QStringLiteral("ComboGroup"));
        m_structure = new QComboBox(m_editor);
        m_structure->setObjectName(QStringLiteral("ComboStructure"));
        // The values 1 and 2 are stored as structure. showReminder falls back to the first item
        // for any other stored value.
        m_structure->addItem(QStringLiteral("ثابت"), 1);
        m_structure->addItem(QStringLiteral("پارامتریک"), 2);
        // A plain box: the time edit of this Qt shows a time's sections reversed in a right-to-left
        // program ("00:09" for nine o'clock).
        m_time = new QLineEdit(m_editor);
        m_time->setObjectName(QStringLiteral("EditTime"));
        // Left-to-right, so the hours come before the minutes while typing; right-aligned to match
        // the rest of the form.
        m_time->setLayoutDirection(Qt::LeftToRight);
        m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_time->setPlaceholderText(QStringLiteral("HH:MM"));
        m_enabled = new QCheckBox(QStringLiteral("فعال"), m_editor);
        m_enabled->setObjectName(QStringLiteral("CheckEnabled"));
        m_text = new QPlainTextEdit(m_editor);
        m_text->setObjectName(QStringLiteral("MemoText"));
        setPersianText(m_text); // a text that starts with {NTH2} is still a Persian text
        m_text->setPlaceholderText(
            QStringLiteral("{NTH2} نام، {TT} تاریخ، {SH_B} شماره بیمه نامه، {QEST_DT} سررسید قسط ..."));
        m_text->setMinimumHeight(60);
        m_text->setMaximumHeight(110);

        // Two pairs of label and field a line, so the window fits a 1366x768 screen with room for
        // the preview below.
        auto pair = [&](int line, int at, const QString& caption, QWidget* field) {
            if (!caption.isEmpty()) {
                auto* label = new QLabel(caption, m_editor);
                label->setBuddy(field);
                form->addWidget(label, line, at);
            }
            form->addWidget(field, line, at + 1);
        };
        pair(0, 0, QStringLiteral("نام:"), m_name);
        pair(0, 2, QStringLiteral("رویداد:"), m_criterion);
        pair(1, 0, QStringLiteral("روز مانده:"), m_days);
        pair(1, 2, QStringLiteral("ساعت ارسال:"), m_time);
        pair(2, 0, QStringLiteral("رشته بیمه:"), m_line);
        pair(2, 2, QStringLiteral("گروه:"), m_group);
        pair(3, 0, QStringLiteral("نوع قسط:"), m_kind);
        pair(3, 2, QStringLiteral("وضعیت قسط:"), m_state);
        pair(4, 0, QStringLiteral("ساختار پیام:"), m_structure);
        pair(4, 2, QString(), m_enabled);
        // The message text spans columns 1 to 3, and its label is top-aligned beside the taller
        // box.
        form->addWidget(new QLabel(QStringLiteral("متن پیام:"), m_editor), 5, 0, Qt::AlignTop);
        form->addWidget(m_text, 5, 1, 1, 3);
        auto* row = new QHBoxLayout;
        m_save = ui::button("BtnSave", QStringLiteral("ثبت"), m_editor);
        m_cancel = ui::button("BtnCancel", QStringLiteral("انصراف"), m_editor);
        row->addWidget(m_save);
        row->addWidget(m_cancel);
        row->addStretch(1);
        form->addLayout(row, 6, 0, 1, 4);
        form->setColumnStretch(1, 1);
        form->setColumnStretch(3, 1);
    }

    namespace
    {
        // Selects the item holding value. A stored value the list does not offer (a group emptied since,
        // lines that could not be read) gets an item of its own, so showing and saving a reminder never
        // widens it to "all".
        void selectData(QComboBox* box, const QString& value)
        {
            // Example: a stored group "A" missing from the list gets an item "A" with data "A" and
            // is selected, so editedReminder reads "A" back rather than the empty "all" value.
            // Such added items last until fillChoices clears the box.
            int index = box->findData(value);
            if (index < 0) {
                box->addItem(value, value);
                index = box->count() - 1;
            }
            box->setCurrentIndex(index);
        }
    } // namespace

    void ReminderWindow::fillChoices()
    {
        // The first item of each box carries empty data, so "all" is stored as an empty lineCode
        // or group.
        m_line->clear();
        m_line->addItem(policy::allLinesItem(), QString());
        m_group->clear();
        m_group->addItem(occasion::allGroupsItem(), QString());
        try {
            // For lines, column 1 is the caption and column 0 is the stored code. For groups, the
            // name serves as both caption and data. If the groups query throws, the lines already
            // added stay, and only the group box is left at "all".
            QSqlQuery lines = m_data.database().exec(policy::linesSql(m_data.database().dialect()));
            while (lines.next()) {
                m_line->addItem(lines.value(1).toString(), lines.value(0).toString());
            }
            QSqlQuery groups = m_data.database().exec(occasion::groupNamesSql());
            while (groups.next()) {
                m_group->addItem(groups.value(0).toString(), groups.value(0).toString());
            }
        } catch (const Error&) {
            // The choice lists stay at "all"; the reminders themselves still load below.
        }
    }

    void ReminderWindow::reload()
    {
        // The id of the row selected before rereading, so the same reminder can be selected again
        // afterwards. If no row carries that id, the first row is selected, and an empty list
        // selects none.
        const int keep = currentRow() >= 0 ? m_reminders.at(currentRow()).id : 0;
        // On a failure, guarded shows the message with this lead and the list is cleared, so the
        // grid empties instead of showing stale rows.
        ui::guarded(
            this,
            [&] {
                ReminderStore store(m_data.database());
                store.ensureTables();
                m_reminders = store.all();
            },
            ui::OnFailure().lead(QStringLiteral(".یادآوری ها خوانده نشد\n")).first([&] { m_reminders.clear(); }));
        // Signals are blocked while rows are rebuilt, so itemSelectionChanged cannot run
        // selectionChanged while the grid and m_reminders disagree. One explicit call follows the
        // rebuild.
        QSignalBlocker block(m_grid);
        m_grid->setRowCount(int(m_reminders.size()));
        int select = m_reminders.isEmpty() ? -1 : 0;
        for (int i = 0; i < m_reminders.size(); ++i) {
            const Reminder& r = m_reminders.at(i);
            m_grid->setItem(i, 0, cell(r.name));
            m_grid->setItem(i, 1, cell(reminder::criterionCaption(r.criterion)));
            m_grid->setItem(i, 2, cell(QString::number(r.daysAhead)));
            m_grid->setItem(i, 3, cell(r.sendTime.toString(QStringLiteral("HH:mm"))));
            m_grid->setItem(i, 4, cell(r.enabled ? QStringLiteral("فعال") : QStringLiteral("غیرفعال")));
            // Line breaks become spaces so each reminder stays on one grid line; the copy is
            // needed because r is const.
            m_grid->setItem(i, 5, cell(QString(r.text).replace(u'\n', u' ')));
            if (!r.enabled) {
                for (int c = 0; c < m_grid->columnCount(); ++c) {
                    // All six cells were set just above, so item(i, c) is never null here.
                    m_grid->item(i, c)->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
                }
            }
            if (r.id == keep) {
                select = i;
            }
        }
        fitColumns(m_grid); // "غیرفعال" and the captions whole
        if (select >= 0) {
            m_grid->setCurrentCell(select, 0);
        }
        block.unblock();
        selectionChanged();
    }

    QDate ReminderWindow::today() const
    {
        // The window lives as long as the program, which may run past midnight.
        return m_fixedToday.isValid() ? m_fixedToday : Clock::today();
    }

    int ReminderWindow::currentRow() const
    {
        // Besides the null check, this rejects a grid row beyond m_reminders, which can happen
        // while the row count and the list are being changed. The result is -1 in both cases.
        const int row = m_grid ? m_grid->currentRow() : -1;
        return row >= 0 && row < m_reminders.size() ? row : -1;
    }

    void ReminderWindow::selectionChanged()
    {
        const bool has = currentRow() >= 0;
        // While editing, the typed values and the buttons are left alone; the grid is disabled
        // then anyway. The history is still refreshed.
        if (m_editingId < 0) {
            m_edit->setEnabled(has);
            m_delete->setEnabled(has);
            m_enable->setEnabled(has);
            m_preview->setEnabled(has);
            if (has) {
                showReminder(m_reminders.at(currentRow()));
            }
        }
        showHistory();
    }

    void ReminderWindow::showReminder(const Reminder& r)
    {
        m_name->setText(r.name);
        // findData returns -1 for a criterion not offered, and max turns that into the first item.
        m_criterion->setCurrentIndex(std::max(0, m_criterion->findData(int(r.criterion))));
        m_days->setValue(r.daysAhead);
        selectData(m_line, r.lineCode);
        m_kind->setCurrentIndex(r.instalmentKind);
        m_state->setCurrentIndex(r.instalmentState);
        selectData(m_group, r.group);
        m_structure->setCurrentIndex(std::max(0, m_structure->findData(r.structure)));
        m_time->setText(r.sendTime.toString(QStringLiteral("HH:mm")));
        m_enabled->setChecked(r.enabled);
        m_text->setPlainText(r.text);
        // This only acts while editing: it enables the filters the shown criterion uses and
        // disables the rest.
        criterionChanged();
    }

    Reminder ReminderWindow::editedReminder() const
    {
        Reminder r;
        // Gives 0 for a new reminder and the stored id when editing; -1 never reaches the store.
        r.id = std::max(0, m_editingId);
        r.name = m_name->text();
        r.criterion = static_cast<ReminderCriterion>(m_criterion->currentData().toInt());
        r.daysAhead = m_days->value();
        // Filters the criterion does not use are blanked. For example, a Birthday reminder saves
        // an empty lineCode and kind and state 0, even if other values were picked before the
        // criterion changed.
        r.lineCode = r.criterion == ReminderCriterion::PolicyExpiry ? m_line->currentData().toString() : QString();
        r.instalmentKind = r.criterion == ReminderCriterion::Instalments ? m_kind->currentIndex() : 0;
        r.instalmentState = r.criterion == ReminderCriterion::Instalments ? m_state->currentIndex() : 0;
        r.group = r.criterion == ReminderCriterion::OtherGroupBirthday ? m_group->currentData().toString() : QString();
        r.structure = m_structure->currentData().toInt();
        r.sendTime = typedTime(m_time->text());
        r.enabled = m_enabled->isChecked();
        r.text = m_text->toPlainText();
        return r;
    }

    void ReminderWindow::setEditing(bool editing)
    {
        if (!editing) {
            // Leaving edit mode clears the id. Entering it does not set one, so callers set
            // m_editingId before calling setEditing(true).
            m_editingId = -1;
        }
        for (QWidget* w : std::initializer_list<QWidget*>{m_name,
                                                          m_criterion,
                                                          m_days,
                                                          m_line,
                                                          m_kind,
                                                          m_state,
                                                          m_group,
                                                          m_structure,
                                                          m_time,
                                                          m_enabled,
                                                          m_text,
                                                          m_save,
                                                          m_cancel}) {
            w->setEnabled(editing);
        }
        // While editing, the grid is disabled so the selection cannot move under the editor. The
        // row buttons need both conditions: not editing and a row selected.
        m_grid->setEnabled(!editing);
        m_new->setEnabled(!editing);
        const bool has = currentRow() >= 0;
        for (QPushButton* b : {m_edit, m_delete, m_enable, m_preview}) {
            b->setEnabled(!editing && has);
        }
        if (editing) {
            // This runs after the loop has enabled every field, so the filters the criterion does
            // not use end up disabled again.
            criterionChanged();
        }
    }

    void ReminderWindow::criterionChanged()
    {
        // Outside editing, setEditing(false) has already disabled every field; going on would
        // re-enable some of them.
        if (m_editingId < 0) {
            return;
        }
        const auto c = static_cast<ReminderCriterion>(m_criterion->currentData().toInt());
        m_line->setEnabled(c == ReminderCriterion::PolicyExpiry);
        m_kind->setEnabled(c == ReminderCriterion::Instalments);
        m_state->setEnabled(c == ReminderCriterion::Instalments);
        m_group->setEnabled(c == ReminderCriterion::OtherGroupBirthday);
    }

    void ReminderWindow::showHistory()
    {
        // The grid is cleared and release disabled first, so any early return, with no row or a
        // failed read, leaves an empty history and release off.
        m_history->setRowCount(0);
        m_release->setEnabled(false);
        const int row = currentRow();
        if (row < 0) {
            return;
        }
        QList<ReminderRun> runs;
        if (!ui::guarded(this, [&] { runs = ReminderStore(m_data.database()).history(m_reminders.at(row).id); })) {
            return;
        }
        m_history->setRowCount(int(runs.size()));
        // Today's day text is computed once. A run counts for release only when its day equals it,
        // its status is kRunning and nothing is being edited.
        const QString day = ReminderRunner::jalaliToday(today());
        for (int i = 0; i < runs.size(); ++i) {
            const ReminderRun& r = runs.at(i);
            if (r.day == day && r.status == ReminderStore::kRunning && m_editingId < 0) {
                m_release->setEnabled(true);
            }
            const QStringList values{r.day,
                                     ReminderRun::statusCaption(r.status),
                                     r.machine,
                                     r.started,
                                     r.ended,
                                     QString::number(r.listRows),
                                     QString::number(r.sent),
                                     QString::number(r.skippedBlack),
                                     QString::number(r.skippedInvalid),
                                     QString::number(r.skippedSent),
                                     QString::number(r.uncertain),
                                     QString(r.error).replace(u'\n', u' ')};
            for (int c = 0; c < values.size(); ++c) {
                m_history->setItem(i, c, cell(values.at(c)));
            }
        }
        fitColumns(m_history);
    }

    void ReminderWindow::BtnNewClick()
    {
        Reminder fresh;
        // The name is cleared explicitly before the fresh reminder is shown.
        fresh.name.clear();
        // The id is set before showReminder, so the criterionChanged call inside it already acts
        // on the filters.
        m_editingId = 0;
        fillChoices(); // lines and groups added since the window opened
        // fillChoices runs first, so selectData searches the freshly read lists.
        showReminder(fresh);
        setEditing(true);
        m_name->setFocus();
    }

    void ReminderWindow::BtnEditClick()
    {
        const int row = currentRow();
        if (row < 0) {
            return;
        }
        // The stored id is kept, so editedReminder gives save that id and not 0.
        m_editingId = m_reminders.at(row).id;
        fillChoices();
        showReminder(m_reminders.at(row));
        setEditing(true);
    }

    void ReminderWindow::BtnCancelClick()
    {
        setEditing(false);
        // Leaving edit mode and then running selectionChanged refills the editor from the stored
        // reminder, throwing away the typed values.
        selectionChanged();
    }

    QString ReminderWindow::discardQuestion()
    {
        return QStringLiteral("یادآوری در حال ویرایش ذخیره نشده است. بدون ذخیره بسته شود؟");
    }

    void ReminderWindow::reject()
    {
        // The question comes only while a reminder is being entered or edited; otherwise the
        // dialog closes at once.
        if (m_editingId >= 0) {
            if (!MessageBox::question(this, discardQuestion())) {
                return; // the operator goes on typing
            }
            BtnCancelClick();
        }
        QDialog::reject();
    }

    void ReminderWindow::BtnSaveClick()
    {
        if (m_editingId < 0) {
            return; // nothing is being edited
        }
        const Reminder r = editedReminder();
        // An empty result from check means accepted. Otherwise the refusal text is shown and
        // editing goes on with the typed values kept.
        if (const QString refusal = reminder::check(r); !refusal.isEmpty()) {
            MessageBox::warning(this, refusal);
            return;
        }
        int id = 0;
        if (!ui::guarded(
                this,
                [&] { id = ReminderStore(m_data.database()).save(r); },
                ui::OnFailure().lead(QStringLiteral(".یادآوری ثبت نشد\n")))) {
            return;
        }
        // Leaving edit mode before reload lets the selectionChanged in reload show the stored
        // reminder read-only.
        setEditing(false);
        reload();
        // The id returned by save selects the saved row, including a new reminder whose id was
        // unknown before saving. Signals are not blocked here, so the editor and history follow
        // the selection.
        for (int i = 0; i < m_reminders.size(); ++i) {
            if (m_reminders.at(i).id == id) {
                m_grid->setCurrentCell(i, 0);
            }
        }
        MessageBox::information(this, QStringLiteral("اطلاعات با موفقیت ثبت گردید."));
    }

    void ReminderWindow::BtnDeleteClick()
    {
        const int row = currentRow();
        if (row < 0) {
            return;
        }
        // r points into m_reminders, which stays valid until the reload at the end replaces the
        // list.
        const Reminder& r = m_reminders.at(row);
        if (!MessageBox::question(this, QStringLiteral("یادآوری «%1» و سابقه اجرای آن حذف شود؟").arg(r.name))) {
            return;
        }
        if (!ui::guarded(
                this,
                [&] { ReminderStore(m_data.database()).remove(r.id); },
                ui::OnFailure().lead(QStringLiteral(".یادآوری حذف نشد\n")))) {
            return;
        }
        reload();
    }

    void ReminderWindow::BtnEnableClick()
    {
        const int row = currentRow();
        if (row < 0) {
            return;
        }
        const Reminder& r = m_reminders.at(row);
        // The new flag is the negation of the flag read at the last reload. The reload afterwards
        // selects the same id again through keep.
        if (!ui::guarded(this, [&] { ReminderStore(m_data.database()).setEnabled(r.id, !r.enabled); })) {
            return;
        }
        reload();
    }

    void ReminderWindow::BtnReleaseClick()
    {
        const int row = currentRow();
        if (row < 0) {
            return;
        }
        const Reminder& r = m_reminders.at(row);
        if (!MessageBox::question(
                this,
                QStringLiteral("اجرای امروز یادآوری «%1» در حال اجرا ثبت شده است. اگر برنامه ای که آن را اجرا "
                               "می کرد بسته شده یا از کار افتاده است، آزاد شود تا در دور بعد ادامه یابد؟\n"
                               "شماره هایی که پیام گرفته اند دوباره پیام نمی گیرند.")
                    .arg(r.name))) {
            return;
        }
        if (!ui::guarded(this, [&] {
                const QString day = ReminderRunner::jalaliToday(today());
                // The day comes from today(), which may be fixed. The stamp is that day text, a
                // space, and the clock's current time.
                ReminderStore(m_data.database())
                    .release(r.id, day, day + u' ' + Clock::now().time().toString(QStringLiteral("HH:mm:ss")));
            })) {
            return;
        }
        // Only the history is refreshed; the reminder list itself does not change.
        showHistory();
    }

    void ReminderWindow::BtnPreviewClick()
    {
        const int row = currentRow();
        if (row < 0) {
            return;
        }
        QList<ReminderRow> rows;
        if (!ui::guarded(
                this,
                [&] { rows = ReminderRunner(m_data, m_settings, QString()).preview(m_reminders.at(row), today()); },
                ui::OnFailure().lead(QStringLiteral(".لیست امروز خوانده نشد\n")))) {
            return;
        }
        m_previewGrid->setRowCount(int(rows.size()));
        int send = 0;
        // send counts only rows whose fate is Send. Example: 10 rows, 7 of them Send, gives a
        // label with 10 rows and 7 messages.
        for (int i = 0; i < rows.size(); ++i) {
            const ReminderRow& r = rows.at(i);
            send += r.fate == RowFate::Send ? 1 : 0;
            m_previewGrid->setItem(i, 0, cell(r.mob));
            m_previewGrid->setItem(i, 1, cell(r.name));
            m_previewGrid->setItem(i, 2, cell(rowFateCaption(r.fate)));
            m_previewGrid->setItem(i, 3, cell(QString(r.text).replace(u'\n', u' ')));
            if (r.fate != RowFate::Send) {
                for (int c = 0; c < 4; ++c) {
                    // Black-listed rows are orange, Invalid and BadText rows pale yellow, and
                    // other rows that are not sent light grey. Each cell is a new item, so a
                    // colour from an earlier preview never carries over.
                    m_previewGrid->item(i, c)->setBackground(r.fate == RowFate::BlackListed ? QColor(255, 128, 0)
                                                             : r.fate == RowFate::Invalid || r.fate == RowFate::BadText
                                                                 ? QColor(254, 252, 175)
                                                                 : QColor(225, 225, 225));
                }
            }
        }
        m_previewCounts->setText(QStringLiteral("پیش نمایش %1 (هیچ پیامی ارسال نمی شود): %2 ردیف، %3 پیام ارسال می شود")
                                     .arg(ReminderRunner::jalaliToday(today()))
                                     .arg(rows.size())
                                     .arg(send));
        // Switches to the preview tab, index 0, so the new list is in view.
        m_tabs->setCurrentIndex(0);
    }

} // namespace venor
