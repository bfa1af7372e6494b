/*
 * Reads the upload part of a session answer from three levels: the answer itself, its "import"
 * object and the "masked" object inside that. A missing level is replaced by an empty object, so
 * the fields below it take their fallbacks and the reading as a whole cannot fail. Lists go
 * through one shared template that calls each row type's own reader, and the row readers alone
 * decide what makes a row unusable.
 */
#include "engine/answers/OnbUpload.h"

#include "core/JsonRead.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// The same word under two kinds is two items.
QString maskId(const QString& kind, const QString& w)
{
    // The separator keeps the border between the parts: "a" with "bc" and "ab" with "c" would
    // otherwise share one id.
    return kind + QChar(0x1F) + w;
}

// Works for a type whose static fromJson returns an optional of that type. A refused row is
// skipped and the rest keep their order, so the result may be shorter than the array.
template <typename Row>
std::vector<Row> rows(const QJsonObject& o, QLatin1StringView key)
{
    std::vector<Row> out;
    const auto array = JsonRead::list(o, key);
    if (!array)
        return out;
    for (const QJsonValue& element : *array) {
        if (auto row = Row::fromJson(element))
            out.push_back(std::move(*row));
    }
    return out;
}

qint64 count(const QJsonObject& o, QLatin1StringView key, qint64 fallback = 0)
{
    return JsonRead::whole<qint64>(o, key).value_or(fallback);
}

// Taken whole or not at all: one value that is not an integer empties the map.
QMap<QString, qint64> countMap(const QJsonObject& o, QLatin1StringView key)
{
    const auto map = JsonRead::object(o, key);
    if (!map)
        return {};
    QMap<QString, qint64> out;
    for (auto it = map->begin(); it != map->end(); ++it) {
        const auto n = JsonRead::whole<qint64>(it.value());
        if (!n)
            return {};
        out.insert(it.key(), *n);
    }
    return out;
}

} // namespace

std::optional<OnbFile> OnbFile::fromJson(const QJsonValue& json)
{
    const auto row = JsonRead::object(json);
    if (!row)
        return std::nullopt;
    const auto n = JsonRead::whole<qint64>(*row, "n"_L1);
    // The number is the one member a file row cannot do without; a missing name or error stays
    // none, and missing counts become 0.
    if (!n)
        return std::nullopt;
    return OnbFile{
        *n,
        JsonRead::text(*row, "name"_L1),
        JsonRead::text(*row, "type"_L1).value_or(QString()),
        count(*row, "units"_L1),
        count(*row, "chars"_L1),
        JsonRead::text(*row, "error"_L1),
    };
}

std::optional<OnbSender> OnbSender::fromJson(const QJsonValue& json)
{
    const auto row = JsonRead::object(json);
    if (!row)
        return std::nullopt;
    const auto addr = JsonRead::text(*row, "addr"_L1);
    if (!addr)
        return std::nullopt;
    return OnbSender{*addr, count(*row, "n"_L1), JsonRead::flag(*row, "picked"_L1).value_or(false)};
}

QString OnbMaskedItem::id() const
{
    // Built the same way as OnbMaskWord::id(), so an item and a word with equal kind and text have
    // equal ids. Changing one alone would break that match.
    return maskId(kind, w);
}

std::optional<OnbMaskedItem> OnbMaskedItem::fromJson(const QJsonValue& json)
{
    // Reading through OnbMaskWord applies the same rules for the word and its kind to both types.
    const auto word = OnbMaskWord::fromJson(json);
    if (!word)
        return std::nullopt;
    // The word was read from this value, so it is known to be an object here.
    const QJsonObject row = json.toObject();
    return OnbMaskedItem{word->w, word->kind, count(row, "n"_L1), JsonRead::flag(row, "kept"_L1).value_or(false)};
}

QString OnbMaskWord::id() const
{
    return maskId(kind, w);
}

std::optional<OnbMaskWord> OnbMaskWord::fromJson(const QJsonValue& json)
{
    const auto row = JsonRead::object(json);
    if (!row)
        return std::nullopt;
    const auto w = JsonRead::text(*row, "w"_L1);
    if (!w || w->isEmpty())
        return std::nullopt;
    // A kind that is missing or is anything but "company" becomes "name", so the id has just two
    // possible prefixes.
    const QString kind = JsonRead::text(*row, "k"_L1) == u"company"_s ? u"company"_s : u"name"_s;
    return OnbMaskWord{*w, kind};
}

OnbUpload OnbUpload::fromJson(const QJsonValue& json)
{
    const QJsonObject answer = JsonRead::object(json).value_or(QJsonObject());
    const QJsonObject import = JsonRead::object(answer, "import"_L1).value_or(QJsonObject());
    const QJsonObject masked = JsonRead::object(import, "masked"_L1).value_or(QJsonObject());

    OnbUpload u;
    u.files = rows<OnbFile>(answer, "files"_L1);
    u.units = count(import, "units"_L1);
    u.chars = count(import, "chars"_L1);
    u.counted = count(import, "counted_chars"_L1);
    // These two floors and the cap fall back to named defaults instead of 0 when the engine leaves
    // them out.
    u.minAny = count(import, "min_any"_L1, defaultFloor);
    u.minFull = count(import, "min_full"_L1, defaultFloor);
    u.cap = count(import, "cap"_L1, defaultCap);
    u.boilerLines = count(import, "boiler_lines"_L1);
    // Stays none when not sent, so that 0 remains a real count. A boolean is refused and a
    // negative number is cleared below: 3 stays 3, while true and -1 both end as none.
    u.boilerUnits = JsonRead::whole<qint64>(import, "boiler_units"_L1, JsonRead::Bools::Refuse);
    if (u.boilerUnits && *u.boilerUnits < 0)
        u.boilerUnits.reset();
    u.excluded = countMap(import, "excluded"_L1);
    u.mboxCapped = count(import, "mbox_capped"_L1);
    u.senders = rows<OnbSender>(import, "senders"_L1);
    u.storedTexts = JsonRead::flag(answer, "stored_texts"_L1).value_or(false);
    u.maskedPlaces = count(masked, "n"_L1);
    u.maskedKept = count(masked, "kept"_L1);
    u.maskedItems = rows<OnbMaskedItem>(masked, "items"_L1);
    u.maskedMore = count(masked, "more"_L1);
    u.maskWords = rows<OnbMaskWord>(answer, "mask_words"_L1);
    // No fallback here: a missing count stays none and is not turned into 0.
    u.firedCounted = JsonRead::whole<qint64>(answer, "fired_counted"_L1);
    return u;
}
