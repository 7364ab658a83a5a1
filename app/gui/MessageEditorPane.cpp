/*
 * Keeps the message text under a length limit and lays out the message editor pane around it.
 * MessageMemo records the range each edit inserted, and on every text change enforceLimit counts
 * the text as it is sent, where a line break is CR LF and counts two. When the text is over the
 * limit, it cuts from the inserted range first, or from the end of the whole text when that range
 * is empty. MessageEditorPane builds the memo, the structure radio group, the counters, the gauge,
 * the colour legend and the choose button in one column. The owner of the pane reaches these
 * through the pane's getters.
 */
#include "MessageEditorPane.h"
#include "TextDirection.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace venor
{

    MessageMemo::MessageMemo(QWidget* parent)
        : QPlainTextEdit(parent)
    {
        // Records where the last edit put its characters and how far they reach; enforceLimit, run
        // from textChanged, reads this range to know which characters are new. The removed count
        // is ignored because only inserted text is ever cut.
        connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
            m_changeStart = position;
            m_changeEnd = position + added;
        });
        // Every change is checked, including the removal enforceLimit makes itself, which gives
        // the second pass when one cut is not enough.
        connect(this, &QPlainTextEdit::textChanged, this, &MessageMemo::enforceLimit);
        setPersianText(this); // a line that starts with {NTH2} is still a Persian line
    }

    void MessageMemo::setMaxLength(int maxLength)
    {
        // A negative limit is stored as 0, which enforceLimit treats as no limit.
        m_maxLength = std::max(0, maxLength);
        m_changeStart = m_changeEnd = 0; // a lowered limit cuts the end of the text
        // Applies a lowered limit at once rather than at the next keystroke.
        enforceLimit();
    }

    QString MessageMemo::messageText() const
    {
        QString text = toPlainText();
        // Example: "ab\ncd" has 5 characters and becomes 6, the same count enforceLimit uses
        // against the limit.
        text.replace(u'\n', QStringLiteral("\r\n"));
        return text;
    }

    void MessageMemo::enforceLimit()
    {
        if (m_maxLength <= 0) {
            return;
        }
        const QString text = toPlainText();
        // Each '\n' is counted twice. Example: limit 10 and "abcd\nefgh" give 9 + 1 = 10, excess
        // 0; typing one more character gives excess 1.
        int excess = int(text.size() + text.count(u'\n')) - m_maxLength;
        if (excess <= 0) {
            return;
        }
        // What was just typed or pasted gives way first, from its end, so the text already there stays;
        // when that is not enough (the limit was lowered) the end of the whole text goes.
        int start = std::clamp(m_changeStart, 0, int(text.size()));
        int end = std::clamp(m_changeEnd, start, int(text.size()));
        // An empty recorded range, as after setMaxLength, means the whole text is the candidate
        // for cutting.
        if (start == end) {
            start = 0;
            end = int(text.size());
        }
        int cut = end;
        // Walks back from the end of the range. A line break frees two, so excess can end at -1.
        // Example: excess 1 with a line break last removes the break and leaves one slot unused.
        while (cut > start && excess > 0) {
            --cut;
            excess -= text.at(cut) == u'\n' ? 2 : 1;
        }
        QTextCursor cursor(document());
        cursor.setPosition(cut);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText(); // runs this again when the typed part was not enough
        QTextCursor caret = textCursor();
        // characterCount includes the document's final paragraph separator, so minus one is the
        // last valid caret position; the caret goes where the cut began.
        caret.setPosition(std::min(cut, int(document()->characterCount()) - 1));
        setTextCursor(caret);
        // Emitted once per cutting pass, so a cut that needs a second pass emits it twice.
        Q_EMIT limitMet(m_maxLength);
    }

    QString MessageMemo::limitNote(int maxLength)
    {
        // The limit is filled into the %1 placeholder of the note.
        return QStringLiteral(
                   "متن پیام به سقف %1 نویسه رسید و بیش از آن پذیرفته نمی شود؛ این سقف با «محدودیت طول پیام» "
                   "برداشته می شود: دکمه «انتخاب متن پیام» را بزنید و تیک آن را در پنجره «پیامهای پر کاربرد» بردارید.")
            .arg(maxLength);
    }

    namespace
    {
        // Builds a legend swatch; the colours passed in match the row backgrounds GridTitleProxy
        // paints in the recipient grid.
        QFrame* legendSquare(const QString& name, const QColor& colour, QWidget* parent)
        {
            auto* square = new QFrame(parent);
            square->setObjectName(name);
            // 14 by 14 pixels, boxed, filled with the Window palette colour because auto fill is
            // on.
            square->setFixedSize(14, 14);
            square->setFrameShape(QFrame::Box);
            square->setAutoFillBackground(true);
            QPalette palette = square->palette();
            palette.setColor(QPalette::Window, colour);
            square->setPalette(palette);
            return square;
        }

        // Gives the label an object name so it can be looked up by name like the pane's other
        // parts.
        QLabel* named(const QString& name, const QString& text, QWidget* parent)
        {
            auto* label = new QLabel(text, parent);
            label->setObjectName(name);
            return label;
        }
    } // namespace

    MessageEditorPane::MessageEditorPane(QWidget* parent)
        : QGroupBox(QStringLiteral(":متن پیام  "), parent)
        , m_memo(new MessageMemo(this))
        , m_structure(new QButtonGroup(this))
        , m_characters(named(QStringLiteral("Label9"), QStringLiteral("0"), this))
        , m_parts(named(QStringLiteral("Label11"), QStringLiteral("0"), this))
        , m_choose(new QPushButton(QStringLiteral("انتخاب متن پیام"), this))
        , m_invalid(named(QStringLiteral("lbl_nov"), QStringLiteral("موبایل نامعتبر"), this))
        , m_black(named(QStringLiteral("lbl_blk"), QStringLiteral("لیست سیاه"), this))
        , m_gauge(new QProgressBar(this))
    {
        setObjectName(QStringLiteral("GroupBox2"));
        m_memo->setObjectName(QStringLiteral("Memo1"));

        auto* structure = new QGroupBox(QStringLiteral(":ساختار متن پیام"), this);
        structure->setObjectName(QStringLiteral("rdg_msg_typ"));
        auto* structureRow = new QHBoxLayout(structure);
        const QStringList items{
            QStringLiteral("نامشخص"), QStringLiteral("پیام ثابت"), QStringLiteral("پیام پارامتریک")};
        for (int i = 0; i < items.size(); ++i) {
            auto* item = new QRadioButton(items.at(i), structure);
            item->setObjectName(QStringLiteral("rdg_msg_typ_%1").arg(i));
            // The button id is its position, so checkedId returns 0, 1 or 2.
            m_structure->addButton(item, i);
            structureRow->addWidget(item);
        }
        // Starts on item 0 so checkedId is not -1 before the operator picks.
        m_structure->button(0)->setChecked(true);

        auto* counters = new QGridLayout;
        counters->addWidget(named(QStringLiteral("Label8"), QStringLiteral("تعداد حروف:"), this), 0, 0);
        counters->addWidget(m_characters, 0, 1);
        counters->addWidget(named(QStringLiteral("Label10"), QStringLiteral("تعداد پیام:"), this), 0, 2);
        counters->addWidget(m_parts, 0, 3);
        // The empty stretching fifth column keeps the four counter cells packed together.
        counters->setColumnStretch(4, 1);

        m_gauge->setObjectName(QStringLiteral("Gauge1"));
        m_gauge->setRange(0, 100);
        m_gauge->setValue(0);

        auto* legend = new QHBoxLayout;
        legend->addWidget(legendSquare(QStringLiteral("Shape1"), QColor(254, 252, 175), this));
        legend->addWidget(m_invalid);
        legend->addSpacing(12);
        legend->addWidget(legendSquare(QStringLiteral("Shape2"), QColor(255, 128, 0), this));
        legend->addWidget(m_black);
        legend->addStretch(1);

        m_choose->setObjectName(QStringLiteral("BitBtn4"));

        auto* layout = new QVBoxLayout(this);
        // Stretch factor 1: the memo takes all spare height; the rows below keep their natural
        // size.
        layout->addWidget(m_memo, 1);
        layout->addWidget(structure);
        layout->addLayout(counters);
        layout->addWidget(m_gauge);
        layout->addLayout(legend);
        layout->addWidget(m_choose);
    }

    int MessageEditorPane::structureChoice() const
    {
        // -1 when no button is checked; message() clamps that to 0.
        return m_structure->checkedId();
    }

    void MessageEditorPane::setStructureChoice(int index)
    {
        // An index with no button gives null and leaves the choice unchanged.
        if (QAbstractButton* item = m_structure->button(index)) {
            item->setChecked(true);
        }
    }

} // namespace venor
