/*
 * Lets the operator define, edit and delete automatic reply rules, and shows the replies sent
 * under the selected rule. The dialog shows two shared DataModule datasets: the rule list,
 * reloaded by BAuto_ResClick from the status radios and search text, and one rule's sent replies,
 * reloaded by BSendClick. m_state moves between Browse, Insert and Edit. In Browse the definition
 * fields follow the current grid row; in Insert and Edit they hold the operator's text and
 * m_editedId names the rule to save. Button1Click and Button2Click swap the button sets to match,
 * and only BSaveClick and BCancelClick set the state back to Browse.
 */
#include "AutoResponseWindow.h"
#include "DigitInput.h"
#include "TextDirection.h"

#include "Controls.h"
#include "DataModule.h"
#include "DateBox.h"
#include "Error.h"
#include "GridColumns.h"
#include "Guarded.h"
#include "MessageBox.h"
#include "StatusNote.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace venor
{

    const QString AutoResponseWindow::kCaption = QStringLiteral("منشی پیام کوتاه");
    const QString AutoResponseWindow::kPeriodMissing = QStringLiteral("بازه زمانی پاسخ خودکار را وارد نمایید");
    const QString AutoResponseWindow::kDeleteQuestion = QStringLiteral("آیا برای حذف رکورد مورد نظر مطمئن هستید؟");
    const QString AutoResponseWindow::kDiscardQuestion =
        QStringLiteral("پاسخ خودکار در حال ویرایش ذخیره نشده است. بدون ذخیره بسته شود؟");
    const QString AutoResponseWindow::kSavedNote = QStringLiteral("پاسخ خودکار ذخیره شد.");

    namespace
    {
        // Each entry pairs a column name with its width; showGridColumns applies them again after
        // every reload.
        const QList<GridColumn> kRuleColumns{{QStringLiteral("ID"), 45},
                                             {QStringLiteral("Receive_Text"), 170},
                                             {QStringLiteral("Response_Text"), 250},
                                             {QStringLiteral("BEGIN_DT"), 85},
                                             {QStringLiteral("END_DT"), 85},
                                             {QStringLiteral("Sts"), 70}};
        // The replies' stored ID stays hidden: the grid's own row numbers count them.
        const QList<GridColumn> kReplyColumns{{QStringLiteral("TO_NUM"), 110},
                                              {QStringLiteral("SMS_TEXT"), 280},
                                              {QStringLiteral("SEND_DT"), 85},
                                              {QStringLiteral("STS"), 120}};

        // Grids are read-only and select one whole row, so the current row always names a single
        // rule or reply; the row height follows the font.
        QTableView* makeGrid(QWidget* parent, const char* name)
        {
            auto* grid = new QTableView(parent);
            grid->setObjectName(QString::fromLatin1(name));
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
            grid->setSelectionBehavior(QAbstractItemView::SelectRows);
            grid->setSelectionMode(QAbstractItemView::SingleSelection);
            grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
            return grid;
        }

    } // namespace

    AutoResponseWindow::AutoResponseWindow(DataModule& data, QWidget* parent)
        : QDialog(parent)
        , m_data(data)
        , m_definition(new QGroupBox(QStringLiteral(" تعریف حالت پاسخ جدید "), this))
        , m_receive(new QLineEdit(m_definition))
        , m_response(new QLineEdit(m_definition))
        , m_begin(new QLineEdit(m_definition))
        , m_end(new QLineEdit(m_definition))
        , m_status(new QComboBox(m_definition))
        , m_rules(makeGrid(this, "DBGrid1"))
        , m_filter(new QButtonGroup(this))
        , m_searchBy(new QComboBox(this))
        , m_search(new QLineEdit(this))
        , m_replies(makeGrid(this, "DBGrid2"))
        , m_count(new QLabel(QStringLiteral("تعداد پیام:"), this))
        , m_new(ui::button("BNew", QStringLiteral("جدید    "), this, ui::EnterKey::NeverPresses))
        , m_edit(ui::button("BEdit", QStringLiteral("ویرایش  "), this, ui::EnterKey::NeverPresses))
        , m_delete(ui::button("BDelete", QStringLiteral("حذف"), this, ui::EnterKey::NeverPresses))
        , m_save(ui::button("BSave", QStringLiteral("ثبت    "), this, ui::EnterKey::NeverPresses))
        , m_cancel(ui::button("BCancel", QStringLiteral("لغو    "), this, ui::EnterKey::NeverPresses))
    {
        setObjectName(QStringLiteral("FResponse"));
        setPersianText(m_receive);
        setPersianText(m_response);
        setWindowTitle(kCaption);
        setLayoutDirection(Qt::RightToLeft);
        setModal(true);

        // 1. The definition group.
        m_definition->setObjectName(QStringLiteral("GroupBox1"));
        m_receive->setObjectName(QStringLiteral("DBEdit1"));
        m_receive->setMaxLength(250);
        m_response->setObjectName(QStringLiteral("DBEdit2"));
        m_response->setMaxLength(250);
        m_begin->setObjectName(QStringLiteral("DBEdit3"));
        m_end->setObjectName(QStringLiteral("DBEdit4"));
        // The date boxes pass through foldDigitsWhileTyping and are laid out left to right,
        // whatever the dialog's direction.
        foldDigitsWhileTyping(m_begin);
        foldDigitsWhileTyping(m_end);
        for (QLineEdit* box : {m_begin, m_end}) {
            box->setLayoutDirection(Qt::LeftToRight);
            box->setMaxLength(20);
        }
        m_status->setObjectName(QStringLiteral("DBComboBox1"));
        // The status box is editable, so a status other than the two listed ones can be typed, up
        // to 50 characters.
        m_status->setEditable(true);
        m_status->addItems({AutoResponseRepository::kActive, AutoResponseRepository::kInactive});
        m_status->lineEdit()->setMaxLength(50);
        // Labels sit in column 0 and the edits span the columns beside them; columns 1 and 3 take
        // the spare width.
        auto* definition = new QGridLayout(m_definition);
        definition->addWidget(new QLabel(QStringLiteral("متن دریافتی:"), m_definition), 0, 0);
        definition->addWidget(m_receive, 0, 1, 1, 3);
        definition->addWidget(new QLabel(QStringLiteral("*=هر متنی"), m_definition), 0, 4);
        definition->addWidget(new QLabel(QStringLiteral("متن پاسخ:"), m_definition), 1, 0);
        definition->addWidget(m_response, 1, 1, 1, 4);
        definition->addWidget(new QLabel(QStringLiteral("تاریخ اعتبار پاسخ از:"), m_definition), 2, 0);
        definition->addWidget(m_begin, 2, 1);
        definition->addWidget(new QLabel(QStringLiteral("تا:"), m_definition), 2, 2);
        definition->addWidget(m_end, 2, 3);
        definition->addWidget(new QLabel(QStringLiteral("وضعیت پاسخ:"), m_definition), 3, 0);
        definition->addWidget(m_status, 3, 1);
        definition->setColumnStretch(1, 1);
        definition->setColumnStretch(3, 1);

        // 2. The rules.
        auto* rulesGroup = new QGroupBox(QStringLiteral(" لیست حالتهای پاسخ "), this);
        rulesGroup->setObjectName(QStringLiteral("GroupBox2"));
        // The grid shows the shared rule dataset directly, so reopening that dataset elsewhere
        // refreshes this grid.
        m_rules->setModel(m_data.QT_Auto_Response);
        auto* filterBox = new QGroupBox(rulesGroup);
        filterBox->setObjectName(QStringLiteral("RadioGroup1"));
        auto* filterLayout = new QHBoxLayout(filterBox);
        const QStringList statuses{AutoResponseRepository::kActive, AutoResponseRepository::kInactive};
        // Button ids 0 and 1 follow the order of statuses, and BAuto_ResClick maps them back
        // through checkedId.
        for (int i = 0; i < statuses.size(); ++i) {
            auto* radio = new QRadioButton(statuses[i], filterBox);
            radio->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
            m_filter->addButton(radio, i);
            filterLayout->addWidget(radio);
        }
        m_searchBy->setObjectName(QStringLiteral("ComboBox1"));
        m_search->setObjectName(QStringLiteral("Edit1"));
        m_search->setPlaceholderText(QStringLiteral("متن دریافتی یا متن پاسخ"));
        auto* searchRow = new QHBoxLayout;
        searchRow->addWidget(filterBox);
        searchRow->addWidget(new QLabel(QStringLiteral("جستجو بر اساس:"), rulesGroup));
        searchRow->addWidget(m_searchBy);
        searchRow->addWidget(m_search, 1);
        auto* rulesLayout = new QVBoxLayout(rulesGroup);
        rulesLayout->addLayout(searchRow);
        rulesLayout->addWidget(m_rules, 1);

        // 3. The replies of the current rule.
        auto* repliesGroup = new QGroupBox(QStringLiteral(" پیامهای پاسخ ارسال شده "), this);
        repliesGroup->setObjectName(QStringLiteral("GroupBox3"));
        m_replies->setModel(m_data.QT_sms_Sendbox);
        showNumbersLeftToRight(m_replies); // a black-listed number's mask after its digits
        auto* summary = new QGroupBox(QStringLiteral(" خلاصه آمار "), repliesGroup);
        summary->setObjectName(QStringLiteral("GroupBox4"));
        m_count->setObjectName(QStringLiteral("lbl_msg"));
        auto* summaryLayout = new QVBoxLayout(summary);
        summaryLayout->addWidget(m_count);
        summaryLayout->addStretch(1);
        auto* repliesLayout = new QHBoxLayout(repliesGroup);
        repliesLayout->addWidget(m_replies, 1);
        repliesLayout->addWidget(summary);

        // 4. The buttons.
        auto* buttons = new QHBoxLayout;
        for (QPushButton* button : {m_new, m_edit, m_delete, m_save, m_cancel}) {
            buttons->addWidget(button);
        }
        buttons->addStretch(1);

        // The rules area takes three parts of the spare height and the replies area two.
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_definition);
        layout->addLayout(buttons);
        layout->addWidget(rulesGroup, 3);
        layout->addWidget(repliesGroup, 2);

        connect(m_new, &QPushButton::clicked, this, &AutoResponseWindow::BNewClick);
        connect(m_edit, &QPushButton::clicked, this, &AutoResponseWindow::BEditClick);
        connect(m_save, &QPushButton::clicked, this, &AutoResponseWindow::BSaveClick);
        connect(m_cancel, &QPushButton::clicked, this, &AutoResponseWindow::BCancelClick);
        connect(m_delete, &QPushButton::clicked, this, &AutoResponseWindow::BDeleteClick);
        connect(m_rules, &QTableView::clicked, this, &AutoResponseWindow::DBGrid1CellClick);
        // Dates are normalised when focus leaves a box; BSaveClick repeats this for a box that
        // still holds typed text.
        connect(m_begin, &QLineEdit::editingFinished, this, [this] { dateBox::normalise(m_begin, this); });
        connect(m_end, &QLineEdit::editingFinished, this, [this] { dateBox::normalise(m_end, this); });
        connect(m_search, &QLineEdit::returnPressed, this, &AutoResponseWindow::BAuto_ResClick);
        // Reopening a dataset resets its model, so its columns are laid out again after every
        // reload.
        connect(m_data.QT_Auto_Response, &QAbstractItemModel::modelReset, this, &AutoResponseWindow::applyColumns);
        connect(m_data.QT_sms_Sendbox, &QAbstractItemModel::modelReset, this, [this] {
            showGridColumns(m_replies, kReplyColumns);
        });
        // The fields follow the row only while browsing, so moving in the grid never overwrites
        // text being entered or edited.
        connect(m_rules->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
            if (m_state == State::Browse) {
                showRule(currentRule());
            }
        });
        enableWithRows(m_rules, {m_edit, m_delete}); // they act on the current rule
        // The dialog starts in browse mode, with the definition group disabled and Save and Cancel
        // hidden.
        Button2Click();
        resize(900, 680);
    }

    void AutoResponseWindow::applyColumns()
    {
        showGridColumns(m_rules, kRuleColumns);
    }

    void AutoResponseWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        // Reopening the dialog drops any unsaved edit without asking, then clears the search and
        // the status filter before loading.
        if (m_state != State::Browse) {
            BCancelClick();
        }
        m_searchBy->setCurrentIndex(-1);
        m_search->clear();
        if (m_filter->checkedButton()) {
            // An exclusive group does not let its checked button be unchecked, so exclusivity is
            // lifted for the uncheck and restored right after.
            m_filter->setExclusive(false);
            m_filter->checkedButton()->setChecked(false);
            m_filter->setExclusive(true);
        }
        BAuto_ResClick();
        BSendClick();
    }

    void AutoResponseWindow::BAuto_ResClick()
    {
        // checkedId is -1 when no radio is checked, which gives an empty status; ids 0 and 1 pick
        // the two status texts.
        const int item = m_filter->checkedId();
        const QString status = item == 0   ? AutoResponseRepository::kActive
                               : item == 1 ? AutoResponseRepository::kInactive
                                           : QString();
        const BoundStatement s = AutoResponseRepository::rulesStatement(status, m_search->text().trimmed());
        ui::guarded(this, [&] {
            m_data.QT_Auto_Response->open(m_data.database(), s.sql, s.binds);
            m_data.QT_Auto_Response->fetchAll();
        });
        // After a reload the first rule becomes current; with no rules the fields are cleared.
        if (m_data.QT_Auto_Response->rowCount() > 0) {
            selectRow(0);
        } else {
            showRule({});
        }
    }

    void AutoResponseWindow::selectRow(int row)
    {
        // The index points at the row's ID column. showRule is also called directly, in case the
        // row was already current and no row change is signalled.
        m_rules->setCurrentIndex(
            m_data.QT_Auto_Response->index(row, m_data.QT_Auto_Response->columnIndex(QStringLiteral("ID"))));
        if (m_state == State::Browse) {
            showRule(currentRule());
        }
    }

    AutoResponseRule AutoResponseWindow::currentRule(bool* found) const
    {
        const Dataset* rules = m_data.QT_Auto_Response;
        const int row = m_rules->currentIndex().row();
        // found, when asked for, tells a real row from the empty rule returned when there is no
        // valid selection.
        if (found) {
            *found = row >= 0 && row < rules->rowCount();
        }
        if (row < 0 || row >= rules->rowCount()) {
            return {};
        }
        return {rules->value(row, QStringLiteral("ID")).toLongLong(),
                rules->value(row, QStringLiteral("Receive_Text")).toString(),
                rules->value(row, QStringLiteral("Response_Text")).toString(),
                rules->value(row, QStringLiteral("BEGIN_DT")).toString(),
                rules->value(row, QStringLiteral("END_DT")).toString(),
                rules->value(row, QStringLiteral("Sts")).toString()};
    }

    void AutoResponseWindow::showRule(const AutoResponseRule& rule)
    {
        m_receive->setText(rule.receiveText);
        m_response->setText(rule.responseText);
        m_begin->setText(rule.beginDate);
        m_end->setText(rule.endDate);
        m_status->setCurrentText(rule.status);
    }

    AutoResponseRule AutoResponseWindow::shownRule() const
    {
        // In Browse the id comes from the grid row; in Insert and Edit it is the id fixed when
        // editing began, so grid moves cannot change which rule is saved. Texts are kept as typed,
        // and only the dates are trimmed, so blank date boxes count as empty.
        const qint64 id = m_state == State::Browse ? currentRule().id : m_editedId;
        return {id,
                m_receive->text(),
                m_response->text(),
                m_begin->text().trimmed(),
                m_end->text().trimmed(),
                m_status->currentText()};
    }

    void AutoResponseWindow::BSendClick()
    {
        // In Insert the new rule's id is used, so the list shows that rule's replies; with no
        // current row, currentRule gives id 0.
        const qint64 id = m_state == State::Insert ? m_editedId : currentRule().id;
        const BoundStatement s = AutoResponseRepository::repliesStatement(id);
        ui::guarded(this, [&] {
            m_data.QT_sms_Sendbox->open(m_data.database(), s.sql, s.binds);
            m_data.QT_sms_Sendbox->fetchAll();
            // The label is set only after the reload succeeds, so a failed load leaves the old
            // count shown.
            m_count->setText(QStringLiteral("تعداد پیام: ") + QString::number(m_data.QT_sms_Sendbox->rowCount()));
        });
    }

    void AutoResponseWindow::DBGrid1CellClick()
    {
        // Clicking a rule reloads its replies; moving the row by keyboard refreshes the fields but
        // not the replies.
        BSendClick();
    }

    void AutoResponseWindow::Button1Click()
    {
        // Edit mode: only Save and Cancel are visible, and the definition fields accept input.
        m_new->setVisible(false);
        m_edit->setVisible(false);
        m_delete->setVisible(false);
        m_save->setVisible(true);
        m_cancel->setVisible(true);
        m_definition->setEnabled(true);
    }

    void AutoResponseWindow::Button2Click()
    {
        // Browse mode, the reverse of Button1Click.
        m_new->setVisible(true);
        m_edit->setVisible(true);
        m_delete->setVisible(true);
        m_save->setVisible(false);
        m_cancel->setVisible(false);
        m_definition->setEnabled(false);
    }

    void AutoResponseWindow::BNewClick()
    {
        // The rules are reloaded before a new id is drawn; if newRuleId fails, the dialog stays in
        // Browse.
        BAuto_ResClick();
        if (!ui::guarded(this, [&] { m_editedId = AutoResponseRepository(m_data.database()).newRuleId(); })) {
            return;
        }
        // The state changes before BSendClick, so the reply list is loaded for the new id and not
        // for the current row.
        m_state = State::Insert;
        showRule({m_editedId, {}, {}, {}, {}, {}});
        BSendClick();
        Button1Click();
        m_receive->setFocus();
    }

    void AutoResponseWindow::BEditClick()
    {
        bool found = false;
        const AutoResponseRule rule = currentRule(&found);
        // Edit needs a real current row; its id goes into m_editedId, so later row changes do not
        // redirect the save.
        if (!found) {
            return;
        }
        m_editedId = rule.id;
        m_state = State::Edit;
        showRule(rule);
        Button1Click();
        m_receive->setFocus();
    }

    void AutoResponseWindow::BSaveClick()
    {
        if (m_state == State::Browse) {
            return;
        }
        // The date boxes are normalised when the focus leaves them; a save straight from a box
        // takes its typed text the same way.
        if (!dateBox::normalise(m_begin, this) || !dateBox::normalise(m_end, this)) {
            return; // still entering or editing: the box said why the date is refused
        }
        const AutoResponseRule rule = shownRule();
        // Both ends of the period are required before anything is written.
        if (rule.beginDate.isEmpty() || rule.endDate.isEmpty()) {
            MessageBox::information(this, kPeriodMissing);
            return;
        }
        if (!ui::guarded(this, [&] {
                AutoResponseRepository repo(m_data.database());
                // m_state picks insert or update; a failed save keeps the state and the typed
                // fields, so the operator can correct them and save again.
                if (m_state == State::Insert) {
                    repo.insertRule(rule);
                } else {
                    repo.updateRule(rule);
                }
            })) {
            return; // still entering or editing
        }
        // After a save the list is reloaded and the saved rule is found again by id, since its row
        // may have moved; if the filter hides it, the first row stays current.
        m_state = State::Browse;
        statusNote::show(this, kSavedNote);
        Button2Click();
        BAuto_ResClick();
        for (int row = 0; row < m_data.QT_Auto_Response->rowCount(); ++row) {
            if (m_data.QT_Auto_Response->value(row, QStringLiteral("ID")).toLongLong() == rule.id) {
                selectRow(row);
                break;
            }
        }
        BSendClick();
    }

    void AutoResponseWindow::reject()
    {
        // Escape or the window's close button while editing asks first; declining keeps the dialog
        // open with the edit intact.
        if (m_state != State::Browse) {
            if (!MessageBox::question(this, kDiscardQuestion)) {
                return; // the operator goes on typing
            }
            BCancelClick();
        }
        QDialog::reject();
    }

    void AutoResponseWindow::BCancelClick()
    {
        // Cancel reloads the fields from the current row, discarding the typed text, and refreshes
        // the replies for that row.
        m_state = State::Browse;
        Button2Click();
        showRule(currentRule());
        BSendClick();
    }

    void AutoResponseWindow::BDeleteClick()
    {
        bool found = false;
        const AutoResponseRule rule = currentRule(&found);
        // Nothing is deleted without a current row and the operator's confirmation.
        if (!found || !MessageBox::question(this, kDeleteQuestion)) {
            return;
        }
        if (!ui::guarded(this, [&] { AutoResponseRepository(m_data.database()).deleteRule(rule.id); })) {
            return;
        }
        // After a delete both lists are reloaded, and the first remaining rule becomes current.
        BAuto_ResClick();
        BSendClick();
    }

} // namespace venor
