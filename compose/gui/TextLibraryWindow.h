#pragma once

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace venor
{

    class DataModule;
    class Dataset;
    class GridNavigator;
    struct RuntimeSettings;

    // The message-text library: lists the stored texts by type, writes a new text with placeholders
    // from the field list and saves it as a new row, deletes texts, switches the length limit and
    // takes the current text into the main editor. Shown modally; keeps its filter and check box
    // between showings.
    class TextLibraryWindow : public QDialog
    {
        Q_OBJECT

    public:
        TextLibraryWindow(DataModule& data, RuntimeSettings& settings, QWidget* parent = nullptr);

        // Where a chosen text goes (the main editor's text) and how the main editor's maximum length
        // is set (0: none).
        void setTakeText(std::function<void(const QString&)> takeText)
        {
            m_takeText = std::move(takeText);
        }
        void setMainMaxLength(std::function<void(int)> setMaxLength)
        {
            m_setMainMaxLength = std::move(setMaxLength);
        }

        // Operator actions, by the controls' names.
        bool Button1Click(); // load the list; false when the database refused (box shown)
        void BitBtn2Click(); // "درج فیلد": append the chosen field's placeholder
        void BitBtn3Click(); // "ثبت پیام": save the text as a new row
        void BitBtn1Click(); // "انتخاب پیام": the current row's text into the main editor, close
        void DBGrid1CellClick(); // the current row's text into MEMO1
        void CheckBox1Click(); // store the limit flag, apply it to both editors
        void deleteCurrent(); // the navigator's delete, after the confirmation question

        QPlainTextEdit* memo() const
        {
            return m_memo;
        }
        int memoMaxLength() const
        {
            return m_memoMax;
        }
        QTableView* grid() const
        {
            return m_grid;
        }
        Dataset* dataset() const
        {
            return m_list;
        }

    protected:
        void showEvent(QShowEvent* event) override; // FormShow

    private:
        void updateNavigator();
        void setMemoMaxLength(int maxLength);
        void enforceMemoLimit();
        QString filterType() const;

        DataModule& m_data;
        RuntimeSettings& m_settings;
        Dataset* m_list;
        QPlainTextEdit* m_memo;
        QComboBox* m_type;
        QComboBox* m_field;
        QPushButton* m_insertField;
        QPushButton* m_save;
        QCheckBox* m_limit;
        QTableView* m_grid;
        QButtonGroup* m_filter;
        QPushButton* m_choose;
        GridNavigator* m_navigator;
        int m_memoMax = 0;
        std::function<void(const QString&)> m_takeText;
        std::function<void(int)> m_setMainMaxLength;
    };

} // namespace venor
