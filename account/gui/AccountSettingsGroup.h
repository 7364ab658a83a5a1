#pragma once

#include "AccountSettings.h"

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace venor
{

    class DataModule;
    struct RuntimeSettings;

    // The account settings editor of the ribbon's settings tab: user name, password, provider and
    // sender number of the COMPANY row. Edits stay in the boxes until "به روز رسانی" saves them.
    class AccountSettingsGroup : public QGroupBox
    {
        Q_OBJECT

    public:
        AccountSettingsGroup(RuntimeSettings& settings, QWidget* parent = nullptr);

        // The data module to write to; null while there is no connection.
        void setDataModule(DataModule* data)
        {
            m_data = data;
        }
        // Shows the values in force (after start-up loaded them).
        void reload();

        AccountValues editedValues() const;
        // "به روز رسانی": the no-change message, the question, the save and its message.
        void save();

        QLineEdit* userBox() const
        {
            return m_user;
        }
        QLineEdit* passwordBox() const
        {
            return m_pass;
        }
        QComboBox* providerBox() const
        {
            return m_company;
        }
        QLineEdit* senderBox() const
        {
            return m_sender;
        }
        // Shows the password while it is held down; the box shows dots otherwise.
        QToolButton* showPasswordButton() const
        {
            return m_showPass;
        }

    Q_SIGNALS:
        void saved();

    private:
        RuntimeSettings& m_settings;
        DataModule* m_data = nullptr;
        QLineEdit* m_user;
        QLineEdit* m_pass;
        QToolButton* m_showPass;
        QComboBox* m_company;
        QLineEdit* m_sender;
        QPushButton* m_update;
    };

} // namespace venor
