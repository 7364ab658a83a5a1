/*
 * Searches account parties (QP_TTHESAB) by name and code, and hands back the chosen party's mobile
 * number. pickMobile sets the hidden group filter to "0", runs the dialog modally, reads the
 * mobile that done recorded and then clears the filter and the name box. Each showing clears the
 * code box and runs one search. After that, every text change and most key releases in the two
 * boxes run the search again, and the first row becomes current. Key handling goes through the
 * event filter: Enter or a double-click on the grid accepts, and Up and Down in the boxes move the
 * grid's current row.
 */
#include "PartyPickerWindow.h"
#include "DigitInput.h"
#include "TextDirection.h"

#include "DataModule.h"
#include "Dataset.h"
#include "Error.h"
#include "GridColumns.h"
#include "Guarded.h"
#include "KeyboardLayoutSwitcher.h"
#include "MessageBox.h"
#include "PartyPicker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace venor
{

    namespace
    {
        const QList<GridColumn> kColumns{{QStringLiteral("CTH"), 44},
                                         {QStringLiteral("NTH"), 192},
                                         {QStringLiteral("MOB"), 0},
                                         {QStringLiteral("TITLE"), 288}};

        // Windows sends this key code for keys it does not know; it must not run the search.
        constexpr quint32 kUnknownVirtualKey = 255;

        // Counts both the main Return key and the keypad Enter key.
        bool isEnter(const QKeyEvent* key)
        {
            return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        }
    } // namespace

    PartyPickerWindow::PartyPickerWindow(DataModule& data, QWidget* parent)
        : QDialog(parent)
        , m_data(data)
        , m_parties(new Dataset(QStringLiteral("QP_TTHESAB"),
                                QString(),
                                {{QStringLiteral("CTH"), QStringLiteral("کد")},
                                 {QStringLiteral("NTH"), QStringLiteral("نام طرف حساب")},
                                 {QStringLiteral("ADR"), QStringLiteral("آدرس")},
                                 {QStringLiteral("TITLE"), QStringLiteral("عنوان")},
                                 {QStringLiteral("MOB"), QStringLiteral("موبایل")}},
                                this))
        , m_name(new QLineEdit(this))
        , m_code(new QLineEdit(this))
        , m_grid(new QTableView(this))
        , m_exit(new QPushButton(QStringLiteral("خروج"), this))
        , m_group(new QLabel(QStringLiteral("0"), this))
        , m_layoutSwitcher(new KeyboardLayoutSwitcher(this))
    {
        setObjectName(QStringLiteral("FJTHesab"));
        setPersianText(m_name);
        setWindowTitle(QStringLiteral("فرم جستجوي طرف حساب"));
        setModal(true);

        auto* nameLabel = new QLabel(QStringLiteral("نام طرف حساب:"), this);
        nameLabel->setObjectName(QStringLiteral("Label1"));
        m_name->setObjectName(QStringLiteral("Edit1"));
        nameLabel->setBuddy(m_name);
        m_code->setObjectName(QStringLiteral("Edit2"));
        // The code box also gets its own left-to-right direction and a narrow width.
        foldDigitsWhileTyping(m_code);
        m_code->setLayoutDirection(Qt::LeftToRight);
        m_code->setMaximumWidth(90);
        // The code is digits: typed on the Persian layout they would be Persian digits and match nothing.
        m_layoutSwitcher->watch(m_code);
        // A hidden label holds the group filter text that Button1Click passes to picker::search.
        m_group->setObjectName(QStringLiteral("LCG"));
        m_group->hide();

        m_grid->setObjectName(QStringLiteral("DBGrid1"));
        m_grid->setModel(m_parties);
        // The grid is read-only: choosing a party means making its row current and accepting.
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
        // The highlighted party stays visible while the operator types in the boxes.
        QPalette palette = m_grid->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(
            QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::HighlightedText));
        m_grid->setPalette(palette);

        m_exit->setObjectName(QStringLiteral("BitBtn3"));
        m_exit->setAutoDefault(false);
        m_exit->setDefault(false);

        auto* top = new QHBoxLayout;
        top->addWidget(nameLabel);
        top->addWidget(m_name, 1);
        top->addWidget(m_code);
        top->addWidget(m_group);
        auto* bottom = new QHBoxLayout;
        bottom->addStretch(1);
        bottom->addWidget(m_exit);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addWidget(m_grid, 1);
        layout->addLayout(bottom);

        // The filter also watches the viewport, because a table view's mouse events go to its
        // viewport and not to the view itself.
        for (QWidget* w : {static_cast<QWidget*>(m_name),
                           static_cast<QWidget*>(m_code),
                           static_cast<QWidget*>(m_grid),
                           m_grid->viewport()}) {
            w->installEventFilter(this);
        }
        connect(m_name, &QLineEdit::textChanged, this, &PartyPickerWindow::EditChange);
        connect(m_code, &QLineEdit::textChanged, this, &PartyPickerWindow::EditChange);
        // Exit accepts and goes through done, like any other way of closing.
        connect(m_exit, &QPushButton::clicked, this, &QDialog::accept);
        // Each search resets the model, so the column layout is applied again after every reset.
        connect(m_parties, &QAbstractItemModel::modelReset, this, [this] { showGridColumns(m_grid, kColumns); });

        resize(700, 460);
    }

    QString PartyPickerWindow::pickMobile()
    {
        // The group filter "0" is applied before exec, and the search run at showing uses it.
        setGroupFilter(QStringLiteral("0"));
        exec();
        // done has recorded this mobile for any result, so it does not depend on how the window
        // was closed.
        const QString mobile = chosenMobile();
        resetAfterUse();
        return mobile;
    }

    void PartyPickerWindow::setGroupFilter(const QString& group)
    {
        m_group->setText(group);
    }

    QString PartyPickerWindow::groupFilter() const
    {
        return m_group->text();
    }

    void PartyPickerWindow::resetAfterUse()
    {
        // The name box is cleared while the window is hidden. The code box is cleared at the next
        // showing instead.
        setGroupFilter(QStringLiteral("0"));
        m_name->clear();
    }

    void PartyPickerWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        if (event->spontaneous()) {
            return;
        }
        // Clears any mobile left from an earlier showing before the new search runs.
        m_chosenMobile.clear();
        {
            // One search for the showing, not a second one for emptying the code box.
            const QSignalBlocker blocker(m_code);
            m_code->clear();
        }
        Button1Click();
        m_name->setFocus();
    }

    void PartyPickerWindow::setVisible(bool visible)
    {
        QDialog::setVisible(visible);
        // Showing a dialog gives its focus box a tab-style focus, which selects the whole name;
        // the operator goes on typing after the kept text instead.
        if (visible) {
            m_name->deselect();
            m_name->setCursorPosition(m_name->text().size());
        }
    }

    bool PartyPickerWindow::Button1Click()
    {
        // The query is built from the database dialect, the group filter and the texts of both
        // boxes.
        const RecipientQuery query = picker::search(m_data.dialect(), m_group->text(), m_name->text(), m_code->text());
        if (!ui::guarded(this, [&] { m_parties->open(m_data.database(), query.sql(), query.binds()); })) {
            return false;
        }
        // The first row's NTH cell becomes current, so Enter right after a search picks the top
        // party.
        if (m_parties->rowCount() > 0) {
            m_grid->setCurrentIndex(m_parties->index(0, m_parties->columnIndex(QStringLiteral("NTH"))));
        }
        return true;
    }

    // The boxes are emptied by the caller while the window is hidden; the next showing searches anyway.
    void PartyPickerWindow::EditChange()
    {
        if (isVisible()) {
            Button1Click();
        }
    }

    // This runs on key releases in either box, on top of textChanged, so a typed character runs
    // the search once for the text change and once more for the release.
    void PartyPickerWindow::EditKeyUp(QKeyEvent* event)
    {
        if (event->nativeVirtualKey() == kUnknownVirtualKey) {
            return;
        }
        Button1Click();
    }

    // The column is kept. With no current row (-1), Down lands on row 0 and Up does nothing. Moves
    // past either end are ignored.
    void PartyPickerWindow::moveCurrentRow(int step)
    {
        const int row = m_grid->currentIndex().row() + step;
        if (row < 0) {
            return;
        }
        if (row >= m_parties->rowCount()) {
            return;
        }
        m_grid->setCurrentIndex(m_parties->index(row, qMax(0, m_grid->currentIndex().column())));
    }

    QString PartyPickerWindow::currentMobile() const
    {
        // An empty mobile is returned when no row is current or the row is beyond the loaded rows.
        const int row = m_grid->currentIndex().row();
        if (row < 0 || row >= m_parties->rowCount()) {
            return {};
        }
        return m_parties->value(row, QStringLiteral("MOB")).toString();
    }

    void PartyPickerWindow::done(int result)
    {
        // Every result, including a reject from Escape, records the current row's mobile before
        // the dialog closes.
        m_chosenMobile = currentMobile();
        QDialog::done(result);
    }

    bool PartyPickerWindow::eventFilter(QObject* watched, QEvent* event)
    {
        const bool inBox = watched == m_name || watched == m_code;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The press accepts, and both the press and the release are consumed so that neither
            // the box nor the grid sees Enter.
            if ((inBox || watched == m_grid) && isEnter(key)) {
                if (event->type() == QEvent::KeyPress) {
                    accept();
                }
                return true;
            }
            // The arrows move the grid on release only, and are consumed so the text cursor does
            // not move.
            if (inBox && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                if (event->type() == QEvent::KeyRelease) {
                    moveCurrentRow(key->key() == Qt::Key_Up ? -1 : 1);
                }
                return true;
            }
            // Any other key release in a box except Escape runs the search again.
            if (inBox && event->type() == QEvent::KeyRelease && key->key() != Qt::Key_Escape) {
                EditKeyUp(key);
            }
        } else if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
            accept(); // DBGrid1DblClick, also on the grid's empty part
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }

} // namespace venor
