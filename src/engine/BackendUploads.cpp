// Upload and masking endpoints. Every call but find answers a whole session.
#include "engine/Backend.h"

#include "core/JsonRead.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The engine reads, counts and masks the whole material within the one request.
constexpr auto importTimeout = 600s;
constexpr auto importChangeTimeout = 30s;
constexpr auto maskFindTimeout = 20s;
// Hiding or showing a word again goes over the whole material.
constexpr auto maskTimeout = 60s;

} // namespace

QCoro::Task<OnbSession> Backend::onbImport(QString sid, QStringList paths, std::optional<QString> paste)
{
    QJsonObject body{{u"sid"_s, sid}, {u"paths"_s, QJsonArray::fromStringList(paths)}};
    if (paste)
        body.insert(u"paste"_s, *paste);
    return onbSessionPost(u"/api/onb/import"_s, body, importTimeout);
}

QCoro::Task<OnbSession> Backend::onbImportRemove(QString sid, qint64 n)
{
    return onbSessionPost(u"/api/onb/import/remove"_s, QJsonObject{{u"sid"_s, sid}, {u"n"_s, n}}, importChangeTimeout);
}

QCoro::Task<OnbSession> Backend::onbImportSenders(QString sid, QStringList pick)
{
    return onbSessionPost(u"/api/onb/import/senders"_s,
                          QJsonObject{{u"sid"_s, sid}, {u"pick"_s, QJsonArray::fromStringList(pick)}},
                          importChangeTimeout);
}

QCoro::Task<qint64> Backend::onbMaskFind(QString sid, QString word)
{
    const QJsonObject body{{u"sid"_s, sid}, {u"op"_s, u"find"_s}, {u"w"_s, word}};
    const EngineAnswer answer = co_await post(u"/api/onb/mask"_s, body, maskFindTimeout);
    if (answer.ok()) {
        if (const std::optional<qint64> n = JsonRead::whole<qint64>(answer.object, "n"_L1))
            co_return *n;
    }
    throw refusal(answer);
}

QCoro::Task<OnbSession> Backend::onbMask(QString sid, QString op, QString word, std::optional<QString> kind)
{
    QJsonObject body{{u"sid"_s, sid}, {u"op"_s, op}, {u"w"_s, word}};
    if (kind)
        body.insert(u"k"_s, *kind);
    return onbSessionPost(u"/api/onb/mask"_s, body, maskTimeout);
}
