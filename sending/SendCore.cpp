/*
 * Turns a SendRequest into a SendSummary. send() refuses companion-program gateways and the number
 * range before anything else, passes a single number to sendSingle, and runs every other mode
 * through ListSend with a SentLog and a SendLedger made for that one send. After the list runs it
 * keeps the highest sendbox id the log reached. The single-number path checks the gateway, the
 * sign-in, placeholders and the log's column limits, claims the number through claimSingle, calls
 * the gateway once and then marks the claim sent, released or uncertain. The static helpers build
 * the Persian texts the operator sees, several of them from a SendSummary's counts.
 */
#include "SendCore.h"

#include "DataModule.h"
#include "Error.h"
#include "GatewaySession.h"
#include "ListSend.h"
#include "Platform.h"
#include "SentLog.h"
#include "TextLibrary.h"

namespace venor
{

    const QString SendCore::kEmptyText = QStringLiteral("متن پیام نمی تواند خالی باشد..!");
    const QString SendCore::kNoStructure = QStringLiteral("نوع ساختار متن پيام را انتخاب نماييد: ثابت | پارامتريك..!");
    const QString SendCore::kConfirm = QStringLiteral("آیا برای ارسال پیام به لیست انتخاب شده مطمئن هستید؟");
    const QString SendCore::kListSent = QStringLiteral(".پیامهای مورد نظر ارسال گردید");
    const QString SendCore::kSingleSent = QStringLiteral(".پیام ارسال گردید");
    const QString SendCore::kSendFailed = QStringLiteral(".خطا در ارسال پیام!لطفا با واحد پشتیبانی تماس حاصل فرمایید");
    const QString SendCore::kNoCredit = QStringLiteral("خطای اتمام شارژ؛ لطفا پنل پیامک خود را شارژ نمایید");
    const QString SendCore::kBlocked = QStringLiteral("خطای ارسال؛ پیامک های شماره مقصد، مسدود می باشد");
    const QString SendCore::kNumberRange = QStringLiteral("err!!");

    // Both numbers go into the refusal as given, so tooLongText(300, 250) names 300 characters
    // against a limit of 250.
    QString SendCore::tooLongText(int length, int limit)
    {
        return QStringLiteral(".متن پیام %1 نویسه دارد و دفتر پیام های ارسالی بیش از %2 نویسه را نگه نمی دارد؛ هیچ "
                              "پیامی ارسال نشد")
            .arg(length)
            .arg(limit);
    }

    QString SendCore::tooLongNumberText(const QString& number, int limit)
    {
        return QStringLiteral(
                   ".شماره %1 بیش از %2 نویسه دارد و در دفتر پیام های ارسالی جا نمی گیرد؛ هیچ پیامی ارسال نشد")
            .arg(number)
            .arg(limit);
    }

    // An empty workstation falls back to the platform's computer name, which every ledger made
    // here records its claims under; SendLedger keeps only its first 50 characters.
    SendCore::SendCore(DataModule& data, GatewaySession& session, QString workstation)
        : m_data(data)
        , m_session(session)
        , m_workstation(workstation.isEmpty() ? Platform::instance().computerName() : std::move(workstation))
    {
    }

    QString SendCore::checkText(const QString& text, int structure)
    {
        // The checks run in order and the first one met wins, so an empty text is reported even
        // when no structure was chosen.
        if (text.isEmpty()) {
            return kEmptyText;
        }
        if (structure == 0) {
            return kNoStructure;
        }
        // Only structure 1 is searched for braces; a parametric text (2), or any other nonzero
        // value, passes with its placeholders.
        if (structure == 1) {
            // A fixed text goes out as it is: a placeholder in it would reach every customer raw.
            const qsizetype close = text.indexOf(u'}');
            if (close >= 0) {
                // The reported placeholder runs from the nearest '{' before the first '}': in
                // "Dear {name}, {sum} is due" the first '}' closes {name}, so «{name}» is shown; a
                // '}' with no '{' before it is shown alone.
                const qsizetype open = text.lastIndexOf(u'{', close);
                const QString placeholder = open >= 0 ? text.mid(open, close - open + 1) : QStringLiteral("}");
                return QStringLiteral(".متن «پیام ثابت» جای خالی «%1» دارد که پر نمی شود؛ برای متنی با جای خالی «پیام "
                                      "پارامتریک» را انتخاب کنید")
                    .arg(placeholder);
            }
        }
        return {};
    }

