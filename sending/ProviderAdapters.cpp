/*
 * Holds the raw HTTP senders behind several gateways. AtlasSoft posts one form per number, pairing
 * texts and numbers by index and pulling a reference out of each reply page with getRefId.
 * ParsGreen posts one request per number with percent-encoded query values and keeps one id or
 * error text for every number. The PGreen and ZarinCall entries send nothing and return a fixed or
 * empty result.
 */
#include "ProviderAdapters.h"

#include "Error.h"
#include "FormBody.h"
#include "GatewayEndpoints.h"
#include "HttpCaller.h"
#include "SentLog.h"

#include <QMetaEnum>
#include <QUrl>

namespace venor
{

    const QString ProviderAdapters::kAtlasSoftUserName = QStringLiteral("4127");
    const QString ProviderAdapters::kAtlasSoftPassword = QStringLiteral("6917");

    namespace
    {
        const HttpHeaders kFormHeaders{{"Content-Type", "application/x-www-form-urlencoded"}};

        QString networkErrorName(QNetworkReply::NetworkError code)
        {
            // valueToKey returns null for a code the enum does not name, so a generic name is used
            // instead.
            const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
            return key ? QString::fromLatin1(key) : QStringLiteral("NetworkError");
        }
    } // namespace

    AdapterResult ProviderAdapters::SendSms_AtlasSoft(const Account& account,
                                                      const QStringList& texts,
                                                      const QStringList& numbers,
                                                      const QString& send_date)
    {
        // Text i goes to number i, so lists of different lengths are refused before anything is
        // sent.
        if (texts.size() != numbers.size()) {
            throw Error(QStringLiteral(".تعداد متن ها (%1) با تعداد شماره ها (%2) برابر نیست")
                            .arg(texts.size())
                            .arg(numbers.size()));
        }
        // A non-empty date picks the dated URL and adds a date line per number, with its slashes
        // turned to dashes ("a/b/c" becomes "a-b-c").
        const bool dated = !send_date.isEmpty();
        const QUrl url = GatewayEndpoints::current().atlasSoftUrl(dated);

        AdapterResult result;
        HttpCaller http;
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            FormBody form;
            form.add(QStringLiteral("username"), kAtlasSoftUserName)
                .add(QStringLiteral("password"), kAtlasSoftPassword)
                .addLine(QStringLiteral("from=") + account.password)
                .addLine(QStringLiteral("to=") + numbers[i])
                .addLine(QStringLiteral("message=") + texts[i]);
            if (dated) {
                // send_date is const and replace works in place, so a copy is edited.
                QString date = send_date;
                form.addLine(QStringLiteral("date=") + date.replace(QLatin1Char('/'), QLatin1Char('-')));
            }
            try {
                const HttpReply reply = http.post(url, form.bytes(), kFormHeaders);
                // A non-ok reply is turned into an Error so that it takes the same path as a
                // thrown failure.
                if (!reply.ok()) {
                    throw Error(reply.errorText);
                }
                result.ids.append(getRefId(QString::fromUtf8(reply.body)));
            } catch (const Error& e) {
                // The first failure stops the loop; the ids gathered so far travel with the error,
                // so the caller knows which leading numbers already went.
                throw PartialSendError(e.message(), result.ids);
            }
        }
        return result;
    }

    QString ProviderAdapters::getRefId(const QString& page)
    {
        static const QString field = QStringLiteral("name=\"txtName\"");
        static const QString value = QStringLiteral("value=\"");
        // A page without the field gives "-1". Otherwise the value must start within 70 characters
        // of the field's start.
        const qsizetype at = page.indexOf(field);
        if (at < 0) {
            return QStringLiteral("-1");
        }
        const QString window = page.mid(at, 70);
        const qsizetype valueAt = window.indexOf(value);
        if (valueAt < 0) {
            // Read by position, the ten characters from the window's seventh would always be the
            // field's own name ("txtName"), taken for an id. A page whose value lies beyond the
            // window carries no usable reference, like a page without the field.
            return QStringLiteral("-1");
        }
        // The value runs to its closing quote; a reference is kept whole up to the log's 50 characters.
        const qsizetype from = at + valueAt + value.size();
        // A value with no closing quote gives an empty string, unlike the "-1" for a missing
        // field.
        const qsizetype quote = page.indexOf(QLatin1Char('"'), from);
        if (quote < 0) {
            return QString();
        }
        // For a page holding name="txtName" value="AB12", from points just after value=" and the
        // result is "AB12", cut to kResponseIdLength characters.
        return page.mid(from, quote - from).left(SentLog::kResponseIdLength);
    }

    QByteArray ProviderAdapters::queryValue(const QString& value)
    {
        // Reserved characters such as '&' or '+' in a user, number or password are encoded so they
        // cannot split the query.
        return QUrl::toPercentEncoding(value);
    }

    AdapterResult
    ProviderAdapters::SendSms_ParsGreen(const Account& account, const QString& text, const QStringList& numbers)
    {
        // The shared part of the URL is built once; only to and signature are added for each
        // number.
        const QByteArray base =
            GatewayEndpoints::current().parsGreenUrl().toEncoded() + "?from=" + queryValue(account.user);
        FormBody form;
        // The same body, a blank line and then the text line, is posted for every number.
        form.addLine(QStringLiteral(" ")).addLine(QStringLiteral("text=") + text);

        AdapterResult result;
        HttpCaller http;
        for (const QString& number : numbers) {
            const QUrl url = QUrl::fromEncoded(
                base + "&to=" + queryValue(number) + "&signature=" + queryValue(account.password), QUrl::StrictMode);
            QNetworkReply::NetworkError code = QNetworkReply::NoError;
            QString message;
            try {
                const HttpReply reply = http.post(url, form.bytes(), kFormHeaders);
                if (reply.ok()) {
                    // On success the reply body itself is the id.
                    result.ids.append(QString::fromUtf8(reply.body));
                    continue;
                }
                code = reply.error;
                message = reply.errorText;
            } catch (const TransportError& e) {
                code = e.code();
                message = e.message();
            }
            // An error text can hold the request URL, so the password is hidden in both plain and
            // encoded form; an empty password is skipped because an empty pattern would match at
            // every position.
            if (!account.password.isEmpty()) {
                message.replace(account.password, QStringLiteral("***"));
                message.replace(QString::fromUtf8(queryValue(account.password)), QStringLiteral("***"));
            }
            result.notices.append(networkErrorName(code) + QStringLiteral(" error raised, with message : ") + message);
            // The error text stands in the id list as well, so ids stay one per number;
            // ParsGreenGateway::idKind then files it as NotConfirmed, or as Missing when it is
            // blank.
            result.ids.append(message);
        }
        return result;
    }

    AdapterResult ProviderAdapters::SendSmsPGreen(const QString&, const QStringList&, bool)
    {
        // Ignores its inputs and returns no ids, only a fixed notice reporting zero messages sent.
        return {{}, {QStringLiteral("تعداد ") + QStringLiteral("0") + QStringLiteral(" پیام ، با موفقیت ارسال شد")}};
    }

    AdapterResult ProviderAdapters::SendVoice_ZarinCall(const QString&, const QStringList&, const QString&)
    {
        // Returns an empty result without sending anything.
        return {};
    }

} // namespace venor
