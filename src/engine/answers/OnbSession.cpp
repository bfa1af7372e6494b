#include "engine/answers/OnbSession.h"

#include "core/JsonRead.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kDefaultTarget = 2000;
constexpr qint64 kDefaultMinAny = 8000;

// The first of the places that holds the key with the accepted kind.
template <typename Read>
auto firstOf(Read read, const QJsonObject& first, const QJsonObject& second) -> decltype(read(first))
{
    if (auto v = read(first))
        return v;
    return read(second);
}

} // namespace

std::optional<OnbSession> OnbSession::fromJson(const QJsonValue& json)
{
    const auto answerObject = JsonRead::object(json);
    if (!answerObject)
        return std::nullopt;
    const QJsonObject& answer = *answerObject;
    const QJsonObject block = JsonRead::object(answer, "session"_L1).value_or(answer);

    // A string "id" in the block wins even when empty, and then fails the reader.
    auto sid = JsonRead::text(block, "id"_L1);
    if (!sid)
        sid = JsonRead::text(answer, "sid"_L1);
    if (!sid || sid->isEmpty())
        return std::nullopt;

    const auto integer = [](QLatin1StringView key) {
        return [key](const QJsonObject& o) { return JsonRead::whole<qint64>(o, key); };
    };

    OnbSession s;
    s.sid = *sid;
    s.use = JsonRead::text(block, "use"_L1).value_or(QString());
    // A count in the block is not used: only its list of pieces, else the answer's count.
    if (const auto list = JsonRead::list(block, "pieces"_L1))
        s.pieces = list->size();
    else
        s.pieces = JsonRead::whole<qint64>(answer, "pieces"_L1).value_or(0);
    s.chars = firstOf(integer("chars"_L1), answer, block).value_or(0);
    s.target = firstOf(integer("target"_L1), answer, block).value_or(kDefaultTarget);
    s.started = firstOf([](const QJsonObject& o) { return JsonRead::number(o, "started"_L1); }, block, answer).value_or(0);
    s.route = firstOf([](const QJsonObject& o) { return JsonRead::text(o, "route"_L1); }, block, answer);

    auto limits = JsonRead::object(answer, "limits"_L1);
    if (!limits)
        limits = JsonRead::object(block, "limits"_L1);
    s.minAny = limits ? JsonRead::whole<qint64>(*limits, "min_any"_L1).value_or(kDefaultMinAny) : kDefaultMinAny;

    const auto lang = JsonRead::text(answer, "lang"_L1);
    s.lang = (lang == u"ja"_s || lang == u"en"_s) ? *lang : u"ja"_s;
    s.unit = JsonRead::text(answer, "unit"_L1).value_or(s.lang == u"en"_s ? u"words"_s : u"chars"_s);

    if (s.route == u"upload"_s)
        s.upload = OnbUpload::fromJson(answer);
    return s;
}
