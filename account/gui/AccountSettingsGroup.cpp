/*
 * Builds the group box that edits the gateway account values and drives their save. reload() fills
 * the boxes from AccountSettings::current(). save() reads them back through editedValues() and
 * lets AccountSettings::check() choose between a message and the confirmation, then writes through
 * AccountSettings::save() using the DataModule given to setDataModule(). The password box shows
 * dots except while the show button is held, and a KeyboardLayoutSwitcher watches the three text
 * boxes.
 */
#include "AccountSettingsGroup.h"

#include "Error.h"
#include "Guarded.h"
#include "KeyboardLayoutSwitcher.h"
#include "MessageBox.h"
#include "RuntimeSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace venor
{

    namespace
    {
        QLineEdit* latinBox(const QString& name, QWidget* parent)
        {
            auto* box = new QLineEdit(parent);
            box->setObjectName(name);
            // Left to right regardless of the window's direction, so the text reads and the cursor
            // moves as typed.
            box->setLayoutDirection(Qt::LeftToRight);
            box->setMinimumWidth(140);
            return box;
        }
    } // namespace

    AccountSettingsGroup::AccountSettingsGroup(RuntimeSettings& settings, QWidget* parent)
        : QGroupBox(QStringLiteral("از تغییر نام یا رمز کاربری ثبت شده در اینجا خودداری نمایید"), parent)
        , m_settings(settings)
        , m_user(latinBox(QStringLiteral("edtSmsUser"), this))
        , m_pass(latinBox(QStringLiteral("edtSmsPass"), this))
        , m_showPass(new QToolButton(this))
        , m_company(new QComboBox(this))
        , m_sender(latinBox(QStringLiteral("edtSmsSender"), this))
        , m_update(new QPushButton(QStringLiteral("به روز رسانی"), this))
    {
        setObjectName(QStringLiteral("grpAccountSettings"));
        m_company->setObjectName(QStringLiteral("cmbSmsCompany"));
        // Editable, so a provider key that is not in the list can be typed; check() and save()
        // take currentText(), which is the typed text.
        m_company->setEditable(true);
        m_company->setLayoutDirection(Qt::LeftToRight);
        m_company->addItems(AccountSettings::kProviderItems);
        m_company->setMinimumWidth(140);
        m_update->setObjectName(QStringLiteral("btnUpdateAccount"));
        m_pass->setEchoMode(QLineEdit::Password);
        m_pass->setAccessibleName(QStringLiteral("رمز کاربری"));
        m_user->setAccessibleName(QStringLiteral("نام کاربری"));
        m_company->setAccessibleName(QStringLiteral("نام شرکت"));
        m_sender->setAccessibleName(QStringLiteral("شماره ارسال"));
        m_showPass->setObjectName(QStringLiteral("btnShowSmsPass"));
        m_showPass->setText(QStringLiteral("نمایش"));
        m_showPass->setToolTip(QStringLiteral("رمز تا وقتی این دکمه پایین نگه داشته شود دیده می شود"));
        m_showPass->setAccessibleName(QStringLiteral("نمایش رمز کاربری"));
        // NoFocus keeps keyboard focus in the password box while the button is held.
        m_showPass->setFocusPolicy(Qt::NoFocus);
        // m_pass is the context object, so these connections are dropped if the password box is
        // destroyed.
        connect(m_showPass, &QToolButton::pressed, m_pass, [this] { m_pass->setEchoMode(QLineEdit::Normal); });
        connect(m_showPass, &QToolButton::released, m_pass, [this] { m_pass->setEchoMode(QLineEdit::Password); });

        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setVerticalSpacing(4);
        layout->addWidget(new QLabel(QStringLiteral("نام کاربری:"), this), 0, 0);
        layout->addWidget(m_user, 0, 1);
        layout->addWidget(new QLabel(QStringLiteral("رمز کاربری:"), this), 0, 2);
        auto* passRow = new QHBoxLayout;
        passRow->setSpacing(2);
        passRow->addWidget(m_pass, 1);
        passRow->addWidget(m_showPass);
        layout->addLayout(passRow, 0, 3);
        layout->addWidget(new QLabel(QStringLiteral("نام شرکت:"), this), 1, 0);
        layout->addWidget(m_company, 1, 1);
        layout->addWidget(new QLabel(QStringLiteral("شماره ارسال:"), this), 1, 2);
        layout->addWidget(m_sender, 1, 3);
        // The update button spans both rows in column 4.
        layout->addWidget(m_update, 0, 4, 2, 1);

        // Parented to the group, so it lives as long as the boxes. The editable provider box is
        // not in the watched list.
        auto* switcher = new KeyboardLayoutSwitcher(this);
        for (QWidget* box :
             {static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_pass), static_cast<QWidget*>(m_sender)}) {
            switcher->watch(box);
        }
        connect(m_update, &QPushButton::clicked, this, &AccountSettingsGroup::save);
    }

    void AccountSettingsGroup::reload()
    {
        const AccountValues values = AccountSettings::current(m_settings);
        m_user->setText(values.user);
        m_pass->setText(values.pass);
        // On the editable combo box this shows listText's text even when it is not one of the
        // items.
        m_company->setCurrentText(values.company);
        m_sender->setText(values.sender);
    }

    AccountValues AccountSettingsGroup::editedValues() const
    {
        return {m_user->text(), m_pass->text(), m_company->currentText(), m_sender->text()};
    }

    void AccountSettingsGroup::save()
    {
        const AccountValues edited = editedValues();
        switch (AccountSettings::check(edited, m_settings)) {
        case AccountSettings::Check::NoChange:
            MessageBox::information(this, AccountSettings::kNoChange);
            return;
        case AccountSettings::Check::NoProvider:
            MessageBox::information(this, AccountSettings::kChooseProvider);
            return;
        case AccountSettings::Check::AskToConfirm:
            break;
        }
        if (!MessageBox::question(this, AccountSettings::kConfirm)) {
            return;
        }
        // This is checked only after the operator has confirmed, so the missing-connection message
        // comes after the question.
        if (!m_data) {
            MessageBox::critical(this, QStringLiteral(".ارتباط با پایگاه داده برقرار نیست؛ تغییرات ذخیره نشد"));
            return;
        }
        // AccountSettings::save throws on a database error; a false result from ui::guarded ends
        // here without the saved message or the signal.
        if (!ui::guarded(this, [&] { AccountSettings::save(*m_data, edited, m_settings); })) {
            return;
        }
        MessageBox::information(this, AccountSettings::kSaved);
        // Emitted only after a write that did not throw.
        Q_EMIT saved();
    }

} // namespace venor
