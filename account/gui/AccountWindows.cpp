/*
 * Three modal dialogs for a gateway account. One shows where to pay and sends the payer's details,
 * one moves credit between two accounts, and one lists the account's facts held in the settings.
 * The charge and transfer windows check their boxes on the window's thread, then hand the call to
 * WindowJob::run inside ui::guarded, with a copy of the settings made by workerCopy. The client
 * comes from the factory set through setClientFactory or, when none is set, from zerevClientFor. A
 * showing that the program itself triggers clears the typed values, while the information window
 * refills its labels from the settings it references on every showing.
 */
#include "AccountWindows.h"

#include "ChargeAndTransfer.h"
#include "DataModule.h"
#include "DigitFolding.h"
#include "Error.h"
#include "Guarded.h"
#include "Jalali.h"
#include "KeyboardLayoutSwitcher.h"
#include "MessageBox.h"
#include "RuntimeSettings.h"
#include "ServiceSoapClient.h"
#include "Supplier.h"
#include "WindowJob.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace venor
{

    namespace
    {

        // Digits only, Persian and Arabic-Indic digits included.
        QValidator* digitsValidator(QObject* parent)
        {
            // The pattern ends in *, so an empty text is acceptable and emptiness is checked on
            // the click instead. The validator is parented to the edit box it serves and is
            // destroyed with it.
            return new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669}]*")), parent);
        }

        QLabel* wrapped(const QString& text, QWidget* parent)
        {
            auto* label = new QLabel(text, parent);
            label->setWordWrap(true);
            return label;
        }

        // The transfer window's boxes in Persian, top to bottom.
        const QStringList kTransferCaptions{QStringLiteral("نام کاربری حساب مبدا"),
                                            QStringLiteral("رمز حساب مبدا"),
                                            QStringLiteral("نام کاربری حساب مقصد"),
                                            QStringLiteral("رمز حساب مقصد"),
                                            QStringLiteral("مبلغ انتقال (تومان)"),
                                            QStringLiteral("قیمت پیام فارسی (تومان)"),
                                            QStringLiteral("قیمت پیام انگلیسی (تومان)")};

        // Each of these is passed as the first field of the job description, for the charge job
        // and the transfer job respectively.
        const QString kChargeCaption = QStringLiteral("در حال ارسال درخواست شارژ…");
        const QString kTransferCaption = QStringLiteral("در حال انتقال شارژ…");

        // The settings for a call on a worker thread: without the window's clients, which belong to the
        // window's thread (the worker makes its own).
        RuntimeSettings workerCopy(const RuntimeSettings& settings)
        {
            return settings.withoutClients();
        }

    } // namespace

    // --- Charge ------------------------------------------------------------------------------------

    ChargeWindow::ChargeWindow(DataModule* data, RuntimeSettings& settings, QWidget* parent)
        : QDialog(parent)
        , m_data(data)
        , m_settings(settings)
        , m_card(new QLabel(this))
        , m_payee(new QLabel(this))
        , m_amount(new QLineEdit(this))
        , m_payerCard(new QLineEdit(this))
        , m_payerName(new QLineEdit(this))
        , m_confirm(new QPushButton(QStringLiteral("تایید پرداخت"), this))
    {
        // Object names let findChild locate the widgets. Names such as Edit1 and BitBtn1 recur
        // across the three windows, so each is unique only within one dialog.
        setObjectName(QStringLiteral("FCharge"));
        setWindowTitle(QStringLiteral("شارژ حساب کاربری"));
        setModal(true);

        auto* group = new QGroupBox(QStringLiteral(" مراحل شارژ حساب کاربری "), this);
        group->setObjectName(QStringLiteral("GroupBox1"));
        m_card->setObjectName(QStringLiteral("LabelCard"));
        // The card number reads left to right even inside the right-to-left dialog. It is drawn
        // bold at 1.4 times the label's font size, so a 10 pt font becomes 14 pt.
        m_card->setLayoutDirection(Qt::LeftToRight);
        m_card->setAlignment(Qt::AlignCenter);
        QFont big = m_card->font();
        big.setPointSizeF(big.pointSizeF() * 1.4);
        big.setBold(true);
        m_card->setFont(big);
        m_payee->setObjectName(QStringLiteral("LabelPayee"));
        m_payee->setWordWrap(true);
        m_amount->setObjectName(QStringLiteral("Edit1"));
        m_payerCard->setObjectName(QStringLiteral("Edit2"));
        m_payerName->setObjectName(QStringLiteral("Edit3"));
        m_confirm->setObjectName(QStringLiteral("BitBtn1"));
        // Both validators accept Western, Persian and Arabic-Indic digits. The typed text is
        // passed through foldDigits before it is checked or sent.
        m_amount->setValidator(digitsValidator(m_amount));
        m_payerCard->setValidator(digitsValidator(m_payerCard));
        // Only the last four digits of the payer's card are asked for.
        m_payerCard->setMaxLength(4);
        // Without auto-default, pressing Enter in a box does not press the payment button.
        m_confirm->setAutoDefault(false);

        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("مبلغ واریز شده به ریال:"), m_amount);
        form->addRow(QStringLiteral("۴ رقم آخر شماره کارت پرداخت کننده:"), m_payerCard);
        form->addRow(QStringLiteral("نام صاحب حساب پرداخت کننده:"), m_payerName);

        auto* layout = new QVBoxLayout(group);
        layout->addWidget(
            wrapped(QStringLiteral(
                        "1. مبلغ شارژ مورد نظر خود را با احتساب مالیات بر ارزش افزوده به شماره کارت زیر واریز نمایید:"),
                    group));
        layout->addWidget(m_card);
        layout->addWidget(m_payee);
        layout->addWidget(
            wrapped(QStringLiteral("2. مشخصات زیر را تکمیل نموده و دکمه تایید پرداخت را بفشارید:"), group));
        layout->addLayout(form);
        auto* buttonRow = new QHBoxLayout;
        buttonRow->addStretch(1);
        buttonRow->addWidget(m_confirm);
        layout->addLayout(buttonRow);
        layout->addWidget(wrapped(
            QStringLiteral("3. به محض شارژ حساب کاربری شما، پیامی مبنی بر انجام تراکنش موفق برایتان ارسال خواهد شد."),
            group));

        auto* outer = new QVBoxLayout(this);
        outer->addWidget(group);
        connect(m_confirm, &QPushButton::clicked, this, &ChargeWindow::BitBtn1Click);
        resize(560, 420);
    }

    // Reads the supplier from the configuration folder on every call, so a changed file shows at
    // the next showing. Without a readable supplier, the card label shows dashes and the payee
    // label shows a placeholder line.
    void ChargeWindow::showSupplier()
    {
        const std::optional<Supplier> supplier = Supplier::read(Supplier::configFolder());
        if (!supplier) {
            m_card->setText(QStringLiteral("----"));
            m_payee->setText(QStringLiteral("مشخصات پرداخت تعریف نشده است."));
            return;
        }
        // cardGroups gives the card number in the form the label shows it; the payee line carries
        // the payee's name and bank.
        m_card->setText(supplier->cardGroups());
        m_payee->setText(QStringLiteral("بنام %1 -- بانک %2 -- شماره کارت :").arg(supplier->payeeName, supplier->bank));
    }

    void ChargeWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        // Spontaneous show events come from the window system, for example when a minimized dialog
        // is restored, and those keep what was typed. Only a show the program asks for clears the
        // amount and card boxes and rereads the supplier. The payer's name is left as typed in
        // both cases.
        if (event->spontaneous()) {
            return;
        }
        m_amount->clear();
        m_payerCard->clear();
        showSupplier();
    }

    // The checks run in this order, and the first failure shows one box and stops: completeness of
    // amount and card, a readable supplier file, then a non-null data module. Only after all three
    // pass is the payment sent in a worker job, and the sent message follows only when guarded
    // returns true.
    void ChargeWindow::BitBtn1Click()
    {
        const QString amount = foldDigits(m_amount->text());
        const QString card = foldDigits(m_payerCard->text());
        const QString refusal = charge::completenessRefusal(amount, card);
        if (!refusal.isEmpty()) {
            MessageBox::information(this, refusal);
            return;
        }
        // The supplier is read again rather than taken from the labels, since the file may have
        // changed or gone since the window was shown.
        const std::optional<Supplier> supplier = Supplier::read(Supplier::configFolder());
        if (!supplier) {
            MessageBox::information(this, Supplier::missingMessage(Supplier::configFolder()));
            return;
        }
        if (!m_data) {
            MessageBox::information(this, QStringLiteral(".ارتباط با بانک اطلاعاتی برقرار نیست"));
            return;
        }
        if (!ui::guarded(this, [&] {
                // The settings copy and the payer's name are both taken here on the window's
                // thread, before the job starts.
                const RuntimeSettings settings = workerCopy(m_settings);
                const QString payer = m_payerName->text();
                // The third field gives the job the window's database. Inside the job, a fresh
                // DataModule is built on control.database() instead of using m_data.
                WindowJob::run(this, {kChargeCaption, false, &m_data->database()}, [&](JobControl& control) {
                    DataModule data(control.database());
                    // A factory set through setClientFactory takes precedence; otherwise a client
                    // is made from the copied settings, inside the job.
                    const std::shared_ptr<ServiceSoapClient> client = m_client ? m_client() : zerevClientFor(settings);
                    charge::send(*client, data, settings, *supplier, amount, card, payer);
                });
            })) {
            // A false result from guarded skips the sent message.
            return;
        }
        MessageBox::information(this, charge::sentMessage());
    }

    // --- Transfer ----------------------------------------------------------------------------------

    TransferWindow::TransferWindow(RuntimeSettings& settings, QWidget* parent)
        : QDialog(parent)
        , m_settings(settings)
        , m_user1(new QLineEdit(this))
        , m_pass1(new QLineEdit(this))
        , m_user2(new QLineEdit(this))
        , m_pass2(new QLineEdit(this))
        , m_amount(new QLineEdit(this))
        , m_farsi(new QComboBox(this))
        , m_english(new QComboBox(this))
    {
        setObjectName(QStringLiteral("FEnteqal_sharz"));
        setWindowTitle(QStringLiteral("انتقال شارژ به حساب کاربری"));
        setModal(true);

        m_user1->setObjectName(QStringLiteral("Edit1"));
        m_pass1->setObjectName(QStringLiteral("Edit2"));
        m_user2->setObjectName(QStringLiteral("Edit3"));
        m_pass2->setObjectName(QStringLiteral("Edit4"));
        m_amount->setObjectName(QStringLiteral("Edit5"));
        // Both passwords are masked; the user names and the amount are not.
        m_pass1->setEchoMode(QLineEdit::Password);
        m_pass2->setEchoMode(QLineEdit::Password);
        m_amount->setValidator(digitsValidator(m_amount));
        m_farsi->setObjectName(QStringLiteral("ComboBox1"));
        // The price boxes are editable, so the listed values are only choices and whatever is
        // typed is read through currentText. The defaults are 11 for a Persian message and 24 for
        // an English one.
        m_farsi->setEditable(true);
        m_farsi->addItems({QStringLiteral("11"),
                           QStringLiteral("12"),
                           QStringLiteral("12.5"),
                           QStringLiteral("13"),
                           QStringLiteral("14"),
                           QStringLiteral("16.9")});
        m_farsi->setCurrentText(QStringLiteral("11"));
        m_english->setObjectName(QStringLiteral("ComboBox2"));
        m_english->setEditable(true);
        m_english->addItems({QStringLiteral("22"),
                             QStringLiteral("23"),
                             QStringLiteral("24"),
                             QStringLiteral("25"),
                             QStringLiteral("26"),
                             QStringLiteral("31.2")});
        m_english->setCurrentText(QStringLiteral("24"));
        // Only the four name and password boxes are handed to the KeyboardLayoutSwitcher; the
        // amount and price boxes are not.
        auto* switcher = new KeyboardLayoutSwitcher(this);
        for (QLineEdit* box : {m_user1, m_pass1, m_user2, m_pass2}) {
            switcher->watch(box);
        }

        auto* group = new QGroupBox(QStringLiteral(" مراحل شارژ حساب کاربری "), this);
        group->setObjectName(QStringLiteral("GroupBox1"));
        // Each row: the Persian caption on the right, the box, and the office's Latin label on the
        // left. The boxes hold Latin names and numbers and read left to right.
        auto* form = new QGridLayout;
        // fields, latin and kTransferCaptions share one order, and row i takes entry i of each.
        // Adding a box therefore means adding to all three lists, and the first five entries must
        // stay the boxes checked in BitBtn1Click.
        const QList<QWidget*> fields{m_user1, m_pass1, m_user2, m_pass2, m_amount, m_farsi, m_english};
        const QStringList latin{QStringLiteral("USER1:"),
                                QStringLiteral("PASS1:"),
                                QStringLiteral("USER2:"),
                                QStringLiteral("PASS2:"),
                                QStringLiteral("Currency(T):"),
                                QStringLiteral("Per(T):"),
                                QStringLiteral("Per_en(T):")};
        for (int row = 0; row < fields.size(); ++row) {
            QWidget* field = fields.at(row);
            field->setLayoutDirection(Qt::LeftToRight);
            field->setAccessibleName(kTransferCaptions.at(row));
            auto* caption = new QLabel(kTransferCaptions.at(row) + u':', group);
            // The buddy link lets a caption's mnemonic, when it has one, move focus to its box.
            caption->setBuddy(field);
            auto* latinLabel = new QLabel(latin.at(row), group);
            latinLabel->setLayoutDirection(Qt::LeftToRight);
            form->addWidget(caption, row, 0);
            form->addWidget(field, row, 1);
            form->addWidget(latinLabel, row, 2);
        }
        // Column 1, which holds the boxes, takes all spare width; the two label columns keep their
        // natural width.
        form->setColumnStretch(1, 1);
        auto* confirm = new QPushButton(QStringLiteral("تایید انتقال"), group);
        confirm->setObjectName(QStringLiteral("BitBtn1"));
        confirm->setAutoDefault(false);
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->addLayout(form);
        auto* buttonRow = new QHBoxLayout;
        buttonRow->addStretch(1);
        buttonRow->addWidget(confirm);
        groupLayout->addLayout(buttonRow);

        auto* status = new QStatusBar(this);
        status->setObjectName(QStringLiteral("StatusBar1"));
        status->setSizeGripEnabled(false);
        // The status line is set once here, and this window never changes it.
        status->showMessage(QStringLiteral("حداقل انتقال 100 تومان می باشد."));
        auto* outer = new QVBoxLayout(this);
        outer->addWidget(group);
        outer->addStretch(1);
        outer->addWidget(status);
        connect(confirm, &QPushButton::clicked, this, &TransferWindow::BitBtn1Click);
        resize(520, 400);
    }

    void TransferWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        // As in the charge window, only a program-triggered show clears the five text boxes; the
        // price combos keep their text.
        if (event->spontaneous()) {
            return;
        }
        for (QLineEdit* box : {m_user1, m_pass1, m_user2, m_pass2, m_amount}) {
            box->clear();
        }
    }

    // box indexes kTransferCaptions, so valid values are 0 to 6. The click handler passes only 0
    // to 4; for example, 4 names the transfer amount box.
    QString TransferWindow::emptyBoxRefusal(int box)
    {
        return QStringLiteral(".%1 را وارد نمایید").arg(kTransferCaptions.at(box));
    }

    QString TransferWindow::confirmation(const QString& amount, const QString& targetUser)
    {
        bool ok = false;
        // The text is parsed as a 64-bit whole number, so 1500000 shows as 1,500,000 through the
        // English locale. Text that does not parse, such as 12.5, appears exactly as given.
        const qlonglong tomans = amount.toLongLong(&ok);
        const QString shown = ok ? QLocale(QLocale::English).toString(tomans) : amount;
        return QStringLiteral("%1 تومان به حساب کاربری «%2» منتقل شود؟").arg(shown, targetUser);
    }

    void TransferWindow::BitBtn1Click()
    {
        // The seven values are captured before any check, so the job works on this snapshot rather
        // than on the live boxes.
        transfer::Input input{m_user1->text(),
                              m_pass1->text(),
                              m_user2->text(),
                              m_pass2->text(),
                              m_amount->text(),
                              m_farsi->currentText(),
                              m_english->currentText()};
        // An empty box is named, and the operator is taken to it; nothing is called.
        const QList<QLineEdit*> boxes{m_user1, m_pass1, m_user2, m_pass2, m_amount};
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes.at(i)->text().isEmpty()) {
                MessageBox::information(this, emptyBoxRefusal(i));
                boxes.at(i)->setFocus();
                return;
            }
        }
        // A whole amount is confirmed first; one that is not a number is refused by the transfer
        // itself before any call.
        const QString amount = foldDigits(input.amount);
        bool whole = false;
        // An amount that parses as an int, such as 2500, leads to the question, and declining it
        // ends the click with no call.
        amount.toInt(&whole);
        if (whole && !MessageBox::confirm(this, confirmation(amount, input.user2))) {
            return;
        }
        // result is written inside the job and read only after guarded returns true.
        int result = 0;
        if (!ui::guarded(this, [&] {
                const RuntimeSettings settings = workerCopy(m_settings);
                // No database is passed to this job; the transfer goes through the client alone.
                WindowJob::run(this, {kTransferCaption, false, nullptr}, [&](JobControl&) {
                    const std::shared_ptr<ServiceSoapClient> client = m_client ? m_client() : zerevClientFor(settings);
                    result = transfer::run(client.get(), input);
                });
            })) {
            return;
        }
        // transfer::resultMessage turns the code returned by transfer::run into the text shown.
        MessageBox::information(this, transfer::resultMessage(result));
    }

    // --- Account information -----------------------------------------------------------------------

    namespace
    {
        // A gateway date given in the Gregorian calendar ("2026/12/13 15:30", "2026-12-13T15:30:00") reads
        // as a Jalali one beside the others, its time kept; anything else is shown as it came.
        QString jalaliFact(const QString& value)
        {
            // The pattern is static so it is compiled only once. Groups 1 to 3 capture year, month
            // and day separated by a dash or slash, and group 4 captures whatever follows a T or a
            // space.
            static const QRegularExpression gregorian(
                QStringLiteral("^\\s*(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[T ](.*))?$"));
            const QRegularExpressionMatch m = gregorian.match(value);
            // Years below 1900 are left alone, so a date already in the Jalali calendar, such as
            // 1403/05/12, is shown unchanged.
            if (!m.hasMatch() || m.captured(1).toInt() < 1900) {
                return value;
            }
            const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            // An impossible date such as 2026/02/30 fails isValid and is shown as it came.
            if (!date.isValid()) {
                return value;
            }
            // Only the first five characters of the time are kept: for 2026-12-13T15:30:00, the
            // converted date is followed by a space and 15:30.
            const QString time = m.captured(4).trimmed();
            return AddZeroToDate(MiladiToShamsi(date))
                   + (time.isEmpty() ? QString() : QStringLiteral(" ") + time.left(5));
        }
    } // namespace

    AccountInfoWindow::AccountInfoWindow(const RuntimeSettings& settings, QWidget* parent)
        : QDialog(parent)
        , m_settings(settings)
    {
        setObjectName(QStringLiteral("FAcc_Info"));
        setWindowTitle(QStringLiteral("مشخصات حساب کاربری"));
        setModal(true);
        // There are ten captions, and showEvent fills the value labels from the settings in the
        // same order, so the two lists must stay aligned.
        const QStringList captions{QStringLiteral("نام حساب کاربری:"),
                                   QStringLiteral("آخرین تاریخ اتصال به درگاه ارسال پیام کوتاه:"),
                                   QStringLiteral("شماره خط فعال برای  حساب کاربری:"),
                                   QStringLiteral("تاریخ ثبت نام حساب کاربری:"),
                                   QStringLiteral("تاریخ شارژ حساب کاربری:"),
                                   QStringLiteral("قیمت هر پیام انگلیسی:"),
                                   QStringLiteral("قیمت هر پیام فارسی:"),
                                   QStringLiteral("تعداد پیامهای دریافتی:"),
                                   QStringLiteral("تعداد پیامهای ارسالی:"),
                                   QStringLiteral("نوع خط:")};
        auto* grid = new QGridLayout;
        for (int i = 0; i < captions.size(); ++i) {
            auto* caption = new QLabel(captions.at(i), this);
            // Captions get odd object names and values get even ones: row 0 gives Label1 and
            // Label2, and row 9 gives Label19 and Label20.
            caption->setObjectName(QStringLiteral("Label%1").arg(2 * i + 1));
            auto* value = new QLabel(this);
            value->setObjectName(QStringLiteral("Label%1").arg(2 * i + 2));
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Beside its caption, whatever the script of the value.
            value->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
            QFont bold = value->font();
            bold.setBold(true);
            value->setFont(bold);
            grid->addWidget(caption, i, 0);
            grid->addWidget(value, i, 1);
            m_values.append(value);
        }
        grid->setColumnStretch(1, 1);
        auto* exit = new QPushButton(QStringLiteral("خروج"), this);
        exit->setObjectName(QStringLiteral("BitBtn1"));
        exit->setAutoDefault(false);
        connect(exit, &QPushButton::clicked, this, &QDialog::reject); // Esc closes too
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(grid);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(exit);
        layout->addLayout(row);
        setFixedSize(520, 400);
    }

    void AccountInfoWindow::showEvent(QShowEvent* event)
    {
        QDialog::showEvent(event);
        // The labels are refilled on every showing, spontaneous ones included, from the referenced
        // settings. Values changed after construction therefore appear the next time the window is
        // shown.
        const QStringList values{m_settings.sms_user,
                                 m_settings.LastConnect,
                                 m_settings.InternetLineNumber,
                                 m_settings.RegisterDate,
                                 m_settings.AppChargeDate,
                                 m_settings.EnglishSMSPrice,
                                 m_settings.FarsiSMSPrice,
                                 m_settings.RecivedSMSCount,
                                 m_settings.SendedSMSCount,
                                 m_settings.Shared};
        for (int i = 0; i < m_values.size(); ++i) {
            // Each value passes through jalaliFact. Facts that are not dates, such as counts, do
            // not match the date pattern and are shown as they are.
            m_values.at(i)->setText(jalaliFact(values.at(i)));
        }
    }

} // namespace venor
