#include "engine/Backend.h"

#include "core/Boot.h"
#include "core/JsonRead.h"
#include "core/NativeLog.h"
#include "engine/EngineNetwork.h"
#include "engine/ServerKey.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Bodies this large are parsed off the GUI thread (history pages, file plans).
constexpr qsizetype offThreadParseBytes = 256 * 1024;

quint64 nextSerial()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// Qt asks that a reply not be deleted directly while its finished signal is handled, and the
// awaiting coroutine can resume from that signal, so deletion is left to the event loop.
struct DeleteLater
{
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};
using ReplyHandle = std::unique_ptr<QNetworkReply, DeleteLater>;

std::optional<QJsonValue> parseBody(const QByteArray& body)
{
    if (body.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // A body is an object or an array; a bare scalar at the top level is not read as JSON.
    if (document.isObject())
        return QJsonValue(document.object());
    return QJsonValue(document.array());
}

// Network-layer and proxy errors mean no answer; content and server errors come with a status.
bool noAnswer(QNetworkReply::NetworkError error, bool hasStatus)
{
    if (error == QNetworkReply::NoError)
        return false;
    // The enum groups its values: connection and proxy errors lie below ContentAccessDenied (201).
    // A 404 lies above it and has a status, so it counts as an answer; an error above it without a
    // status does not.
    if (error < QNetworkReply::ContentAccessDenied)
        return true;
    return !hasStatus;
}

QCoro::Task<EngineAnswer> readAnswer(ReplyHandle reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (noAnswer(reply->error(), status.isValid()))
        throw TransportError(reply->error(), reply->errorString());

    EngineAnswer answer;
    answer.status = status.isValid() ? status.toInt() : 0;
    answer.body = reply->readAll();
    // Status and body are copied out by now, so the reply can go before the possible wait for the
    // parser.
    reply.reset();
    if (answer.body.size() >= offThreadParseBytes)
        answer.json = co_await QtConcurrent::run(parseBody, answer.body);
    else
        answer.json = parseBody(answer.body);
    if (answer.json && answer.json->isObject())
        answer.object = answer.json->toObject();
    co_return answer;
}

bool keptInQuery(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

} // namespace

// The config is copied, not moved, because resolve reads it in the same argument list, where
// evaluation order is not fixed.
Backend::Backend(AppConfig config, bool mock, QObject* parent)
    : Backend(config, mock, ServerLayout::resolve(config), parent)
{
}

Backend::Backend(AppConfig config, bool mock, ServerLayout layout, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_mock(mock)
    , m_layout(std::move(layout))
    , m_serial(nextSerial())
{
    if (m_layout.authFile) {
        m_authKey = ServerKey::ensure(*m_layout.authFile);
        if (!m_authKey)
            NativeLog::write(u"key: "_s + *m_layout.authFile + u" could not be read or created"_s);
    }
    m_resolvedMockPort = resolveMockPort(Boot::portOverride(), m_config.portStart, &NativeLog::write);
}

Backend::~Backend() = default;

bool Backend::isLarge(const EngineAnswer& answer)
{
    return answer.body.size() >= offThreadParseBytes;
}

// Accepts an override only inside the allowed range and at least sweepWidth away from portStart on
// either side, which keeps it out of the ports sweepPorts lists from there. No override gives the
// default silently; a refused one is logged if a log function was passed.
int Backend::resolveMockPort(std::optional<qint64> override, int portStart,
                             const std::function<void(const QString&)>& log)
{
    if (!override)
        return defaultMockPort;
    const qint64 n = *override;
    // In 64 bits: a first port from a hand-edited settings file may be anything an int holds.
    if (n >= mockPortLowest && n <= mockPortHighest && std::llabs(n - static_cast<qint64>(portStart)) >= sweepWidth)
        return static_cast<int>(n);
    if (log)
        log(u"--port "_s + QString::number(n) + u" refused; staying on "_s + QString::number(defaultMockPort));
    return defaultMockPort;
}

QList<int> Backend::sweepPorts(qint64 first)
{
    QList<int> ports;
    // The 64-bit counter cannot overflow for a first port near the top of int. Ports outside 1 to
    // 65535 are skipped, so starting at 65535 yields at most that one.
    for (qint64 port = first; port < first + sweepWidth; ++port) {
        if (port >= 1 && port <= 65535)
            ports.append(static_cast<int>(port));
    }
    return ports;
}

void Backend::adopt(int port)
{
    m_port = port;
    NativeLog::write(u"attached to port "_s + QString::number(port) + u" (spawned="_s
                     + (m_process ? u"true"_s : u"false"_s) + u')');
}

// Takes ownership; a child held before is destroyed, and QProcess kills a process still running
// when it is destroyed.
void Backend::holdProcess(std::unique_ptr<QProcess> child)
{
    m_process = std::move(child);
}

// For example, "a b-é" becomes a%20b%2Dé. A surrogate pair is joined into one code point first,
// and a lone surrogate becomes U+FFFD, written as %EF%BF%BD.
QString Backend::encodeQueryValue(QStringView value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(value.size() * 3);
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = value[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && value[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(value[i], value[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = QChar::ReplacementCharacter;
        }
        if (keptInQuery(c)) {
            out += QString::fromUcs4(&c, 1);
            continue;
        }
        const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
        for (const char byte : utf8) {
            const auto b = static_cast<unsigned char>(byte);
            out += u'%';
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

// Only values are encoded, so names must already fit a URL and the path must carry no query yet:
// /x with q = "a b" and n = "5" gives /x?q=a%20b&n=5.
QString Backend::withQuery(const QString& path, const QList<QPair<QString, QString>>& items)
{
    QString out = path;
    for (qsizetype i = 0; i < items.size(); ++i) {
        out += i == 0 ? u'?' : u'&';
        out += items[i].first + u'=' + encodeQueryValue(items[i].second);
    }
    return out;
}

QCoro::Task<EngineAnswer> Backend::call(QString pathAndQuery, std::optional<QJsonObject> body,
                                        std::chrono::milliseconds timeout)
{
    // Everything this client knows is read here, before the first suspension.
    // Port 0 parses as an address but reaches nothing.
    if (!m_port || *m_port < 1 || *m_port > 65535 || !pathAndQuery.startsWith(u'/'))
        throw APIError::generic(0);
    const QUrl address(u"http://127.0.0.1:"_s + QString::number(*m_port) + pathAndQuery);
    if (!address.isValid())
        throw APIError::generic(0);
    // The embedded engine is only ever our own child: without it running, nothing is sent.
    if (m_layout.portFile && (!m_process || m_process->state() != QProcess::Running))
        throw APIError::generic(0);

    QNetworkRequest request(address);
    // This limits the time without progress, not the whole transfer. An expiry aborts the reply
    // with OperationCanceledError, which readAnswer throws as a TransportError.
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect is returned as its own status and not followed, so the key header goes to no
    // other address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (m_authKey)
        request.setRawHeader(keyHeader.toLatin1(), m_authKey->toLatin1());

    QNetworkAccessManager& network = EngineNetwork::shared();
    ReplyHandle reply;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
        reply.reset(network.post(request, QJsonDocument(*body).toJson(QJsonDocument::Compact)));
    } else {
        reply.reset(network.get(request));
    }
    co_await reply.get();
    co_return co_await readAnswer(std::move(reply));
}

QCoro::Task<EngineAnswer> Backend::get(QString pathAndQuery, std::chrono::milliseconds timeout)
{
    return call(std::move(pathAndQuery), std::nullopt, timeout);
}

QCoro::Task<EngineAnswer> Backend::post(QString path, QJsonObject body, std::chrono::milliseconds timeout)
{
    return call(std::move(path), std::move(body), timeout);
}

APIError Backend::refusal(const EngineAnswer& answer)
{
    return APIError(JsonRead::text(answer.object, "error"_L1).value_or(u"status_error_generic"_s), answer.status);
}

// Returns the job id. An accepted answer without an id is thrown as a refusal as well, carrying
// the answer's status and whatever range is read from reverts.
QCoro::Task<QString> Backend::submit(QString path, QJsonObject body)
{
    const EngineAnswer answer = co_await post(std::move(path), std::move(body), submitTimeout);
    if (answer.ok()) {
        if (const std::optional<QString> id = JsonRead::text(answer.object, "id"_L1))
            co_return *id;
    }
    APIError error = refusal(answer);
    error.reverts = RedoRange::fromJson(answer.object.value("reverts"_L1));
    throw error;
}

// The result may be empty even on success, when the body is empty or not readable as JSON.
QCoro::Task<std::optional<QJsonValue>> Backend::expectOK(QString path, QJsonObject body,
                                                         std::chrono::milliseconds timeout)
{
    const EngineAnswer answer = co_await post(std::move(path), std::move(body), timeout);
    if (!answer.ok())
        throw refusal(answer);
    co_return answer.json;
}

// The status alone is not enough here: an ok that reads false in the body is a refusal too.
QCoro::Task<void> Backend::expectAccountOK(QString path, QJsonObject body)
{
    const EngineAnswer answer = co_await post(std::move(path), std::move(body), accountTimeout);
    if (!answer.ok() || JsonRead::flag(answer.object, "ok"_L1) == false)
        throw refusal(answer);
}
