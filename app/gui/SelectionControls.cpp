#include "SelectionControls.h"

#include "DigitInput.h"
#include "Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace venor {

namespace {

using ui::button;
using ui::edit;
using ui::label;
using ui::Typed;

QStringList dayWeekMonth()
{
    return {QStringLiteral("روز"), QStringLiteral("هفته"), QStringLiteral("ماه")};
}

QStringList exactlyLessThan()
{
    return {QStringLiteral("دقیقا"), QStringLiteral("کمتر از")};
}

// A fixed choice list. index -1 leaves nothing selected and shows placeholder instead.
QComboBox* choice(const char* name, const QStringList& items, int index, QWidget* parent, const QString& placeholder = {})
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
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
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(SelectionControls::countItems());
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
    QStringList items;
    for (int i = 0; i <= 7; ++i) {
        items << QString::number(i);
    }
    return items;
}

QWidget* SelectionControls::buildSection(int radioNumber, QWidget* parent)
{
    switch (radioNumber) {
    case 1: return birthday(parent);
    case 2: return partyGroup(parent);
    case 3: return otherGroup(parent);
    case 6: return singleNumber(parent);
    case 4: return policyExpiry(parent);
    case 5: return policyIssue(parent);
    case 9: return instalments(parent);
    case 7: return advanced(parent);
    case 8: return numberRange(parent);
    default: return nullptr;
    }
}

void SelectionControls::buildHidden(QWidget* parent)
{
    ComboBox_CB = choice("ComboBox_CB", {QStringLiteral("0")}, 0, parent);
    ComboBox_CB->setVisible(false);
}

QWidget* SelectionControls::birthday(QWidget* parent)
{
    auto* w = new QWidget(parent);
    ComboBox18 = choice("ComboBox18", exactlyLessThan(), 0, w);
    ComboBox1 = countBox("ComboBox1", QStringLiteral("1"), w);
    ComboBox2 = choice("ComboBox2", dayWeekMonth(), 0, w);
    ComboBox3 = choice("ComboBox3", {QStringLiteral("مانده به"), QStringLiteral("گذشته از")}, 0, w);
    Label5 = label("Label5", QStringLiteral("تاریخ تولد"), w);
    ComboBox1->setEnabled(false);
    ComboBox2->setEnabled(false);
    ComboBox3->setEnabled(false);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(16, 0, 0, 6);
    layout->addLayout(row({ComboBox18, ComboBox1, ComboBox2}));
    layout->addLayout(row({ComboBox3, Label5}));
    w->setLayout(layout);
    return w;
}

QWidget* SelectionControls::partyGroup(QWidget* parent)
{
    auto* w = new QWidget(parent);
    CheckBox1 = check("CheckBox1", QStringLiteral("بیمه گذاران"), false, w);
    CheckBox2 = check("CheckBox2", QStringLiteral("بازاریاب ها"), true, w);
    CheckBox3 = check("CheckBox3", QStringLiteral("هردو"), false, w);
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3}) {
        box->setEnabled(false);
    }
    auto* layout = row({CheckBox1, CheckBox2, CheckBox3});
    layout->setContentsMargins(16, 0, 0, 6);
    w->setLayout(layout);
    return w;
}

QWidget* SelectionControls::otherGroup(QWidget* parent)
{
    auto* w = new QWidget(parent);
    ComboBox11 = choice("ComboBox11", {}, -1, w);
    ComboBox11->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox11->setMinimumContentsLength(14);
    ComboBox11->setEnabled(false);
    BitBtn5 = button("BitBtn5", QStringLiteral("وارد کردن از اکسل"), w);
    BitBtn5->setEnabled(false);
    auto* layout = row({ComboBox11, BitBtn5});
    layout->setContentsMargins(16, 0, 0, 6);
    w->setLayout(layout);
    return w;
}

QWidget* SelectionControls::singleNumber(QWidget* parent)
{
    auto* w = new QWidget(parent);
    Edit5 = edit("Edit5", w, Typed::Digits); // a number or a date
    // No maximum length here: a longer text is refused with a message, not cut short silently.
    Edit5->setEnabled(false);
    BitBtn8 = button("BitBtn8", QStringLiteral("انتخاب از لیست    "), w);
    BitBtn8->setEnabled(false);
    auto* layout = row({Edit5, BitBtn8});
    layout->setContentsMargins(16, 0, 0, 6);
    w->setLayout(layout);
    return w;
}

QWidget* SelectionControls::policyExpiry(QWidget* parent)
{
    auto* w = new QWidget(parent);
    ComboBox19 = choice("ComboBox19", exactlyLessThan(), 1, w);
    ComboBox4 = countBox("ComboBox4", QStringLiteral("1"), w);
    ComboBox5 = choice("ComboBox5", dayWeekMonth(), 1, w);
    ComboBox6 = choice("ComboBox6", {QStringLiteral("مانده به")}, 0, w);
    Label12 = label("Label12", QStringLiteral("اعتبار بیمه نامه"), w);
    // No items until the list is first entered; the text stands for "all lines".
    ComboBox20 = choice("ComboBox20", {}, -1, w, QStringLiteral("همه رشته ها"));
    ComboBox20->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox20->setMinimumContentsLength(14);
    chk_without_omr = check("chk_without_omr", QStringLiteral("عدم ارسال به رشته های بیمه عمر"), false, w);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(16, 0, 0, 6);
    layout->addLayout(row({ComboBox19, ComboBox4, ComboBox5}));
    layout->addLayout(row({ComboBox6, Label12}));
    layout->addLayout(row({ComboBox20}));
    layout->addLayout(row({chk_without_omr}));
    w->setLayout(layout);
    return w;
}