    QString SendCore::unfilledPlaceholder(const QString& text)
    {
        // Only the text library's placeholders count, found in the library's order rather than the
        // text's; a text without '{' cannot hold one, so the field list is not walked.
        if (!text.contains(u'{')) {
            return {};
        }
        for (const textlibrary::Field& field : textlibrary::fields()) {
            if (text.contains(field.placeholder)) {
                return field.placeholder;
            }
        }
        return {};
    }

    QString SendCore::masked(const QString& mob)
    {
        // Keeps the first 8 characters whatever the length: "09121234567" becomes "09121234***",
        // and a number of 8 or fewer characters keeps all of them before the stars.
        return mob.left(8) + QStringLiteral("***");
    }

    QString SendCore::successNotice(const QString& id)
    {
        // The count is fixed at 1, as the notice follows one single-number send; the gateway's id
        // ends the text.
        return QStringLiteral("تعداد ") + QStringLiteral("1") + QStringLiteral(" پیام ، با موفقیت ارسال شد")
               + QStringLiteral(": ") + id;
    }

    QString SendCore::notConfirmedNotice(const QString& answer)
    {
        return QStringLiteral(".درگاه پیامک ارسال پیام را تأیید نکرد (پاسخ: %1)").arg(answer);
    }

    QString SendCore::duplicateQuestion(const DuplicateCount& count)
    {
        return QStringLiteral("%1 شماره از %2 شماره این لیست امروز همین متن را دریافت کرده اند.\n"
                              "آنها را کنار بگذارم، به همه بفرستم یا ارسال را لغو کنم؟\n"
                              "(پیامهایی که با درگاه پیام رسان یا برنامه جانبی ارسال شده اند در پیامهای ارسالی ثبت نمی "
                              "شوند و در این شمارش نیستند)")
            .arg(count.alreadySent)
            .arg(count.rows);
    }

    QString SendCore::failureMessage(const SendSummary& s)
    {
        // The error comes first, then how far the send got; reached() sums handedOver, withoutId
        // and notConfirmed, so 150 confirmed and 10 without id over 2 batches read as 160 numbers
        // in 2 batches.
        QString text = s.error;
        text +=
            QStringLiteral(
                "\n.پیش از این خطا %1 شماره در %2 دسته به درگاه تحویل شد و %3 شماره در دفتر پیام های ارسالی ثبت گردید")
                .arg(s.reached())
                .arg(s.batchesSent)
                .arg(s.logged);
        const QString uncertain = uncertainMessage(s);
        if (!uncertain.isEmpty()) {
            text += u'\n' + uncertain;
        }
        return text;
    }

    QString SendCore::uncertainMessage(const SendSummary& s)
    {
        // The count and every uncertain number, joined with a Persian comma, so the operator can
        // check them by hand.
        if (s.uncertain.isEmpty()) {
            return {};
        }
        return QStringLiteral(".معلوم نیست پیام %1 شماره به درگاه رسیده است یا نه (پاسخ درگاه نرسید یا ثبت نشد)؛ این "
                              "شماره ها خودبه خود "
                              "دوباره ارسال نمی شوند. پیامهای ارسالی درگاه را بررسی کنید و اگر نرسیده اند با «ارسال به "
                              "همه» دوباره بفرستید: %2")
            .arg(s.uncertain.size())
            .arg(s.uncertain.join(QStringLiteral("، ")));
    }

