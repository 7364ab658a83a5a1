#pragma once

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace venor
{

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

        // Each control by its meaning; the comment gives its objectName.

        // Panel 1 "مناسبت ها".
        QComboBox* birthdayMode = nullptr; // ComboBox18
        QComboBox* birthdayCount = nullptr; // ComboBox1
        QComboBox* birthdayUnit = nullptr; // ComboBox2
        QComboBox* birthdayDirection = nullptr; // ComboBox3
        QLabel* birthdayCaption = nullptr; // Label5
        QCheckBox* groupInsured = nullptr; // CheckBox1
        QCheckBox* groupMarketers = nullptr; // CheckBox2
        QCheckBox* groupBoth = nullptr; // CheckBox3
        QComboBox* otherGroupName = nullptr; // ComboBox11
        QPushButton* otherGroupImport = nullptr; // BitBtn5
        QLineEdit* singleNumberEdit = nullptr; // Edit5
        QPushButton* partyPickerButton = nullptr; // BitBtn8

        // Panel 2 "بیمه نامه ها".
        QComboBox* expiryMode = nullptr; // ComboBox19
        QComboBox* expiryCount = nullptr; // ComboBox4
        QComboBox* expiryUnit = nullptr; // ComboBox5
        QComboBox* expiryDirection = nullptr; // ComboBox6, one item
        QLabel* expiryCaption = nullptr; // Label12
        QComboBox* expiryLine = nullptr; // ComboBox20
        QCheckBox* expiryWithoutLife = nullptr; // chk_without_omr
        QLabel* issueCaption = nullptr; // Label13
        QComboBox* issueCount = nullptr; // ComboBox7
        QComboBox* issueUnit = nullptr; // ComboBox8
        QLabel* issueCaptionEnd = nullptr; // Label16

        // Panel 3 "اقساط".
        QComboBox* instalmentMode = nullptr; // ComboBox22
        QComboBox* instalmentCount = nullptr; // ComboBox15
        QComboBox* instalmentUnit = nullptr; // ComboBox16, "---" first
        QLabel* instalmentCaption = nullptr; // Label22
        QComboBox* instalmentKind = nullptr; // ComboBox14
        QComboBox* instalmentState = nullptr; // ComboBox17
        QLineEdit* instalmentStart = nullptr; // Edit9
        QLabel* instalmentNote = nullptr; // Label26

        // Panel 4 "ارسال پیشرفته".
        QComboBox* advancedMainGroup = nullptr; // ComboBox9, item index = CG
        QComboBox* advancedSubGroup = nullptr; // ComboBox10
        QComboBox* advancedGender = nullptr; // ComboBox12
        QComboBox* advancedRegion = nullptr; // ComboBox13
        QComboBox* advancedLine = nullptr; // ComboBox21
        QLineEdit* rangeStart = nullptr; // Edit6
        QLineEdit* rangeEnd = nullptr; // Edit7
        QPushButton* rangeShowButton = nullptr; // BitBtn6
        QPushButton* rangeDeleteButton = nullptr; // BitBtn7

        QComboBox* lineCodes = nullptr; // ComboBox_CB, hidden, parallel to the line lists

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
