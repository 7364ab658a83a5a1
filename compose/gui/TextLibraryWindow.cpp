/*
 * Shows the stored message texts of the shared QP_SMS_TEXT dataset in a grid, filtered by type,
 * and lets the operator compose a text from field placeholders, save it as a new row, delete rows
 * and hand a chosen text to the caller. Every change to the list goes through Button1Click, which
 * reopens the dataset with the SQL and binds from textlibrary::listSql for the checked filter and
 * then puts the cursor on the first row. In the database, texts keep CR LF line breaks; in the
 * editor they use LF, and DBGrid1CellClick and BitBtn3Click convert between the two. The length
 * limit is held in m_memoMax, and enforceMemoLimit applies it after every change to the editor's
 * text.
 */
#include "TextLibraryWindow.h"

#include "DataModule.h"
#include "Dataset.h"
#include "Error.h"
#include "GridColumns.h"
#include "GridNavigator.h"
#include "Guarded.h"
#include "MessageBox.h"
#include "RuntimeSettings.h"
#include "StatusNote.h"
#include "TextCut.h"
#include "TextDirection.h"
#include "TextLibrary.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

namespace venor
{

    namespace
    {
        // The list's three columns, each with the number showGridColumns gets for it; they are
        // applied again on every model reset, and every Button1Click causes one by reopening the
        // dataset.
        const QList<GridColumn> kColumns{{QStringLiteral("TextID"), 60},
                                         {QStringLiteral("TextDsc"), 560},
                                         {QStringLiteral("TextType"), 110}};
    } // namespace

