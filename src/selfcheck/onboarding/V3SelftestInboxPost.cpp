#include "selfcheck/onboarding/V3Selftest.h"

#include "engine/Backend.h"
#include "engine/EngineNetwork.h"
#include "engine/ServerKey.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto inboxTimeout = 10s;

struct LaterDelete
{
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

// The engine's shared key, read from the layout's key file as the MCP script reads it; none
// when the layout has no key file or it holds no usable key.
std::optional<QByteArray> sharedKey(const std::optional<QString>& keyFile)
{
    if (!keyFile)
        return std::nullopt;
    QFile file(*keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString key = QString::fromLatin1(file.read(1024)).trimmed();
    if (!ServerKey::valid(key))
        return std::nullopt;
    return key.toLatin1();
}

} // namespace

QString V3Selftest::errorValue(const InboxAnswer& answer)
{
    const QJsonValue error = answer.object.value("error"_L1);
    if (error.isUndefined())
        return u"-"_s;
    if (error.isString())
        return error.toString();
    return QString::fromUtf8(QJsonDocument(QJsonArray{error}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// The inbox request of an AI application: plain HTTP to the engine's port with a JSON body. The
// bundle's engine demands its shared key on every request, so the key header goes along when
// the layout has a key file, as the MCP script sends it; nothing else is added.
V3Selftest::InboxPost V3Selftest::inboxPoster(int port, std::optional<QString> keyFile)
{
    return [port, keyFile](QString path, QJsonObject body) -> QCoro::Task<InboxAnswer> {
        const QUrl address(u"http://127.0.0.1:"_s + QString::number(port) + path);
        if (!address.isValid() || port < 1 || port > 65535)
            co_return InboxAnswer{};
        QNetworkRequest request(address);
        request.setTransferTimeout(int(std::chrono::milliseconds(inboxTimeout).count()));
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
        if (const std::optional<QByteArray> key = sharedKey(keyFile))
            request.setRawHeader(Backend::keyHeader.toLatin1(), *key);
        const std::unique_ptr<QNetworkReply, LaterDelete> reply(
            EngineNetwork::shared().post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        co_await reply.get();
        InboxAnswer answer;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            co_return answer;
        answer.status = status.toInt();
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        if (document.isObject())
            answer.object = document.object();
        co_return answer;
    };
}