    SendSummary SendCore::send(const SendRequest& request, SendObserver& observer)
    {
        SendSummary summary;
        // The companion check comes before the mode, so such a gateway refuses a single number
        // too.
        if (m_session.gateway().viaCompanion()) {
            summary.outcome = SendSummary::Outcome::NothingSent;
            summary.error = QStringLiteral(".این درگاه پیام ها را از راه برنامه جانبی می فرستد");
            return summary;
        }
        if (request.mode == SendMode::NumberRange) {
            summary.outcome = SendSummary::Outcome::NothingSent;
            summary.error = kNumberRange;
            return summary;
        }
        // sendSingle builds its own ledger and catches its own errors, so it stays outside the try
        // below.
        if (request.mode == SendMode::Single) {
            return sendSingle(request, observer);
        }
        // Any venor::Error raised while the ledger makes its tables or while the list runs lands
        // in the catch, and m_lastLoggedId is then left as it was.
        try {
            SentLog log(m_data);
            SendLedger ledger(m_data.database(), m_workstation);
            ListSend list(m_session, log, ledger, request, observer);
            SendSummary s = list.run();
            m_lastLoggedId = log.now_sended_msg_id;
            return s;
        } catch (const Error& e) { // the ledger's tables could not be made
            SendSummary s;
            s.outcome = SendSummary::Outcome::Failed;
            s.error = e.message();
            return s;
        }
    }

    SendSummary SendCore::sendSingle(const SendRequest& request, SendObserver& observer)
    {
        Gateway& gateway = m_session.gateway();
        const QString& number = request.singleNumber;
        const QString& text = request.text;
        // A refusal still reports one row in one batch, since rows and batches are set before any
        // check.
        SendSummary s;
        s.rows = 1;
        s.batches = 1;
        // The lambda writes into s itself and returns a copy, so numbers already added to
        // s.uncertain stay in the returned summary.
        auto refuse = [&s](SendSummary::Outcome outcome, const QString& why) {
            s.outcome = outcome;
            s.error = why;
            return s;
        };
        // Gateway and sign-in problems end as NothingSent, a text or number that cannot go out as
        // Refused; the sign-in must be in state 1.
        if (!gateway.sendsToOneNumber()) {
            return refuse(SendSummary::Outcome::NothingSent, gateway.noSingleSend());
        }
        if (m_session.signInState != 1) {
            return refuse(SendSummary::Outcome::NothingSent,
                          QStringLiteral(".پیام ارسال نشد: ورود به حساب درگاه پیامک انجام نشده است"));
        }
        if (const QString placeholder = unfilledPlaceholder(text); !placeholder.isEmpty()) {
            return refuse(
                SendSummary::Outcome::Refused,
                QStringLiteral(".متن پیام جای خالی «%1» را پر نشده دارد؛ هیچ پیامی ارسال نشد").arg(placeholder));
        }
        // The limits are the sent log's columns, so they apply only to a gateway whose sends are
        // logged.
        if (gateway.logsSends() && text.size() > SentLog::kTextLength) {
            return refuse(SendSummary::Outcome::Refused, tooLongText(int(text.size()), SentLog::kTextLength));
        }
        if (gateway.logsSends() && number.size() > SentLog::kNumberLength) {
            return refuse(SendSummary::Outcome::Refused, tooLongNumberText(number, SentLog::kNumberLength));
        }

        SendBatch batch{1, 1, {number}, {text}};
        observer.batchStarting(batch);
        // A dry run reports the batch as started and done and returns Completed without claiming,
        // sending or logging anything.
        if (request.dryRun) {
            observer.batchDone(batch, 1, s);
            return s;
        }
        try {
            SendLedger ledger(m_data.database(), m_workstation);
            const QList<qint64> claim = claimSingle(ledger, request, observer, s);
            if (claim.isEmpty()) {
                return s; // cancelled, left out or claimed elsewhere: s says which
            }
            GatewayAnswer answer;
            // The gateway is called once and never again for this claim: when the call throws, its
            // answer is unknown, so the number is kept as uncertain and its claim marked so no
            // later send repeats it on its own; the error then ends in the outer catch as Failed.
            try {
                answer = gateway.send(m_session, {batch.numbers, batch.texts, request.scheduledDate});
            } catch (const Error&) {
                s.uncertain << number;
                try {
                    ledger.markUncertain(claim);
                } catch (const Error&) {
                    // left pending: counted as uncertain once this process is gone
                }
                throw;
            }
            for (const QString& notice : answer.notices) {
                observer.notice(notice);
            }
            // No id means the gateway refused the number: the claim is released and set aside, so
            // a later send may claim the same number and text again.
            if (answer.ids.isEmpty()) {
                ledger.release(claim);
                ++s.refused;
                s.messages << (answer.reason.isEmpty() ? kSendFailed : kSendFailed + u'\n' + answer.reason);
                return s;
            }
            s.batchesSent = 1;
            const QString id = answer.ids.first();
            ListSend::count(gateway.idKind(id), s);
            // The sent-log row and the claim's sent state are written in one transaction, so both
            // stand or neither does; the log's row id is stored with the claim.
            if (gateway.logsSends()) {
                const SentBy by = gateway.sentBy(m_session);
                SentLog log(m_data);
                m_data.database().transaction([&] {
                    const QList<qint64> rows =
                        log.log_sended_msg2(by.from, batch.numbers, batch.texts, by.user, answer.ids);
                    ledger.markSentInTransaction(claim, {id}, rows);
                });
                m_lastLoggedId = log.now_sended_msg_id;
                s.logged = 1;
            } else {
                // Without a log the claim is marked sent with the response id only, in its own
                // transaction.
                ledger.markSent(claim, {id});
            }
            s.messages << gateway.singleSentNotice(id);
        } catch (const Error& e) {
            return refuse(SendSummary::Outcome::Failed, e.message());
        }
        // Reached only after the gateway returned an id; for one number the observer's stop answer
        // changes nothing.
        observer.batchDone(batch, 1, s);
        return s;
    }