    // m_list is the DataModule's QP_SMS_TEXT dataset: the dialog shows and reloads it but neither
    // creates nor deletes it.
    TextLibraryWindow::TextLibraryWindow(DataModule& data, RuntimeSettings& settings, QWidget* parent)
        : QDialog(parent)
        , m_data(data)
        , m_settings(settings)
        , m_list(data.QP_SMS_TEXT)
        , m_memo(new QPlainTextEdit(this))
        , m_type(new QComboBox(this))
        , m_field(new QComboBox(this))
        , m_insertField(new QPushButton(QStringLiteral("درج فیلد    "), this))
        , m_save(new QPushButton(QStringLiteral("ثبت پیام        "), this))
        , m_limit(new QCheckBox(QStringLiteral("محدودیت طول پیام"), this))
        , m_grid(new QTableView(this))
        , m_filter(new QButtonGroup(this))
        , m_choose(new QPushButton(QStringLiteral("انتخاب پیام   "), this))
        // The list is not edited in place: a text is changed by taking it into the box above and
        // saving it as a new row. Edit, post and cancel keep their places but do nothing.
        , m_navigator(new GridNavigator(m_grid, m_list, {}, this))
    {
        setObjectName(QStringLiteral("FText"));
        setWindowTitle(QStringLiteral("پیامهای پر کاربرد"));
        setModal(true);

        // New text.
        auto* newGroup = new QGroupBox(QStringLiteral(" تعریف پیام جدید "), this);
        newGroup->setObjectName(QStringLiteral("GroupBox1"));
        auto* memoLabel = new QLabel(QStringLiteral("متن پیام:"), newGroup);
        m_memo->setObjectName(QStringLiteral("MEMO1"));
        setPersianText(m_memo); // a text that starts with {NTH2} is still a Persian text
        m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_memo->setMinimumHeight(90);
        memoLabel->setBuddy(m_memo);
        auto* typeLabel = new QLabel(QStringLiteral("نوع پیام:"), newGroup);
        m_type->setObjectName(QStringLiteral("ComboBox2"));
        // The box is editable so a type can be typed, but NoInsert keeps typed text out of the
        // items. BitBtn3Click looks the text up among the items, so an unknown type gets index -1
        // and the prompt gets index 0, and saveRefusal receives either.
        m_type->setEditable(true);
        m_type->setInsertPolicy(QComboBox::NoInsert);
        m_type->addItem(textlibrary::prompt());
        m_type->addItems(textlibrary::types());
        m_type->setCurrentIndex(0);
        typeLabel->setBuddy(m_type);
        auto* fieldLabel = new QLabel(QStringLiteral("انتخاب فیلد:"), newGroup);
        m_field->setObjectName(QStringLiteral("ComboBox1"));
        // Item 0 is the prompt and item k is fields()[k-1]; BitBtn2Click passes the combo index
        // unchanged to appendField.
        m_field->addItem(textlibrary::prompt());
        for (const textlibrary::Field& field : textlibrary::fields()) {
            m_field->addItem(field.caption);
        }
        m_field->setMaxVisibleItems(10);
        m_field->setCurrentIndex(0);
        fieldLabel->setBuddy(m_field);
        m_insertField->setObjectName(QStringLiteral("BitBtn2"));
        m_save->setObjectName(QStringLiteral("BitBtn3"));
        m_limit->setObjectName(QStringLiteral("CheckBox1"));

        auto* newLayout = new QGridLayout(newGroup);
        newLayout->addWidget(memoLabel, 0, 0, Qt::AlignTop);
        newLayout->addWidget(m_memo, 0, 1, 4, 1);
        newLayout->addWidget(typeLabel, 0, 2);
        newLayout->addWidget(m_type, 0, 3);
        newLayout->addWidget(fieldLabel, 1, 2);
        newLayout->addWidget(m_field, 1, 3);
        newLayout->addWidget(m_insertField, 1, 4);
        newLayout->addWidget(m_save, 2, 3);
        newLayout->addWidget(m_limit, 3, 3);
        newLayout->setColumnStretch(1, 1);

        // Type filter: "همه" and the seven types in eight columns.
        auto* filterGroup = new QGroupBox(QStringLiteral("فیلتر بر اساس نوع پیام"), this);
        filterGroup->setObjectName(QStringLiteral("RadioGroup1"));
        auto* filterLayout = new QHBoxLayout(filterGroup);
        const QStringList filterItems = textlibrary::filterItems();
        // Each radio button's id is its position in filterItems, which filterType relies on to
        // read the item back.
        for (int i = 0; i < filterItems.size(); ++i) {
            auto* radio = new QRadioButton(filterItems.at(i), filterGroup);
            radio->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
            m_filter->addButton(radio, i);
            filterLayout->addWidget(radio);
        }
        // The filter is set only here, so the chosen filter stays across showings; id 0 gives
        // listSql an empty type.
        m_filter->button(0)->setChecked(true);

        // List.
        auto* listGroup = new QGroupBox(QStringLiteral("لیست پیامها"), this);
        listGroup->setObjectName(QStringLiteral("GroupBox2"));
        m_grid->setObjectName(QStringLiteral("DBGrid1"));
        m_grid->setModel(m_list);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
        auto* listLayout = new QVBoxLayout(listGroup);
        listLayout->addWidget(m_grid, 1);

        m_choose->setObjectName(QStringLiteral("BitBtn1"));
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(m_choose);
        bottom->addStretch(1);
        bottom->addWidget(m_navigator);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(newGroup);
        layout->addWidget(filterGroup);
        layout->addWidget(listGroup, 1);
        layout->addLayout(bottom);

        // None of the three buttons becomes the dialog's default, so Enter pressed in the editable
        // type box does not save, insert or choose.
        for (QPushButton* button : {m_insertField, m_save, m_choose}) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
        connect(m_insertField, &QPushButton::clicked, this, &TextLibraryWindow::BitBtn2Click);
        connect(m_save, &QPushButton::clicked, this, &TextLibraryWindow::BitBtn3Click);
        connect(m_choose, &QPushButton::clicked, this, &TextLibraryWindow::BitBtn1Click);
        connect(m_limit, &QCheckBox::clicked, this, &TextLibraryWindow::CheckBox1Click);
        connect(m_filter, &QButtonGroup::idClicked, this, [this] { Button1Click(); });
        connect(m_grid, &QTableView::clicked, this, &TextLibraryWindow::DBGrid1CellClick);
        // Typing, pasting and every setPlainText in the other slots pass through the limit.
        connect(m_memo, &QPlainTextEdit::textChanged, this, &TextLibraryWindow::enforceMemoLimit);
        connect(m_list, &QAbstractItemModel::modelReset, this, [this] {
            showGridColumns(m_grid, kColumns);
            updateNavigator();
        });
        // This is connected after setModel, because setting a model gives the view a new selection
        // model; a connection made earlier would listen to the old one.
        connect(
            m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TextLibraryWindow::updateNavigator);
        connect(m_navigator, &GridNavigator::deleteClicked, this, &TextLibraryWindow::deleteCurrent);
        connect(m_navigator, &GridNavigator::refreshClicked, this, [this] { Button1Click(); });

        resize(900, 620);
        updateNavigator();
    }

