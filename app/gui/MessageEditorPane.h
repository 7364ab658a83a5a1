#pragma once

#include <QGroupBox>
#include <QPlainTextEdit>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;

namespace venor
{

    // The message text box with the editor's limit on its length (0: none). Text beyond the limit,
    // typed or pasted, is cut off at the limit. A line break is sent as CR LF and counts two.
    class MessageMemo : public QPlainTextEdit
    {
        Q_OBJECT

    public:
        explicit MessageMemo(QWidget* parent = nullptr);

        // The text as it is sent: line breaks as CR LF.
        QString messageText() const;

        int maxLength() const
        {
            return m_maxLength;
        }
        void setMaxLength(int maxLength);

        // The note that tells the operator why the text stops growing and where the limit is switched.
        static QString limitNote(int maxLength);

    Q_SIGNALS:
        // Text was cut off at the limit.
        void limitMet(int maxLength);

    private:
        void enforceLimit();

        int m_maxLength = 0;
        int m_changeStart = 0; // the last change's inserted range
        int m_changeEnd = 0;
    };

    // The message editor pane: the text, its structure choice, the counters, the progress bar, the
    // colour legend of the list and the button that takes a stored text.
    class MessageEditorPane : public QGroupBox
    {
        Q_OBJECT

    public:
        explicit MessageEditorPane(QWidget* parent = nullptr);

        MessageMemo* memo() const
        {
            return m_memo;
        }
        QString messageText() const
        {
            return m_memo->messageText();
        }
        // 0 unspecified, 1 fixed text, 2 parametric text.
        int structureChoice() const;
        void setStructureChoice(int index);
        QButtonGroup* structureGroup() const
        {
            return m_structure;
        }

        QLabel* charactersLabel() const
        {
            return m_characters;
        }
        QLabel* partsLabel() const
        {
            return m_parts;
        }
        QPushButton* chooseTextButton() const
        {
            return m_choose;
        }
        QLabel* invalidMobileLabel() const
        {
            return m_invalid;
        }
        QLabel* blackListLabel() const
        {
            return m_black;
        }
        QProgressBar* gauge() const
        {
            return m_gauge;
        }

    private:
        MessageMemo* m_memo;
        QButtonGroup* m_structure;
        QLabel* m_characters;
        QLabel* m_parts;
        QPushButton* m_choose;
        QLabel* m_invalid;
        QLabel* m_black;
        QProgressBar* m_gauge;
    };

} // namespace venor