    // The single number's claim: asked first when it got the same text today (resending on
    // purpose sets the earlier send aside). Empty when nothing is to be sent.
    QList<qint64>
    SendCore::claimSingle(SendLedger& ledger, const SendRequest& request, SendObserver& observer, SendSummary& s)
    {
        const QString& number = request.singleNumber;
        // SendAll skips reading today's sends; any other choice looks the number and text up among
        // today's ledger claims and sendbox rows.
        bool resend = request.duplicates == DuplicateChoice::SendAll;
        if (!resend && ledger.sentToday().contains(SentLog::pairKey(number, request.text))) {
            DuplicateChoice choice = request.duplicates;
            // The observer is asked once, with one row of which one was sent; its answer then
            // decides as a preset choice would.
            if (choice == DuplicateChoice::Ask) {
                choice = observer.askDuplicates({1, 1});
            }
            if (choice == DuplicateChoice::SkipSent) {
                ++s.skipped;
                s.messages << QStringLiteral(".این شماره امروز همین متن را گرفته است؛ پیامی ارسال نشد");
                return {};
            }
            // Cancel, or an Ask the observer answers with anything but SkipSent or SendAll,
            // cancels the send with nothing claimed.
            if (choice != DuplicateChoice::SendAll) {
                s.outcome = SendSummary::Outcome::Cancelled;
                return {};
            }
            resend = true;
        }
        // The campaign is opened only after the duplicate decision, so a skipped or cancelled
        // number leaves no campaign row.
        const qint64 campaign = ledger.openCampaign(request.campaign, request.description, request.text, 1);
        // resend makes the ledger set aside an earlier live claim of the same number and text
        // today before inserting this one.
        const ClaimResult claim = ledger.claim(campaign, {{number, request.text, {}}}, resend, request.reminderId);
        if (!claim.isClaimed(0)) {
            ++s.claimedElsewhere;
            s.messages << QStringLiteral(".ارسالی دیگر همین متن را هم اکنون به این شماره می فرستد؛ پیامی ارسال نشد");
            return {};
        }
        s.resent = claim.resent;
        return claim.claimIds;
    }

} // namespace venor
