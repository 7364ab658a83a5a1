/*
 * Test fixture owning a temporary database and a DataModule built on it. m_t is declared before
 * m_data, so the database exists when the data module is constructed, and in reverse order the
 * data module is destroyed before the database. The receive and sent helpers bind each value
 * through Database::exec, so tests can set dates and statuses exactly without going through the
 * program's own send or receive code.
 */
#pragma once

#include "DataModule.h"
#include "TempDatabase.h"

#include <memory>

// A fresh database with the data module over it, and helpers that put received and sent
// messages straight into their tables.
class CampaignFixture
{
public:
    // This initialiser uses m_t, which works only because m_t is declared, and so constructed,
    // before m_data.
    CampaignFixture()
        : m_data(std::make_unique<venor::DataModule>(m_t.db()))
    {
    }

    venor::DataModule& data()
    {
        return *m_data;
    }
    venor::Database& db()
    {
        return m_t.db();
    }
    QVariant scalar(const QString& sql, const QVariantMap& binds = {})
    {
        return m_t.scalar(sql, binds);
    }

    void receive(const QString& from,
                 const QString& text,
                 const QString& date,
                 const QString& time = QStringLiteral("10:00:00"))
    {
        // Each received row goes to the fixed number 30001234; when no time is given it is
        // 10:00:00.
        db().exec(QStringLiteral("insert into T_sms_Inbox (FROM_NUM, TO_NUM, SMS_TEXT, Receive_DT, Receive_SA, Msg_ID)"
                                 " values (:f, '30001234', :t, :d, :s, :m)"),
                  {{QStringLiteral(":f"), from},
                   {QStringLiteral(":t"), text},
                   {QStringLiteral(":d"), date},
                   {QStringLiteral(":s"), time},
                   {QStringLiteral(":m"), ++m_lastMsgId}}); // one gateway id per message
    }

    void sent(const QString& to,
              const QString& date,
              const QString& responseId,
              const QVariant& status = {},
              const QString& from = QStringLiteral("30001234"))
    {
        // Text and user are fixed; the status defaults to an empty QVariant, which the report
        // tests treat as a message with no status.
        db().exec(QStringLiteral(
                      "insert into t_sms_sendbox (FROM_NUM, TO_NUM, SMS_TEXT, SEND_DT, USER_ZEREV, RESPONSE_ID, STS)"
                      " values (:f, :to, 'متن', :d, 'bwmhp_0000', :r, :s)"),
                  {{QStringLiteral(":f"), from},
                   {QStringLiteral(":to"), to},
                   {QStringLiteral(":d"), date},
                   {QStringLiteral(":r"), responseId},
                   {QStringLiteral(":s"), status}});
    }

private:
    TempDatabase m_t;
    // Starts at 0 and is pre-incremented, so the first message gets id 1 and the ids of one
    // fixture never repeat.
    int m_lastMsgId = 0;
    std::unique_ptr<venor::DataModule> m_data;
};