    // Called on current-row changes, on model resets and after each load, so the choose button is
    // enabled only while a row is current.
    void TextLibraryWindow::updateNavigator()
    {
        m_navigator->updateButtons();
        m_choose->setEnabled(m_grid->currentIndex().row() >= 0);
    }

    QString TextLibraryWindow::filterType() const
    {
        // Id 0 (the first item) and -1 (no button checked) both give an empty type; any other id
        // gives that item's text, e.g. id 2 gives filterItems()[2].
        const int id = m_filter->checkedId();
        return id > 0 ? textlibrary::filterItems().at(id) : QString();
    }

    void TextLibraryWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        // Spontaneous shows come from the window system; only a show made by the program reloads
        // the list and resets the memo limit.
        if (event->spontaneous()) {
            return;
        }
        Button1Click();
        // The check box shows this run's last choice, not the stored flag.
        setMemoMaxLength(textlibrary::maxLengthFor(m_settings.sms_text_limit));
    }

    bool TextLibraryWindow::Button1Click()
    {
        QVariantMap binds;
        const QString sql = textlibrary::listSql(filterType(), &binds);
        // On failure, the callback passed through OnFailure refreshes the buttons, and the false
        // result tells deleteCurrent not to reposition.
        if (!ui::guarded(
                this, [&] { m_list->open(m_data.database(), sql, binds); }, ui::OnFailure().first([&] {
                    updateNavigator();
                }))) {
            return false;
        }
        // This only moves the cursor to the first row so that a row is current and can be chosen;
        // the memo keeps its text, since DBGrid1CellClick answers clicks alone.
        if (m_list->rowCount() > 0) {
            m_grid->setCurrentIndex(m_list->index(0, m_list->columnIndex(QStringLiteral("TextDsc"))));
        }
        // Still needed for an empty list, where setCurrentIndex is skipped and no current-row
        // signal arrives.
        updateNavigator();
        return true;
    }

    void TextLibraryWindow::BitBtn2Click()
    {
        // appendField receives the combo index, with 0 being the prompt. The memo is rewritten
        // only when the text changed, and that rewrite passes through enforceMemoLimit, so a
        // placeholder that runs past the limit is cut.
        const QString text = textlibrary::appendField(m_memo->toPlainText(), m_field->currentIndex());
        if (text != m_memo->toPlainText()) {
            m_memo->setPlainText(text);
            m_memo->moveCursor(QTextCursor::End);
        }
    }

    void TextLibraryWindow::BitBtn3Click()
    {
        const QString text = m_memo->toPlainText();
        // A typed type counts only when it is one of the items.
        int typeIndex = m_type->findText(m_type->currentText(), Qt::MatchExactly);
        // A non-empty refusal is the message shown to the operator, and it stops the save.
        const QString refusal = textlibrary::saveRefusal(text, typeIndex);
        if (!refusal.isEmpty()) {
            MessageBox::information(this, refusal);
            return;
        }
        // The editor's LF breaks are stored as CR LF, so "a\nb" is saved as "a\r\nb"; the replace
        // works on a copy because text is const.
        if (!ui::guarded(this, [&] {
                textlibrary::save(m_data.database(),
                                  QString(text).replace(u'\n', QStringLiteral("\r\n")),
                                  m_type->itemText(typeIndex));
            })) {
            return;
        }
        statusNote::show(this, QStringLiteral("متن پیام در «%1» ذخیره شد.").arg(m_type->itemText(typeIndex)));
        Button1Click();
    }

    // Reads the current index rather than the clicked one: by the time clicked is emitted, the
    // press has already made the clicked cell current.
    void TextLibraryWindow::DBGrid1CellClick()
    {
        const int row = m_grid->currentIndex().row();
        if (row < 0) {
            return;
        }
        QString text = m_list->value(row, QStringLiteral("TextDsc")).toString();
        // CR LF becomes LF for the editor; setPlainText then goes through enforceMemoLimit, so a
        // stored text longer than the limit is cut in the editor only, not in the database.
        m_memo->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    void TextLibraryWindow::BitBtn1Click()
    {
        const int row = m_grid->currentIndex().row();
        if (row < 0) {
            return;
        }
        if (m_takeText) {
            // The stored text is passed as read, CR LF breaks included; without a callback the
            // dialog still closes.
            m_takeText(m_list->value(row, QStringLiteral("TextDsc")).toString());
        }
        accept();
    }

    void TextLibraryWindow::deleteCurrent()
    {
        const int row = m_grid->currentIndex().row();
        if (row < 0) {
            return;
        }
        if (!MessageBox::question(this, QStringLiteral("رکورد حذف شود؟"))) {
            return;
        }
        if (!ui::guarded(
                this, [&] { textlibrary::remove(m_data.database(), m_list->value(row, QStringLiteral("TextID"))); })) {
            return;
        }
        // This runs only after a successful reload, which had put the cursor on row 0; the cursor
        // goes back to the deleted row's position, now held by the row that took its place.
        if (Button1Click()) {
            m_navigator->moveTo(row);
        }
    }

    void TextLibraryWindow::CheckBox1Click()
    {
        // On failure the rest is skipped and neither editor's limit changes.
        if (!ui::guarded(this, [&] { textlibrary::storeLimit(m_data, m_settings, m_limit->isChecked()); })) {
            return;
        }
        // The flag is read from m_settings after storeLimit ran with it, and maxLengthFor turns it
        // into a length for both editors.
        const int maxLength = textlibrary::maxLengthFor(m_settings.sms_text_limit);
        setMemoMaxLength(maxLength);
        if (m_setMainMaxLength) {
            m_setMainMaxLength(maxLength);
        }
    }

    void TextLibraryWindow::setMemoMaxLength(int maxLength)
    {
        // Applied at once, so text already in the memo is cut to the new limit.
        m_memoMax = maxLength;
        enforceMemoLimit();
    }

    // A text beyond the limit, typed or pasted, is cut at the limit; a line break counts two (CR LF).
    void TextLibraryWindow::enforceMemoLimit()
    {
        // A limit of 0 or less means no limit.
        if (m_memoMax <= 0) {
            return;
        }
        const QString text = m_memo->toPlainText();
        int length = 0;
        int keep = 0;
        // keep counts the characters that fit. With a limit of 5, "ab\ncd" counts 1, 2, 4, 5, 6,
        // stops at keep 4 and keeps "ab\nc"; a line break that would pass the limit is dropped
        // whole.
        for (; keep < text.size(); ++keep) {
            length += text.at(keep) == u'\n' ? 2 : 1;
            if (length > m_memoMax) {
                break;
            }
        }
        if (keep < text.size()) {
            // The blocker stops this rewrite from emitting textChanged and re-entering the check.
            const QSignalBlocker block(m_memo);
            m_memo->setPlainText(cutToLength(text, keep));
            m_memo->moveCursor(QTextCursor::End);
        }
    }

} // namespace venor
