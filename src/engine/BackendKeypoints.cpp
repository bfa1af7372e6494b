// Key-point endpoints. The reads answer a refusal with nothing; the save returns the status.
#include "engine/Backend.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto schemaTimeout = 3s;
constexpr auto valuesTimeout = 5s;
constexpr auto assembleTimeout = 5s;

// One JSON string per field. An empty text is kept as "", and an empty map gives {}, not null.
QJsonObject fieldsObject(const QMap<QString, QString>& fields)
{
    QJsonObject out;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace

// The value is encoded before it joins the path, so a use of "a b" asks for "?use=a%20b" and an
// "&" inside it cannot start a second parameter.
QCoro::Task<std::optional<KPSchema>> Backend::kpSchema(std::optional<QString> use)
{
    // A given empty use still asks with "?use=".
    const QString target = use ? u"/api/kp/schema?use="_s + encodeQueryValue(*use) : u"/api/kp/schema"_s;
    const EngineAnswer answer = co_await get(target, schemaTimeout);
    if (!answer.ok())
        co_return std::nullopt;
    // accepted() is not used in these reads because it throws on a refusal, where callers here
    // expect none. A 200 without JSON reaches the reader as JSON null.
    co_return KPSchema::fromJson(answer.json.value_or(QJsonValue()));
}

QCoro::Task<std::optional<KPStoredValues>> Backend::kpValuesPage()
{
    const EngineAnswer answer = co_await get(u"/api/kp/values"_s, valuesTimeout);
    if (!answer.ok())
        co_return std::nullopt;
    co_return KPStoredValues::fromJson(answer.json.value_or(QJsonValue()));
}

QCoro::Task<int> Backend::kpValuesSave(KPValues values, std::optional<QString> owner)
{
    // Two levels, use and then field: a use "a" with field "x" set to "1" becomes {"a": {"x":
    // "1"}}.
    QJsonObject uses;
    for (auto it = values.begin(); it != values.end(); ++it)
        uses.insert(it.key(), fieldsObject(it.value()));
    // The engine refuses (409) values sent for another account than the one it holds.
    const QJsonObject body{
        {u"values"_s, uses},
        {u"owner"_s, owner ? QJsonValue(*owner) : QJsonValue(QJsonValue::Null)},
    };
    // An exception from the call surfaces at the co_await, so the await has to stand inside the
    // try. The 0 cannot be mistaken for an HTTP status, and a 409 is returned like any other.
    try {
        const EngineAnswer answer = co_await post(u"/api/kp/values"_s, body, valuesTimeout);
        co_return answer.status;
    } catch (const std::exception&) {
        co_return 0;
    }
}

QCoro::Task<std::optional<KPAssembled>> Backend::kpAssemble(std::optional<QString> use, QMap<QString, QString> values)
{
    // The values are one flat level here, for a single use, and a missing use is left out where
    // the save sends a missing owner as null.
    QJsonObject body{{u"values"_s, fieldsObject(values)}};
    if (use)
        body.insert(u"use"_s, *use);
    const EngineAnswer answer = co_await post(u"/api/kp/assemble"_s, body, assembleTimeout);
    if (!answer.ok())
        co_return std::nullopt;
    co_return KPAssembled::fromJson(answer.json.value_or(QJsonValue()));
}
