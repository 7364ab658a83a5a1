/*
 * Copies received messages from the gateway's ServiceSoap client into the inbox table and turns
 * every outcome into a PullResult carrying the operator's text. run first checks the refusals that
 * ask nothing: a shared line, no client, no line, or another pull holding the process-wide lock.
 * It then either resumes from the stored position or fetches the first record, reads the last id
 * and the count for the progress bar, and walks GetNextRecWithID up to the last id. StoreBatch
 * groups the inserts into short transactions and counts which messages became permanent and which
 * were already stored.
 */
#include "InboxPull.h"

#include "Error.h"
#include "InboxRepository.h"
#include "ServiceSoapClient.h"

#include "Database.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSqlError>

#include <algorithm>
#include <climits>
#include <mutex>

namespace venor
{

    const QString InboxPull::kDoneText = QStringLiteral(".عملیات به روز رسانی با موفقیت به اتمام رسید");
    const QString InboxPull::kErrorHeading = QStringLiteral("خطای زیر رخ داده است:");
    const QString InboxPull::kExemptUser = QStringLiteral("dazovoviruz");

    namespace
    {
        // Taken with try_lock by run, so a second concurrent pull in the process returns Busy
        // instead of waiting.
        QMutex g_pullLock;

        // Stores in short transactions instead of one commit per message (a commit waits for the disk):
        // a batch ends after 200 messages or 100 ms, so the table is never held for long against the
        // other writers of the program. What a failure rolls back is fetched again by the next pull,
        // which starts after the largest Msg_ID stored.
        class StoreBatch
        {
        public:
            explicit StoreBatch(Database& db)
                : m_db(db.db())
            {
            }
            // Rolls back a batch that is still open on any exit from run, so uncommitted messages
            // are discarded rather than left in an open transaction.
            ~StoreBatch()
            {
                rollback();
            }

            void store(InboxRepository& inbox, const RecSMSType& rec, const PullAccount& account)
            {
                // The first message of a batch opens the transaction and starts the clock. m_open
                // records whether the open succeeded.
                if (m_pending == 0) {
                    m_open = m_db.transaction(); // without one each statement commits by itself
                    m_age.start();
                }
                // When store returns false, the message is counted as one another pull had stored.
                // It still counts as pending.
                if (!inbox.store(rec, account.lineNumber, account.user, account.zone)) {
                    ++m_known;
                }
                ++m_pending;
                // The 200th message, or the first one at least 100 ms after the batch opened,
                // commits the batch. For example, a gateway answering every 150 ms commits after
                // every second message.
                if (m_pending >= 200 || m_age.elapsed() >= 100) {
                    commit();
                }
            }
            // The messages kept for good so far, not counting those another pull had stored.
            int committed() const
            {
                // Pending messages count as kept only when no transaction is open, because each
                // statement then committed by itself. Known messages are subtracted. For example,
                // 250 committed, 30 pending without a transaction and 10 known gives 270.
                return m_committed + (m_open ? 0 : m_pending) - m_knownCommitted;
            }
            int known() const
            {
                return m_knownCommitted;
            }
            void commit()
            {
                // Without an open transaction there is nothing to commit, but the pending counts
                // still move to committed below. A failed commit rolls back and throws the
                // driver's text, which run reports as Failed.
                if (m_open && !m_db.commit()) {
                    const QString text = Database::errorText(m_db.lastError());
                    rollback();
                    throw Error(text);
                }
                m_committed += m_pending;
                m_knownCommitted += m_known;
                m_pending = 0;
                m_known = 0;
                m_open = false;
            }
            void rollback()
            {
                if (m_open) {
                    m_db.rollback();
                    m_pending = 0;
                    m_known = 0;
                    m_open = false;
                }
            }

        private:
            QSqlDatabase m_db;
            QElapsedTimer m_age;
            int m_pending = 0;
            int m_committed = 0;
            int m_known = 0; // of m_pending, stored already by another pull
            int m_knownCommitted = 0; // the same, of m_committed
            bool m_open = false;
        };
    } // namespace

    QString InboxPull::sharedLineText()
    {
        return QStringLiteral("قابلیت دریافت برای خط اشتراکی وجود ندارد\n"
                              "برای خرید خط اختصاصی به سایت شرکت مراجعه فرمایید\n"
                              "www.venor.ir\n"
                              "تلفن پشتیبانی: 021-88000000");
    }

