/*
 * Builds the widgets of the selection criteria panels and keeps each control in a
 * SelectionControls member, so the controller can later read, enable and fill them. buildSection
 * maps a radio number to the builder that creates that criterion's container widget, its controls
 * and its layout; buildHidden makes the single control that is never shown. The local helpers make
 * the choice boxes, count boxes, check boxes and rows used everywhere, and they give each control
 * its object name. Many controls start disabled, and a member is set only when its section is
 * built, so the sections requested decide which members point at widgets.
 */
#include "SelectionControls.h"

#include "Controls.h"
#include "DigitInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace venor
{

    namespace
    {

        using ui::button;
        using ui::edit;
        using ui::label;
        using ui::Typed;

        // The unit list shared by four sections; the index each builder passes to choice() picks
        // that section's default unit.
        QStringList dayWeekMonth()
        {
            return {QStringLiteral("روز"), QStringLiteral("هفته"), QStringLiteral("ماه")};
        }

        // The mode list shared by the birthday, expiry and instalment sections; each builder
        // chooses index 0 or 1.
        QStringList exactlyLessThan()
        {
            return {QStringLiteral("دقیقا"), QStringLiteral("کمتر از")};
        }

        // A fixed choice list. index -1 leaves nothing selected and shows placeholder instead.
        QComboBox*
        choice(const char* name, const QStringList& items, int index, QWidget* parent, const QString& placeholder = {})
        {
            auto* box = new QComboBox(parent);
            box->setObjectName(QString::fromLatin1(name));
            box->addItems(items);
            // The placeholder is shown only while the current index is -1, so it must be set
            // before setCurrentIndex. An empty items list with index -1 gives an empty box that
            // shows the placeholder.
            box->setPlaceholderText(placeholder);
            box->setCurrentIndex(index);
            box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            return box;
        }

        // A count list: items "0" … "7", any whole number may be typed.
        QComboBox* countBox(const char* name, const QString& text, QWidget* parent)
        {
            auto* box = new QComboBox(parent);
            box->setObjectName(QString::fromLatin1(name));
            box->setEditable(true);
            // The box is editable but uses NoInsert, so a typed number stays as the edit text and
            // never becomes a new item.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->addItems(SelectionControls::countItems());
            // findText returns -1 when the text is not one of "0" … "7", which leaves no item
            // chosen; every caller here passes "0" or "1".
            box->setCurrentIndex(box->findText(text));
            box->setMinimumContentsLength(3);
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            foldDigitsWhileTyping(box->lineEdit());
            return box;
        }

        QCheckBox* check(const char* name, const QString& caption, bool checked, QWidget* parent)
        {
            auto* box = new QCheckBox(caption, parent);
            box->setObjectName(QString::fromLatin1(name));
            box->setChecked(checked);
            return box;
        }

        QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
        {
            // Each row adds its widgets with 4 px spacing and ends in a stretch, so the widgets
            // pack toward the start. The layout has no parent until the caller adds it to another
            // layout or sets it on a widget.
            auto* r = new QHBoxLayout;
            r->setSpacing(4);
            for (QWidget* w : widgets) {
                r->addWidget(w);
            }
            r->addStretch(1);
            return r;
        }

    } // namespace

    QStringList SelectionControls::countItems()
    {
        // Eight items, "0" through "7" inclusive, used as the item list of every count box.
        QStringList items;
        for (int i = 0; i <= 7; ++i) {
            items << QString::number(i);
        }
        return items;
    }

    QWidget* SelectionControls::buildSection(int radioNumber, QWidget* parent)
    {
        // The radio numbers are not built in numeric order (6 is the single number, 4 the expiry).
        // Any other number, such as 0 or 10, returns nullptr, and the caller must cope with that.
        // Each call makes new widgets and overwrites the members.
        switch (radioNumber) {
        case 1:
            return birthday(parent);
        case 2:
            return partyGroup(parent);
        case 3:
            return otherGroup(parent);
        case 6:
            return singleNumber(parent);
        case 4:
            return policyExpiry(parent);
        case 5:
            return policyIssue(parent);
        case 9:
            return instalments(parent);
        case 7:
            return advanced(parent);
        case 8:
            return numberRange(parent);
        default:
            return nullptr;
        }
    }

    void SelectionControls::buildHidden(QWidget* parent)
    {
        // A single item "0", chosen and hidden; Qt deletes it with its parent.
        lineCodes = choice("ComboBox_CB", {QStringLiteral("0")}, 0, parent);
        lineCodes->setVisible(false);
    }

    QWidget* SelectionControls::birthday(QWidget* parent)
    {
        auto* w = new QWidget(parent);
        birthdayMode = choice("ComboBox18", exactlyLessThan(), 0, w);
        birthdayCount = countBox("ComboBox1", QStringLiteral("1"), w);
        birthdayUnit = choice("ComboBox2", dayWeekMonth(), 0, w);
        birthdayDirection = choice("ComboBox3", {QStringLiteral("مانده به"), QStringLiteral("گذشته از")}, 0, w);
        birthdayCaption = label("Label5", QStringLiteral("تاریخ تولد"), w);
        // Only the mode box starts enabled in this section; the count, unit and direction boxes
        // start disabled.
        birthdayCount->setEnabled(false);
        birthdayUnit->setEnabled(false);
        birthdayDirection->setEnabled(false);
        auto* layout = new QVBoxLayout;
        // Every section indents by 16 px on the leading side and leaves 6 px below.
        layout->setContentsMargins(16, 0, 0, 6);
        layout->addLayout(row({birthdayMode, birthdayCount, birthdayUnit}));
        layout->addLayout(row({birthdayDirection, birthdayCaption}));
        w->setLayout(layout);
        return w;
    }

    QWidget* SelectionControls::partyGroup(QWidget* parent)
    {
        auto* w = new QWidget(parent);
        // Only the marketers box starts checked, and all three start disabled.
        groupInsured = check("CheckBox1", QStringLiteral("بیمه گذاران"), false, w);
        groupMarketers = check("CheckBox2", QStringLiteral("بازاریاب ها"), true, w);
        groupBoth = check("CheckBox3", QStringLiteral("هردو"), false, w);
        for (QCheckBox* box : {groupInsured, groupMarketers, groupBoth}) {
            box->setEnabled(false);
        }
        auto* layout = row({groupInsured, groupMarketers, groupBoth});
        layout->setContentsMargins(16, 0, 0, 6);
        w->setLayout(layout);
        return w;
    }

    QWidget* SelectionControls::otherGroup(QWidget* parent)
    {
        auto* w = new QWidget(parent);
        // The box has no items and no choice at first; per the controller, its list is rebuilt
        // whenever it receives the focus.
        otherGroupName = choice("ComboBox11", {}, -1, w);
        otherGroupName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        otherGroupName->setMinimumContentsLength(14);
        otherGroupName->setEnabled(false);
        otherGroupImport = button("BitBtn5", QStringLiteral("وارد کردن از اکسل"), w);
        otherGroupImport->setEnabled(false);
        auto* layout = row({otherGroupName, otherGroupImport});
        layout->setContentsMargins(16, 0, 0, 6);
        w->setLayout(layout);
        return w;
    }

    QWidget* SelectionControls::singleNumber(QWidget* parent)
    {
        auto* w = new QWidget(parent);
        singleNumberEdit = edit("Edit5", w, Typed::Digits);
        // No maximum length here: a longer text is refused with a message, not cut short silently.
        singleNumberEdit->setEnabled(false);
        partyPickerButton = button("BitBtn8", QStringLiteral("انتخاب از لیست    "), w);
        partyPickerButton->setEnabled(false);
        auto* layout = row({singleNumberEdit, partyPickerButton});
        layout->setContentsMargins(16, 0, 0, 6);
        w->setLayout(layout);
        return w;
    }

    QWidget* SelectionControls::policyExpiry(QWidget* parent)
    {
        auto* w = new QWidget(parent);
        // The expiry defaults are mode index 1, count "1" and unit index 1. Unlike the birthday
        // section, these controls are not disabled here. The direction box offers a single item.
        expiryMode = choice("ComboBox19", exactlyLessThan(), 1, w);
        expiryCount = countBox("ComboBox4", QStringLiteral("1"), w);
        expiryUnit = choice("ComboBox5", dayWeekMonth(), 1, w);
        expiryDirection = choice("ComboBox6", {QStringLiteral("مانده به")}, 0, w);
        expiryCaption = label("Label12", QStringLiteral("اعتبار بیمه نامه"), w);
        // No items until the list is first entered; the text stands for "all lines".
        expiryLine = choice("ComboBox20", {}, -1, w, QStringLiteral("همه رشته ها"));
        expiryLine->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        expiryLine->setMinimumContentsLength(14);
        // Starts unchecked; the controller's Button1Click unchecks it again.
        expiryWithoutLife = check("chk_without_omr", QStringLiteral("عدم ارسال به رشته های بیمه عمر"), false, w);
        auto* layout = new QVBoxLayout;
        layout->setContentsMargins(16, 0, 0, 6);
        layout->addLayout(row({expiryMode, expiryCount, expiryUnit}));
        layout->addLayout(row({expiryDirection, expiryCaption}));
        layout->addLayout(row({expiryLine}));
        layout->addLayout(row({expiryWithoutLife}));
        w->setLayout(layout);
        return w;
    }

    QWidget* SelectionControls::policyIssue(QWidget* parent)
    {
        auto* w = new QWidget(parent);
        issueCaption = label("Label13", QStringLiteral("بیمه نامه هایی که"), w);
        // The issue count starts at "0" and the unit at index 0, and the section disables nothing.
        issueCount = countBox("ComboBox7", QStringLiteral("0"), w);
        issueUnit = choice("ComboBox8", dayWeekMonth(), 0, w);
        issueCaptionEnd = label("Label16", QStringLiteral("پیش صادر شده اند."), w);
        auto* layout = new QVBoxLayout;
        layout->setContentsMargins(16, 0, 0, 6);
        layout->addLayout(row({issueCaption, issueCount, issueUnit}));
        layout->addLayout(row({issueCaptionEnd}));
        w->setLayout(layout);
        return w;
    }

    QWidget* SelectionControls::instalments(QWidget* parent)
    {
        auto* w = new QWidget(parent);
        instalmentMode = choice("ComboBox22", exactlyLessThan(), 0, w);
        instalmentCount = countBox("ComboBox15", QStringLiteral("1"), w);
        // The leading "---" item shifts the shared units by one, so index 1 here is the first unit
        // of dayWeekMonth, not the second as in the other sections.
        instalmentUnit = choice("ComboBox16", QStringList{QStringLiteral("---")} + dayWeekMonth(), 1, w);
        instalmentCaption = label("Label22", QStringLiteral("مانده به سررسید"), w);
        instalmentCount->setEnabled(false);
        instalmentUnit->setEnabled(false);
        const QString all = QStringLiteral("همه اقساط");
        instalmentKind =
            choice("ComboBox14",
                   {all, QStringLiteral("دریافتنی"), QStringLiteral("پرداختنی"), QStringLiteral("بیمه های عمر")},
                   0,
                   w);
        // The same text appears as item 0 and as the placeholder with index -1, so the box looks
        // the same either way, but currentIndex() stays -1 rather than 0 until the user makes a
        // choice.
        instalmentState = choice("ComboBox17",
                                 {all,
                                  QStringLiteral("معوق"),
                                  QStringLiteral("جاری"),
                                  QStringLiteral("تسویه شده"),
                                  QStringLiteral("باطل شده")},
                                 -1,
                                 w,
                                 all);
        instalmentStart = edit("Edit9", w, Typed::Digits);
        instalmentNote =
            label("Label26", QStringLiteral("توجه:اقساط پرداختنی به غیر از شرکت بیمه گر،مد نظر می باشد."), w);
        instalmentNote->setWordWrap(true);

        // Captions sit in column 0 and controls in column 1; the stretch on column 2 keeps both
        // columns at their natural width.
        auto* form = new QGridLayout;
        form->addWidget(label(nullptr, QStringLiteral("نوع اقساط:"), w), 0, 0);
        form->addWidget(instalmentKind, 0, 1);
        form->addWidget(label(nullptr, QStringLiteral("وضعیت اقساط:"), w), 1, 0);
        form->addWidget(instalmentState, 1, 1);
        form->addWidget(label(nullptr, QStringLiteral("تاریخ شروع:"), w), 2, 0);
        form->addWidget(instalmentStart, 2, 1);
        form->setColumnStretch(2, 1);

        auto* layout = new QVBoxLayout;
        layout->setContentsMargins(16, 0, 0, 6);
        layout->addLayout(row({instalmentMode, instalmentCount, instalmentUnit}));
        layout->addLayout(row({instalmentCaption}));
        layout->addLayout(form);
        layout->addWidget(instalmentNote);
        w->setLayout(layout);
        return w;
    }

    QWidget* SelectionControls::advanced(QWidget* parent)
    {
        auto* w = new QWidget(parent);
        // The main group and gender boxes start at index -1 and show a placeholder. The sub group,
        // region and line boxes start on their single item; per the controller, their lists are
        // rebuilt whenever they receive the focus.
        advancedMainGroup = choice("ComboBox9",
                                   {QStringLiteral("همه"),
                                    QStringLiteral("شرکت بیمه"),
                                    QStringLiteral("بیمه گذاران"),
                                    QStringLiteral("بازاریابها")},
                                   -1,
                                   w,
                                   QStringLiteral("همه"));
        advancedSubGroup = choice("ComboBox10", {QStringLiteral("همه گروهها")}, 0, w);
        advancedGender = choice("ComboBox12",
                                {QStringLiteral("هر دو"), QStringLiteral("زن"), QStringLiteral("مرد")},
                                -1,
                                w,
                                QStringLiteral("هر دو"));
        advancedRegion = choice("ComboBox13", {QStringLiteral("همه مناطق")}, 0, w);
        advancedLine = choice("ComboBox21", {QStringLiteral("همه رشته ها")}, 0, w);
        // A list of pairs keeps the filters in this order, and that order sets the grid rows
        // below.
        const QList<std::pair<QString, QComboBox*>> filters{{QStringLiteral("انتخاب گروه اصلی:"), advancedMainGroup},
                                                            {QStringLiteral("انتخاب گروه فرعی:"), advancedSubGroup},
                                                            {QStringLiteral("انتخاب جنسیت:"), advancedGender},
                                                            {QStringLiteral("انتخاب منظقه:"), advancedRegion},
                                                            {QStringLiteral("انتخاب رشته بیمه:"), advancedLine}};
        auto* form = new QGridLayout;
        form->setContentsMargins(16, 0, 0, 6);
        int r = 0;
        for (const auto& [caption, box] : filters) {
            box->setEnabled(false);
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(12);
            form->addWidget(label(nullptr, caption, w), r, 0);
            // r is incremented after it is used, so the five filters fill rows 0 to 4; each starts
            // disabled with room for 12 characters.
            form->addWidget(box, r++, 1);
        }
        form->setColumnStretch(1, 1);
        w->setLayout(form);
        return w;
    }

    QWidget* SelectionControls::numberRange(QWidget* parent)
    {
        auto* w = new QWidget(parent);
        rangeStart = edit("Edit6", w, Typed::Digits);
        rangeEnd = edit("Edit7", w, Typed::Digits);
        rangeShowButton = button("BitBtn6", QStringLiteral("نمایش شماره ها"), w);
        rangeDeleteButton = button("BitBtn7", QStringLiteral("حذف شماره ها"), w);
        // The element type is spelled out because the list mixes edits and buttons; a braced list
        // of differing pointer types could not be deduced.
        for (QWidget* c : std::initializer_list<QWidget*>{rangeStart, rangeEnd, rangeShowButton, rangeDeleteButton}) {
            c->setEnabled(false);
        }
        auto* form = new QGridLayout;
        form->setContentsMargins(16, 0, 0, 6);
        form->addWidget(label(nullptr, QStringLiteral("از"), w), 0, 0);
        form->addWidget(rangeStart, 0, 1);
        form->addWidget(label(nullptr, QStringLiteral("تا"), w), 1, 0);
        form->addWidget(rangeEnd, 1, 1);
        auto* buttons = row({rangeShowButton, rangeDeleteButton});
        // The button row takes row 2 and spans both columns, below the two edits.
        form->addLayout(buttons, 2, 0, 1, 2);
        w->setLayout(form);
        return w;
    }

} // namespace venor
