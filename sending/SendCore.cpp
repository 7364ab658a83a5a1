#include "SendCore.h"

#include "Error.h"
#include "DataModule.h"
#include "ProviderAdapters.h"
#include "RuntimeSettings.h"
#include "SendRows.h"
#include "SentLog.h"
#include "ServiceSoapClient.h"
#include "SmsV1SoapClient.h"

#include <QSet>

namespace venor {

const QString SendCore::kEmptyText = QStringLiteral("متن پیام نمی تواند خالی باشد..!");
const QString SendCore::kNoStructure = QStringLiteral("نوع ساختار متن پيام را انتخاب نماييد: ثابت | پارامتريك..!");
const QString SendCore::kConfirm = QStringLiteral("آیا برای ارسال پیام به لیست انتخاب شده مطمئن هستید؟");
const QString SendCore::kListSent = QStringLiteral(".پیامهای مورد نظر ارسال گردید");
const QString SendCore::kSingleSent = QStringLiteral(".پیام ارسال گردید");
const QString SendCore::kSendFailed = QStringLiteral(".خطا در ارسال پیام!لطفا با واحد پشتیبانی تماس حاصل فرمایید");
const QString SendCore::kNoCredit = QStringLiteral("خطای اتمام شارژ؛ لطفا پنل پیامک خود را شارژ نمایید");
const QString SendCore::kBlocked = QStringLiteral("خطای ارسال؛ پیامک های شماره مقصد، مسدود می باشد");
const QString SendCore::kNumberRange = QStringLiteral("err!!");

namespace {
const QString kZerev = QStringLiteral("zerev");
const QString kPayamresan = QStringLiteral("payamresan");
const QString kAtlasSoft = QStringLiteral("AtlasSoft");
const QString kParsGreen = QStringLiteral("ParsGreen");
const QString kParsGreenOld = QStringLiteral("ParsGreen_old");
const QString kParsGreenLower = QStringLiteral("parsgreen");

// An id the gateway gave for a message it took. AtlasSoft answers "-1" for a page without its
// reference; ParsGreen answers words ("User_NoCredit", "NotSend") or, for a failed request, the
// failure's text, while its message ids are numbers.
enum class IdKind { Confirmed, Missing, NotConfirmed };

IdKind idKind(const QString& key, const QString& id)
{
    const QString t = id.trimmed();
    if (t.isEmpty()) {
        return IdKind::Missing;
    }
    if (key == kAtlasSoft && t == QLatin1String("-1")) {
        return IdKind::NotConfirmed;
    }
    if (key == kParsGreen) {
        for (const QChar c : t) {
            if (!c.isDigit()) {
                return IdKind::NotConfirmed;
            }
        }
    }
    return IdKind::Confirmed;
}

QString tooLongText(int length, int limit)
{
    return QStringLiteral(".متن پیام %1 نویسه دارد و دفتر پیام های ارسالی بیش از %2 نویسه را نگه نمی دارد؛ هیچ پیامی ارسال نشد")
        .arg(length)
        .arg(limit);
}

QString tooLongNumber(const QString& number, int limit)
{
    return QStringLiteral(".شماره %1 بیش از %2 نویسه دارد و در دفتر پیام های ارسالی جا نمی گیرد؛ هیچ پیامی ارسال نشد")
        .arg(number)
        .arg(limit);
}

QString notConfirmedText(int count)
{
    return QStringLiteral(".درگاه پیامک ارسال %1 پیام را تأیید نکرد").arg(count);
}

void addCounts(const SendSummary& s, QStringList& lines)
{
    if (s.notConfirmed > 0) {
        lines << notConfirmedText(s.notConfirmed);
    }
    if (s.withoutId > 0) {
        lines << QStringLiteral(".برای %1 شماره شناسه ای از درگاه نیامد").arg(s.withoutId);
    }
    if (s.skipped > 0) {
        lines << QStringLiteral(".%1 شماره که امروز همین متن را گرفته بودند کنار گذاشته شدند").arg(s.skipped);
    }
}

// One row as it goes into a batch.
struct Slot
{
    QString number;
    QString text;
    bool masked = false;
};
} // namespace

SendCore::SendCore(DataModule& data, RuntimeSettings& settings)
    : m_data(data)
    , m_settings(settings)
{
}

QString SendCore::checkText(const QString& text, int structure)
{
    if (text.isEmpty()) {
        return kEmptyText;
    }
    if (structure == 0) {
        return kNoStructure;
    }
    return {};
}

bool SendCore::isCompanionKey(const QString& key)
{
    static const QSet<QString> keys{QStringLiteral("Sms-ir"),    QStringLiteral("Asanak"), QStringLiteral("Ghasedak"),
                                    QStringLiteral("SignalAds"), QStringLiteral("Trez"),   QStringLiteral("Negar"),
                                    QStringLiteral("PayamResanUrl"), QStringLiteral("FarazSms"), QStringLiteral("MaxSms")};
    return keys.contains(key);
}

bool SendCore::hasListSend(const QString& key)
{
    return key == kZerev || key == kPayamresan || key == kAtlasSoft;
}

bool SendCore::isLogged(const QString& key)
{
    return key == kZerev || key == kAtlasSoft || key == kParsGreen;
}

QString SendCore::masked(const QString& mob)
{
    return mob.left(8) + QStringLiteral("***");
}

QString SendCore::successNotice(const QString& id)
{
    return QStringLiteral("تعداد ") + QStringLiteral("1") + QStringLiteral(" پیام ، با موفقیت ارسال شد") + QStringLiteral(": ")
        + id;
}

QString SendCore::duplicateQuestion(const DuplicateCount& count)
{
    return QStringLiteral("%1 شماره از %2 شماره این لیست امروز همین متن را دریافت کرده اند.\n"
                          "آنها را کنار بگذارم، به همه بفرستم یا ارسال را لغو کنم؟\n"
                          "(ارسال های درگاه payamresan و برنامه جانبی در دفتر ثبت نمی شوند و در این شمارش نیستند)")
        .arg(count.alreadySent)
        .arg(count.rows);
}

QString SendCore::failureMessage(const SendSummary& s)
{
    QString text = s.error;
    text += QStringLiteral("\n.پیش از این خطا %1 شماره در %2 دسته به درگاه تحویل شد و ثبت گردید").arg(s.reached()).arg(s.batchesSent);
    return text;
}

SendSummary SendCore::send(const SendRequest& request, SendObserver& observer)
{
    const QString& key = m_settings.sms_company;
    SendSummary summary;
    if (isCompanionKey(key)) {
        summary.outcome = SendSummary::Outcome::NothingSent;
        summary.error = QStringLiteral(".این درگاه پیام ها را از راه برنامه جانبی می فرستد");
        return summary;
    }
    if (request.mode == SendMode::NumberRange) {
        summary.outcome = SendSummary::Outcome::NothingSent;
        summary.error = kNumberRange;
        return summary;
    }
    return request.mode == SendMode::Single ? sendSingle(request, observer) : sendList(request, observer);
}

SendSummary SendCore::sendSingle(const SendRequest& request, SendObserver& observer)
{
    const QString& key = m_settings.sms_company;
    const QString& number = request.singleNumber;
    const QString& text = request.text;
    SendSummary s;
    s.rows = 1;
    s.batches = 1;

    const bool known = key == kZerev || key == kPayamresan || key == kAtlasSoft || key == kParsGreen || key == kParsGreenOld;
    if (!known) {
        s.outcome = SendSummary::Outcome::NothingSent;
        s.error = QStringLiteral(".پیام ارسال نشد: درگاه «%1» ارسال به یک شماره ندارد").arg(key);
        return s;
    }
    if (m_settings.user_sts != 1) {
        s.outcome = SendSummary::Outcome::NothingSent;
        s.error = QStringLiteral(".پیام ارسال نشد: ورود به حساب درگاه پیامک انجام نشده است");
        return s;
    }
    if (isLogged(key)) {
        if (text.size() > SentLog::kTextLength) {
            s.outcome = SendSummary::Outcome::Refused;
            s.error = tooLongText(int(text.size()), SentLog::kTextLength);
            return s;
        }
        if (number.size() > SentLog::kNumberLength) {
            s.outcome = SendSummary::Outcome::Refused;
            s.error = tooLongNumber(number, SentLog::kNumberLength);
            return s;
        }
    }

    SendBatch batch{1, 1, {number}, {text}};
    observer.batchStarting(batch);
    if (request.dryRun) {
        observer.batchDone(batch, 1, s);
        return s;
    }

    auto count = [&s, &key](const QString& id) {
        switch (idKind(key, id)) {
        case IdKind::Confirmed: ++s.handedOver; break;
        case IdKind::Missing: ++s.withoutId; break;
        case IdKind::NotConfirmed: ++s.notConfirmed; break;
        }
    };
    SentLog log(m_data);
    try {
        if (key == kZerev) {
            if (!m_settings.sms) {
                m_settings.sms = std::make_shared<ServiceSoapClient>();
            }
            m_settings.Mob_nums = {number};
            QString error;
            const QStringList ids = m_settings.sms->SendBulkSMS(m_settings.sms_user, m_settings.sms_pass,
                                                                m_settings.Mob_nums, text, error);
            if (ids.isEmpty()) {
                ++s.refused;
                s.messages << (error.isEmpty() ? kSendFailed : kSendFailed + u'\n' + error);
                return s;
            }
            s.batchesSent = 1;
            count(ids.first());
            m_data.insert_sended_msg0(m_settings.InternetLineNumber, m_settings.Mob_nums, text, m_settings.sms_user, ids);
            s.messages << kSingleSent;
        } else if (key == kPayamresan) {
            if (!m_settings.smsV1) {
                m_settings.smsV1 = std::make_shared<SmsV1SoapClient>();
            }
            m_settings.Mob_numsV1 = {number};
            const QList<qint64> ids = m_settings.smsV1->SendMessage(m_settings.sms_user, m_settings.sms_pass, text,
                                                                    m_settings.Mob_numsV1,
                                                                    m_settings.InternetLineNumber, 1, 0);
            if (ids.isEmpty()) {
                ++s.refused;
                s.messages << kSendFailed;
                return s;
            }
            s.batchesSent = 1;
            ++s.handedOver;
            s.messages << kSingleSent;
        } else if (key == kAtlasSoft) {
            m_settings.Mob_List = {number};
            m_settings.Text_List = {text};
            m_settings.Ref_List = ProviderAdapters::SendSms_AtlasSoft(m_settings.Text_List, m_settings.Mob_List,
                                                                      request.scheduledDate)
                                      .ids;
            if (m_settings.Ref_List.isEmpty()) {
                ++s.refused;
                s.messages << kSendFailed;
                return s;
            }
            s.batchesSent = 1;
            const QString id = m_settings.Ref_List.first();
            count(id);
            log.log_sended_msg(SentLog::kAtlasSoftSender, m_settings.Mob_List, text, m_settings.sms_user,
                               m_settings.Ref_List);
            s.messages << (idKind(key, id) == IdKind::NotConfirmed
                               ? QStringLiteral(".درگاه پیامک ارسال پیام را تأیید نکرد (پاسخ: %1)").arg(id)
                               : successNotice(id));
        } else if (key == kParsGreen) {
            m_settings.Mob_List = {number};
            const AdapterResult result = ProviderAdapters::SendSms_ParsGreen(text, m_settings.Mob_List);
            m_settings.Ref_List = result.ids;
            for (const QString& notice : result.notices) {
                observer.notice(notice);
            }
            if (result.ids.isEmpty()) {
                ++s.refused;
                s.messages << kSendFailed;
                return s;
            }
            s.batchesSent = 1;
            const QString id = result.ids.first();
            count(id);
            log.log_sended_msg(m_settings.sms_user, m_settings.Mob_List, text, SentLog::kParsGreenUser, result.ids);
            if (id == QLatin1String("User_NoCredit")) {
                s.messages << kNoCredit;
            } else if (id == QLatin1String("NotSend")) {
                s.messages << kBlocked;
            } else if (idKind(key, id) == IdKind::NotConfirmed) {
                s.messages << QStringLiteral(".درگاه پیامک ارسال پیام را تأیید نکرد (پاسخ: %1)").arg(id);
            } else {
                s.messages << successNotice(id);
            }
        } else { // ParsGreen_old: the old adapter sends nothing
            m_settings.Mob_List = {number};
            const AdapterResult result = ProviderAdapters::SendSmsPGreen(text, m_settings.Mob_List, false);
            m_settings.Ref_List = result.ids;
            for (const QString& notice : result.notices) {
                observer.notice(notice);
            }
            ++s.refused;
            s.messages << kSendFailed;
            return s;
        }
    } catch (const Error& e) {
        s.outcome = SendSummary::Outcome::Failed;
        s.error = e.message();
        return s;
    }
    observer.batchDone(batch, 1, s);
    return s;
}

SendSummary SendCore::sendList(const SendRequest& request, SendObserver& observer)
{
    const QString& key = m_settings.sms_company;
    const QString& text = request.text;
    SendSummary s;
    if (!request.rows) {
        s.outcome = SendSummary::Outcome::Refused;
        s.error = QStringLiteral(".لیستی برای ارسال باز نیست");
        return s;
    }
    RowSource& rows = *request.rows;
    try {
        s.rows = rows.count();
    } catch (const Error& e) {
        s.outcome = SendSummary::Outcome::Failed;
        s.error = e.message();
        return s;
    }
    const bool completionAtEnd = request.mode != SendMode::Advanced;
    if (s.rows == 0) {
        if (completionAtEnd) {
            s.messages << kListSent;
        }
        return s;
    }
    if (!hasListSend(key)) {
        s.outcome = SendSummary::Outcome::NothingSent;
        s.error = (key == kParsGreen || key == kParsGreenLower || key == kParsGreenOld)
                      ? QStringLiteral(".هیچ پیامی ارسال نشد: درگاه %1 ارسال به لیست ندارد").arg(key)
                      : QStringLiteral(".هیچ پیامی ارسال نشد: درگاه «%1» شناخته نیست؛ نام درگاه را در تنظیمات بررسی کنید").arg(key);
        return s;
    }

    const bool perRowText = key == kAtlasSoft;
    auto slotOf = [&](const SendRow& row) {
        Slot slot;
        if (row.blockSts == 1) {
            slot.number = masked(row.mob);
            slot.masked = true;
            slot.text = row.paramText;
        } else if (row.mob.size() >= 10) {
            slot.number = row.mob;
            slot.text = row.paramText;
        }
        if (!perRowText) {
            slot.text = text;
        }
        return slot;
    };

    // First walk: what cannot be logged is refused before anything is sent, and the numbers that
    // already got the same text today are counted.
    const bool logged = isLogged(key);
    QSet<QString> sentToday;
    DuplicateCount duplicates;
    duplicates.rows = s.rows;
    try {
        if (logged && request.duplicates != DuplicateChoice::SendAll) {
            sentToday = SentLog(m_data).sentToday();
        }
        if (logged && !perRowText && text.size() > SentLog::kTextLength) {
            s.outcome = SendSummary::Outcome::Refused;
            s.error = tooLongText(int(text.size()), SentLog::kTextLength);
            return s;
        }
        rows.rewind();
        SendRow row;
        while (rows.next(row)) {
            const Slot slot = slotOf(row);
            if (logged && slot.text.size() > SentLog::kTextLength) {
                s.outcome = SendSummary::Outcome::Refused;
                s.error = tooLongText(int(slot.text.size()), SentLog::kTextLength);
                return s;
            }
            if (logged && slot.number.size() > SentLog::kNumberLength) {
                s.outcome = SendSummary::Outcome::Refused;
                s.error = tooLongNumber(slot.number, SentLog::kNumberLength);
                return s;
            }
            if (!slot.number.isEmpty() && sentToday.contains(SentLog::pairKey(slot.number, slot.text))) {
                ++duplicates.alreadySent;
            }
        }
    } catch (const Error& e) {
        s.outcome = SendSummary::Outcome::Failed;
        s.error = e.message();
        return s;
    }

    bool skipSent = false;
    if (duplicates.alreadySent > 0) {
        DuplicateChoice choice = request.duplicates;
        if (choice == DuplicateChoice::Ask) {
            choice = observer.askDuplicates(duplicates);
        }
        if (choice == DuplicateChoice::Cancel || choice == DuplicateChoice::Ask) {
            s.outcome = SendSummary::Outcome::Cancelled;
            return s;
        }
        skipSent = choice == DuplicateChoice::SkipSent;
    }
    const int toSend = s.rows - (skipSent ? duplicates.alreadySent : 0);
    s.batches = (toSend + kBatchSize - 1) / kBatchSize;

    SentLog log(m_data);
    int rowsDone = 0;
    QList<Slot> slots;
    slots.reserve(kBatchSize);

    // Sends the slots gathered as one batch; false when the send has to end.
    auto sendBatch = [&]() -> bool {
        SendBatch batch;
        batch.index = s.batchesSent + 1;
        batch.count = s.batches;
        for (const Slot& slot : std::as_const(slots)) {
            batch.numbers << slot.number;
            if (perRowText) {
                batch.texts << slot.text;
            }
            if (slot.masked) {
                ++s.masked;
            } else if (slot.number.isEmpty()) {
                ++s.emptySlots;
            }
        }
        if (!perRowText) {
            batch.texts << text;
        }
        const int n = int(slots.size());
        slots.clear();
        observer.batchStarting(batch);

        auto countIds = [&](const QStringList& ids) {
            for (int i = 0; i < n; ++i) {
                if (batch.numbers.at(i).isEmpty()) {
                    continue;
                }
                switch (idKind(key, i < ids.size() ? ids.at(i) : QString())) {
                case IdKind::Confirmed: ++s.handedOver; break;
                case IdKind::Missing: ++s.withoutId; break;
                case IdKind::NotConfirmed: ++s.notConfirmed; break;
                }
            }
        };
        auto writeLog = [&](const std::function<void()>& write) {
            try {
                m_data.database().transaction(write);
            } catch (const Error& e) {
                throw Error(QStringLiteral(".دسته %1 به درگاه تحویل شد ولی ثبت آن در دفتر پیام های ارسالی ناموفق بود\n%2")
                                .arg(batch.index)
                                .arg(e.message()));
            }
        };

        if (!request.dryRun) {
            try {
                if (key == kZerev) {
                    if (!m_settings.sms) {
                        m_settings.sms = std::make_shared<ServiceSoapClient>();
                    }
                    m_settings.Mob_nums = batch.numbers;
                    QString error;
                    const QStringList ids = m_settings.sms->SendBulkSMS(m_settings.sms_user, m_settings.sms_pass,
                                                                        m_settings.Mob_nums, text, error);
                    if (ids.isEmpty()) {
                        s.refused += n;
                        throw Error(QStringLiteral(".درگاه پیامک دسته %1 را نپذیرفت و شناسه ای برنگرداند").arg(batch.index)
                                    + (error.isEmpty() ? QString() : u'\n' + error));
                    }
                    ++s.batchesSent;
                    countIds(ids);
                    writeLog([&] {
                        m_data.insert_sended_msg0(m_settings.InternetLineNumber, m_settings.Mob_nums, text,
                                                  m_settings.sms_user, ids);
                    });
                } else if (key == kPayamresan) {
                    if (!m_settings.smsV1) {
                        m_settings.smsV1 = std::make_shared<SmsV1SoapClient>();
                    }
                    m_settings.Mob_numsV1 = batch.numbers;
                    const QList<qint64> ids = m_settings.smsV1->SendMessage(m_settings.sms_user, m_settings.sms_pass,
                                                                            text, m_settings.Mob_numsV1,
                                                                            m_settings.InternetLineNumber, 1, 0);
                    if (ids.isEmpty()) {
                        s.refused += n;
                        throw Error(QStringLiteral(".درگاه پیامک دسته %1 را نپذیرفت و شناسه ای برنگرداند").arg(batch.index));
                    }
                    ++s.batchesSent;
                    QStringList texts;
                    for (qint64 id : ids) {
                        texts << QString::number(id);
                    }
                    countIds(texts);
                } else { // AtlasSoft: one post per number, each with its row's own text
                    m_settings.Mob_List = batch.numbers;
                    m_settings.Text_List = batch.texts;
                    QStringList ids;
                    try {
                        ids = ProviderAdapters::SendSms_AtlasSoft(m_settings.Text_List, m_settings.Mob_List,
                                                                  request.scheduledDate)
                                  .ids;
                    } catch (const PartialSendError& e) {
                        // The numbers posted before the failure were sent: they are logged and counted.
                        const QStringList got = e.ids();
                        if (!got.isEmpty()) {
                            countIds(got);
                            writeLog([&] {
                                log.log_sended_msg2(SentLog::kAtlasSoftSender, m_settings.Mob_List.mid(0, got.size()),
                                                    m_settings.Text_List.mid(0, got.size()), m_settings.sms_user, got);
                            });
                        }
                        throw;
                    }
                    m_settings.Ref_List = ids;
                    ++s.batchesSent;
                    countIds(ids);
                    writeLog([&] {
                        log.log_sended_msg2(SentLog::kAtlasSoftSender, m_settings.Mob_List, m_settings.Text_List,
                                            m_settings.sms_user, ids);
                    });
                }
            } catch (const Error& e) {
                s.outcome = SendSummary::Outcome::Failed;
                s.error = e.message();
                return false;
            }
        } else {
            ++s.batchesSent;
        }
        rowsDone += n;
        const bool go = observer.batchDone(batch, rowsDone, s);
        if (request.mode == SendMode::Advanced) {
            observer.notice(kListSent);
        }
        if (!go && s.batchesSent < s.batches) {
            s.outcome = SendSummary::Outcome::Stopped;
            return false;
        }
        return true;
    };

    try {
        rows.rewind();
        SendRow row;
        bool going = true;
        while (going && rows.next(row)) {
            const Slot slot = slotOf(row);
            if (skipSent && !slot.number.isEmpty() && sentToday.contains(SentLog::pairKey(slot.number, slot.text))) {
                ++s.skipped;
                ++rowsDone;
                continue;
            }
            slots.append(slot);
            if (slots.size() == kBatchSize) {
                going = sendBatch();
            }
        }
        if (going && !slots.isEmpty()) {
            going = sendBatch();
        }
    } catch (const Error& e) { // the list itself could not be read further
        s.outcome = SendSummary::Outcome::Failed;
        s.error = e.message();
        return s;
    }

    if (s.outcome == SendSummary::Outcome::Completed) {
        if (completionAtEnd) {
            s.messages << kListSent;
        }
        QStringList counts;
        addCounts(s, counts);
        if (!counts.isEmpty()) {
            s.messages << counts.join(u'\n');
        }
    } else if (s.outcome == SendSummary::Outcome::Stopped) {
        QStringList lines{QStringLiteral(".ارسال پس از دسته %1 از %2 به خواست شما متوقف شد؛ %3 شماره به درگاه تحویل شد")
                              .arg(s.batchesSent)
                              .arg(s.batches)
                              .arg(s.reached())};
        addCounts(s, lines);
        s.messages << lines.join(u'\n');
    }
    return s;
}

} // namespace venor
