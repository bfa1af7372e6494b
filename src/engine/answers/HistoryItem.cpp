/*
 * Reads one history row leniently: apart from the check that the value is an object, no member can
 * make the reading fail. Plain members fall back to a default, while the optional ones stay none,
 * so a caller can tell "not sent" from zero or empty text. The small helpers narrow what counts as
 * a usable value before it is stored.
 */
#include "engine/answers/HistoryItem.h"

#include "core/JsonRead.h"
#include "core/Units.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

std::optional<int> notNegative(const QJsonObject& o, QLatin1StringView key)
{
    const auto n = JsonRead::whole<int>(o, key);
    // Zero passes, while -1 becomes none, the same as a missing key.
    if (!n || *n < 0)
        return std::nullopt;
    return n;
}

std::optional<QString> nonEmpty(const QJsonObject& o, QLatin1StringView key)
{
    auto text = JsonRead::text(o, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// An array of strings, taken whole: one element of another kind gives no warnings at all.
QStringList texts(const QJsonObject& o, QLatin1StringView key)
{
    QStringList out;
    for (const QJsonValue& element : JsonRead::list(o, key).value_or(QJsonArray())) {
        if (!element.isString())
            return {};
        out.append(element.toString());
    }
    return out;
}

} // namespace

std::optional<HistoryItem> HistoryItem::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    HistoryItem item;
    // The id is new each time and takes part in operator==, so two readings of the same JSON
    // compare unequal.
    item.id = QUuid::createUuid();
    item.at = JsonRead::number(*o, "at"_L1).value_or(0);
    item.input = JsonRead::text(*o, "input"_L1).value_or(QString());
    item.output = JsonRead::text(*o, "output"_L1).value_or(QString());
    item.warns = texts(*o, "warns"_L1);
    item.regen = JsonRead::whole<int>(*o, "regen"_L1).value_or(0);
    item.edited = JsonRead::flag(*o, "edited"_L1).value_or(false);
    const auto lang = JsonRead::text(*o, "lang"_L1);
    // The lookup runs only when "lang" was read; a language outside the list becomes "ja".
    item.lang = lang && Units::writingLanguages().contains(*lang) ? *lang : u"ja"_s;
    item.jobId = JsonRead::text(*o, "id"_L1);
    // Without a "redo" object the three redo members keep their defaults.
    if (const auto redo = JsonRead::object(*o, "redo"_L1)) {
        item.redoLeft = JsonRead::whole<int>(*redo, "left"_L1);
        item.redoParts = RedoPart::list(*redo);
        item.redoEdited = JsonRead::flag(*redo, "edited"_L1).value_or(false);
    }
    item.form = JsonRead::text(*o, "form"_L1) == u"keypoints"_s ? u"keypoints"_s : u"draft"_s;
    item.partial = JsonRead::flag(*o, "partial"_L1).value_or(false);
    item.doneParts = notNegative(*o, "done_parts"_L1);
    item.partsTotal = notNegative(*o, "parts_total"_L1);
    item.error = nonEmpty(*o, "error"_L1);
    item.stop = nonEmpty(*o, "stop"_L1);
    return item;
}