    QString InboxPull::noClientText()
    {
        return QStringLiteral(
            ".دریافت پیامها فقط از طریق سامانه zerev ممکن است و ارتباط با آن در این اجرا برقرار نشده است\n"
            "(شرکت ارسال دیگری تنظیم شده یا هنگام شروع برنامه اینترنت وصل نبود)");
    }

    QString InboxPull::busyText()
    {
        return QStringLiteral(".دریافت پیامها هم اکنون در حال انجام است؛ لطفا پس از پایان آن دوباره تلاش کنید");
    }

    QString InboxPull::noLineText()
    {
        return QStringLiteral(
            ".ورود به سامانه پیامک هنوز انجام نشده و شماره خط معلوم نیست؛ دریافت پیامها پس از ورود انجام می شود");
    }

    // A non-empty body from the gateway takes precedence and gets the code appended in
    // parentheses. Only an empty body falls back to the meaning of -4000, -5000 or the generic
    // invalid-id text.
    QString InboxPull::recordErrorText(int id, const QString& body)
    {
        if (!body.trimmed().isEmpty()) {
            return gatewayErrorText(QStringLiteral("%1 (%2)").arg(body.trimmed()).arg(id));
        }
        switch (id) {
        case -4000:
            return gatewayErrorText(QStringLiteral(".نام کاربر یا رمز عبور اشتباه است"));
        case -5000:
            return gatewayErrorText(QStringLiteral(".شارژ سالیانه حساب کاربری پایان یافته است"));
        default:
            return gatewayErrorText(QStringLiteral(".سرور پیامی با شناسه %1 فرستاد که شناسه معتبری نیست").arg(id));
        }
    }

    // Codes outside -1 .. -5 give an empty text. run takes that as no error, so the pull continues
    // with a progress maximum of 0.
    QString InboxPull::countErrorText(int code)
    {
        switch (code) {
        case -1:
            return QStringLiteral("نام کاربري حساب کاربري مورد نظر خالی است");
        case -2:
            return QStringLiteral("رمز عبور حساب کاربري مورد نظر خالی است");
        case -3:
            return QStringLiteral("طول پارامترهاي ورودي از حد مجاز بیشتر است");
        case -4:
            return QStringLiteral("نام کاربري یا رمز عبور اشتباه است");
        case -5:
            return QStringLiteral("خطاي سیستمی");
        default:
            return {};
        }
    }

    QString InboxPull::gatewayErrorText(const QString& body)
    {
        return kErrorHeading + u'\n' + body;
    }

    QString InboxPull::notIncreasingText(qint64 asked, qint64 answered)
    {
        return gatewayErrorText(QStringLiteral(".سرور پس از پیام شماره %1 پیام شماره %2 را فرستاد؛ دریافت متوقف شد")
                                    .arg(asked)
                                    .arg(answered));
    }

    // Compares only the first six characters of the line type text. The exempt account receives on
    // any line.
    bool InboxPull::refusesSharedLine(const QString& shared, const QString& user)
    {
        return shared.left(6) == QStringLiteral("اشتراک") && user != kExemptUser;
    }

