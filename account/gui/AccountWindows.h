#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace venor
{

    class DataModule;
    class ServiceSoapClient;
    struct RuntimeSettings;

    // How the charge and transfer windows get their zerev client (tests give their own). Called on the
    // worker thread the call runs on: the client it gives is made there, never shared with the window.
    // None: a new client on the gateway's address.
    using ZerevClientFactory = std::function<std::shared_ptr<ServiceSoapClient>()>;

    // "شارژ حساب کاربری": how to pay, and the payment details sent as a message to the supplier.
    class ChargeWindow : public QDialog
    {
        Q_OBJECT

    public:
        ChargeWindow(DataModule* data, RuntimeSettings& settings, QWidget* parent = nullptr);

        void setClientFactory(ZerevClientFactory factory)
        {
            m_client = std::move(factory);
        }
        // "تایید پرداخت".
        void BitBtn1Click();

    protected:
        void showEvent(QShowEvent* event) override;

    private:
        void showSupplier();

        DataModule* m_data;
        RuntimeSettings& m_settings;
        ZerevClientFactory m_client;
        QLabel* m_card;
        QLabel* m_payee;
        QLineEdit* m_amount;
        QLineEdit* m_payerCard;
        QLineEdit* m_payerName;
        QPushButton* m_confirm;
    };

    // "انتقال شارژ به حساب کاربری": moves credit between two gateway accounts.
    class TransferWindow : public QDialog
    {
        Q_OBJECT

    public:
        TransferWindow(RuntimeSettings& settings, QWidget* parent = nullptr);

        void setClientFactory(ZerevClientFactory factory)
        {
            m_client = std::move(factory);
        }
        // "تایید انتقال": refuses naming the first empty box, asks with the amount and the target
        // account, then transfers.
        void BitBtn1Click();

        // The refusal for an empty box (0: the source user .. 4: the amount).
        static QString emptyBoxRefusal(int box);
        // The question before a transfer: the amount in tomans and the target account.
        static QString confirmation(const QString& amount, const QString& targetUser);

    protected:
        void showEvent(QShowEvent* event) override;

    private:
        RuntimeSettings& m_settings;
        ZerevClientFactory m_client;
        QLineEdit* m_user1;
        QLineEdit* m_pass1;
        QLineEdit* m_user2;
        QLineEdit* m_pass2;
        QLineEdit* m_amount;
        QComboBox* m_farsi;
        QComboBox* m_english;
    };

    // "مشخصات حساب کاربری": the facts of the account that sign-in collected.
    class AccountInfoWindow : public QDialog
    {
        Q_OBJECT

    public:
        explicit AccountInfoWindow(const RuntimeSettings& settings, QWidget* parent = nullptr);

        // The value labels, top to bottom.
        QList<QLabel*> values() const
        {
            return m_values;
        }

    protected:
        void showEvent(QShowEvent* event) override;

    private:
        const RuntimeSettings& m_settings;
        QList<QLabel*> m_values;
    };

} // namespace venor
