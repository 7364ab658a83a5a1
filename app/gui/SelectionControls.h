#pragma once

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace venor {

// The criterion controls of the four selection panels, with their captions, items and the state
// they have when the window opens. Each criterion's controls form a section that the window puts
// under that criterion's radio button. No behaviour here: the selection controller wires them.
class SelectionControls
{
public:
    // The controls of the section under RadioButtonN, parented to parent; null for a criterion
    // without controls of its own. Called once per criterion.
    QWidget* buildSection(int radioNumber, QWidget* parent);
    // The hidden list of line codes parallel to the visible line lists (item 0 "0").
    void buildHidden(QWidget* parent);

    // The count lists accept any whole number typed; their items are "0" … "7".
    static QStringList countItems();

    // Panel 1 "مناسبت ها".
    QComboBox* ComboBox18 = nullptr; // mode
    QComboBox* ComboBox1 = nullptr;  // count
    QComboBox* ComboBox2 = nullptr;  // unit
    QComboBox* ComboBox3 = nullptr;  // direction
    QLabel* Label5 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // insured
    QCheckBox* CheckBox2 = nullptr;  // marketers
    QCheckBox* CheckBox3 = nullptr;  // both
    QComboBox* ComboBox11 = nullptr; // other-recipient group
    QPushButton* BitBtn5 = nullptr;  // import from a spreadsheet
    QLineEdit* Edit5 = nullptr;      // the single number
    QPushButton* BitBtn8 = nullptr;  // party picker

    // Panel 2 "بیمه نامه ها".
    QComboBox* ComboBox19 = nullptr; // expiry mode
    QComboBox* ComboBox4 = nullptr;  // expiry count
    QComboBox* ComboBox5 = nullptr;  // expiry unit
    QComboBox* ComboBox6 = nullptr;  // expiry direction (one item)
    QLabel* Label12 = nullptr;
    QComboBox* ComboBox20 = nullptr; // insurance line
    QCheckBox* chk_without_omr = nullptr;
    QLabel* Label13 = nullptr;
    QComboBox* ComboBox7 = nullptr; // issue count
    QComboBox* ComboBox8 = nullptr; // issue unit
    QLabel* Label16 = nullptr;

    // Panel 3 "اقساط".
    QComboBox* ComboBox22 = nullptr; // mode
    QComboBox* ComboBox15 = nullptr; // count
    QComboBox* ComboBox16 = nullptr; // unit, "---" first
    QLabel* Label22 = nullptr;
    QComboBox* ComboBox14 = nullptr; // kind
    QComboBox* ComboBox17 = nullptr; // state
    QLineEdit* Edit9 = nullptr;      // start date
    QLabel* Label26 = nullptr;

    // Panel 4 "ارسال پیشرفته".
    QComboBox* ComboBox9 = nullptr;  // main group, item index = CG
    QComboBox* ComboBox10 = nullptr; // sub-group
    QComboBox* ComboBox12 = nullptr; // gender
    QComboBox* ComboBox13 = nullptr; // region
    QComboBox* ComboBox21 = nullptr; // insurance line
    QLineEdit* Edit6 = nullptr;      // range start
    QLineEdit* Edit7 = nullptr;      // range end
    QPushButton* BitBtn6 = nullptr;  // "نمایش شماره ها"
    QPushButton* BitBtn7 = nullptr;  // "حذف شماره ها"

    QComboBox* ComboBox_CB = nullptr; // hidden

private:
    QWidget* birthday(QWidget* parent);
    QWidget* partyGroup(QWidget* parent);
    QWidget* otherGroup(QWidget* parent);
    QWidget* singleNumber(QWidget* parent);
    QWidget* policyExpiry(QWidget* parent);
    QWidget* policyIssue(QWidget* parent);
    QWidget* instalments(QWidget* parent);
    QWidget* advanced(QWidget* parent);
    QWidget* numberRange(QWidget* parent);
};

} // namespace venor