QWidget* SelectionControls::policyIssue(QWidget* parent)
{
    auto* w = new QWidget(parent);
    Label13 = label("Label13", QStringLiteral("بیمه نامه هایی که"), w);
    ComboBox7 = countBox("ComboBox7", QStringLiteral("0"), w);
    ComboBox8 = choice("ComboBox8", dayWeekMonth(), 0, w);
    Label16 = label("Label16", QStringLiteral("پیش صادر شده اند."), w);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(16, 0, 0, 6);
    layout->addLayout(row({Label13, ComboBox7, ComboBox8}));
    layout->addLayout(row({Label16}));
    w->setLayout(layout);
    return w;
}

QWidget* SelectionControls::instalments(QWidget* parent)
{
    auto* w = new QWidget(parent);
    ComboBox22 = choice("ComboBox22", exactlyLessThan(), 0, w);
    ComboBox15 = countBox("ComboBox15", QStringLiteral("1"), w);
    ComboBox16 = choice("ComboBox16", QStringList{QStringLiteral("---")} + dayWeekMonth(), 1, w);
    Label22 = label("Label22", QStringLiteral("مانده به سررسید"), w);
    ComboBox15->setEnabled(false);
    ComboBox16->setEnabled(false);
    const QString all = QStringLiteral("همه اقساط");
    ComboBox14 = choice("ComboBox14", {all, QStringLiteral("دریافتنی"), QStringLiteral("پرداختنی"), QStringLiteral("بیمه های عمر")}, 0, w);
    ComboBox17 = choice("ComboBox17",
                        {all, QStringLiteral("معوق"), QStringLiteral("جاری"), QStringLiteral("تسویه شده"), QStringLiteral("باطل شده")},
                        -1, w, all);
    Edit9 = edit("Edit9", w, Typed::Digits); // a number or a date
    Label26 = label("Label26", QStringLiteral("توجه:اقساط پرداختنی به غیر از شرکت بیمه گر،مد نظر می باشد."), w);
    Label26->setWordWrap(true);

    auto* form = new QGridLayout;
    form->addWidget(label(nullptr, QStringLiteral("نوع اقساط:"), w), 0, 0);
    form->addWidget(ComboBox14, 0, 1);
    form->addWidget(label(nullptr, QStringLiteral("وضعیت اقساط:"), w), 1, 0);
    form->addWidget(ComboBox17, 1, 1);
    form->addWidget(label(nullptr, QStringLiteral("تاریخ شروع:"), w), 2, 0);
    form->addWidget(Edit9, 2, 1);
    form->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(16, 0, 0, 6);
    layout->addLayout(row({ComboBox22, ComboBox15, ComboBox16}));
    layout->addLayout(row({Label22}));
    layout->addLayout(form);
    layout->addWidget(Label26);
    w->setLayout(layout);
    return w;
}

QWidget* SelectionControls::advanced(QWidget* parent)
{
    auto* w = new QWidget(parent);
    ComboBox9 = choice("ComboBox9",
                       {QStringLiteral("همه"), QStringLiteral("شرکت بیمه"), QStringLiteral("بیمه گذاران"), QStringLiteral("بازاریابها")},
                       -1, w, QStringLiteral("همه"));
    ComboBox10 = choice("ComboBox10", {QStringLiteral("همه گروهها")}, 0, w);
    ComboBox12 = choice("ComboBox12", {QStringLiteral("هر دو"), QStringLiteral("زن"), QStringLiteral("مرد")}, -1, w,
                        QStringLiteral("هر دو"));
    ComboBox13 = choice("ComboBox13", {QStringLiteral("همه مناطق")}, 0, w);
    ComboBox21 = choice("ComboBox21", {QStringLiteral("همه رشته ها")}, 0, w);
    const QList<std::pair<QString, QComboBox*>> filters{{QStringLiteral("انتخاب گروه اصلی:"), ComboBox9},
                                                         {QStringLiteral("انتخاب گروه فرعی:"), ComboBox10},
                                                         {QStringLiteral("انتخاب جنسیت:"), ComboBox12},
                                                         {QStringLiteral("انتخاب منظقه:"), ComboBox13},
                                                         {QStringLiteral("انتخاب رشته بیمه:"), ComboBox21}};
    auto* form = new QGridLayout;
    form->setContentsMargins(16, 0, 0, 6);
    int r = 0;
    for (const auto& [caption, box] : filters) {
        box->setEnabled(false);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
        form->addWidget(label(nullptr, caption, w), r, 0);
        form->addWidget(box, r++, 1);
    }
    form->setColumnStretch(1, 1);
    w->setLayout(form);
    return w;
}

QWidget* SelectionControls::numberRange(QWidget* parent)
{
    auto* w = new QWidget(parent);
    Edit6 = edit("Edit6", w, Typed::Digits); // a number or a date
    Edit7 = edit("Edit7", w, Typed::Digits); // a number or a date
    BitBtn6 = button("BitBtn6", QStringLiteral("نمایش شماره ها"), w);
    BitBtn7 = button("BitBtn7", QStringLiteral("حذف شماره ها"), w);
    for (QWidget* c : std::initializer_list<QWidget*>{Edit6, Edit7, BitBtn6, BitBtn7}) {
        c->setEnabled(false);
    }
    auto* form = new QGridLayout;
    form->setContentsMargins(16, 0, 0, 6);
    form->addWidget(label(nullptr, QStringLiteral("از"), w), 0, 0);
    form->addWidget(Edit6, 0, 1);
    form->addWidget(label(nullptr, QStringLiteral("تا"), w), 1, 0);
    form->addWidget(Edit7, 1, 1);
    auto* buttons = row({BitBtn6, BitBtn7});
    form->addLayout(buttons, 2, 0, 1, 2);
    w->setLayout(form);
    return w;
}

} // namespace venor