    PullResult InboxPull::run(Database& db,
                              ServiceSoapClient* client,
                              const PullAccount& account,
                              const Progress& progress,
                              const std::atomic<bool>* stop)
    {
        PullResult result;
        // These refusals come before the lock, so a refused pull never makes a concurrent one
        // Busy.
        if (refusesSharedLine(account.shared, account.user)) {
            return {PullResult::Status::SharedLine, sharedLineText(), 0};
        }
        if (!client) {
            return {PullResult::Status::NoClient, noClientText(), 0};
        }
        if (account.lineNumber.trimmed().isEmpty()) {
            return {PullResult::Status::NoLine, noLineText(), 0};
        }
        std::unique_lock<QMutex> lock(g_pullLock, std::try_to_lock);
        if (!lock.owns_lock()) {
            return {PullResult::Status::Busy, busyText(), 0};
        }

        auto report = [&](int position, int maximum) {
            if (progress) {
                progress(position, maximum);
            }
        };
        InboxRepository inbox(db);
        StoreBatch batch(db);
        try {
            const QString& user = account.user;
            const QString& pass = account.password;
            const QString& line = account.lineNumber;

            // The last error written wins: the count over the end mark over the first message.
            PullResult::Status status = PullResult::Status::Done;
            // Zero means nothing is stored for this line yet, so the first record is fetched and
            // stored. Otherwise the walk resumes from the stored position.
            qint64 current = inbox.position(line);
            if (current == 0) {
                const RecSMSType first = client->GetFirstRec(user, pass);
                if (first.ID < 0) {
                    // A negative id (an expired account's -5000) is never a message: the pull ends
                    // here with the gateway's reason.
                    return {PullResult::Status::GatewayError, recordErrorText(first.ID, first.Body), 0};
                }
                // An id of 0 is an error with a body but does not end the pull here. The status is
                // noted and GetLastRec is still asked, and a later error's text replaces this one.
                if (first.ID == 0) {
                    status = PullResult::Status::GatewayError;
                    result.text = gatewayErrorText(first.Body);
                } else {
                    batch.store(inbox, first, account);
                    batch.commit(); // kept whatever the later steps say
                    current = first.ID;
                }
            }
            const RecSMSType lastRec = client->GetLastRec(user, pass);
            const qint64 last = lastRec.ID;
            // A negative last id ends the pull at once, reporting whatever the first record
            // already stored.
            if (last < 0) {
                result = {
                    PullResult::Status::GatewayError, recordErrorText(lastRec.ID, lastRec.Body), batch.committed()};
                result.known = batch.known();
                return result;
            }
            if (last == 0) {
                status = PullResult::Status::GatewayError;
                result.text = gatewayErrorText(lastRec.Body);
            }
            // For example, 120 messages on the gateway and 100 stored gives a bar of 21 steps,
            // while 90 on the gateway clamps to 1.
            const qint64 local = inbox.count(line);
            const int remote = client->GetRecSMSCount(user, pass);
            int maximum = 0;
            if (remote < 0) {
                const QString text = countErrorText(remote);
                if (!text.isEmpty()) {
                    status = PullResult::Status::GatewayError;
                    result.text = text;
                }
            } else {
                // More stored than the gateway holds (another line's history, a cleared account)
                // would make the range negative: the bar then simply fills in one step.
                maximum = int(std::clamp<qint64>(remote - local + 1, 1, INT_MAX));
            }
            // Any error noted above returns before the loop. Nothing is pending at this point,
            // because the only store so far was already committed.
            if (status != PullResult::Status::Done) {
                result.status = status;
                result.stored = batch.committed();
                return result;
            }

            int position = 0;
            report(position, maximum);
            // Each request asks for the record after current, so current must strictly rise toward
            // last. A stop request commits what was fetched and returns Stopped.
            while (current < last) {
                if (stop && stop->load()) {
                    batch.commit();
                    return {PullResult::Status::Stopped,
                            QStringLiteral(".دریافت پیامها به درخواست متوقف شد"),
                            batch.committed()};
                }
                const RecSMSType next = client->GetNextRecWithID(user, pass, QString::number(current));
                // A non-positive id commits what was fetched so far and ends the pull with the
                // gateway's text.
                if (next.ID <= 0) {
                    batch.commit();
                    result = {PullResult::Status::GatewayError,
                              next.ID == 0 ? gatewayErrorText(next.Body) : recordErrorText(next.ID, next.Body),
                              batch.committed()};
                    result.known = batch.known();
                    return result;
                }
                // A repeated or falling id would loop forever, so the pull ends instead. For
                // example, asking after 57 and receiving 57 again stops here.
                if (next.ID <= current) {
                    batch.commit();
                    return {PullResult::Status::GatewayError, notIncreasingText(current, next.ID), batch.committed()};
                }
                current = next.ID;
                batch.store(inbox, next, account);
                // position is capped at maximum, so a gateway count lower than the actual walk
                // keeps the bar full instead of overrunning it.
                report(std::min(++position, maximum), maximum);
            }
            // After the final commit, the bar is set full even when fewer messages arrived than
            // the count predicted.
            batch.commit();
            result.stored = batch.committed();
            result.known = batch.known();
            report(maximum, maximum);
            result.status = PullResult::Status::Done;
            result.text = kDoneText;
            return result;
        } catch (const Error& e) {
            // An Error from a store, a commit or the service rolls back only the open batch.
            // Batches already committed stay and are reported in stored.
            batch.rollback();
            return {PullResult::Status::Failed, e.message(), batch.committed()};
        }
    }

} // namespace venor
