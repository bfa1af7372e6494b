#pragma once
// Tolerant readers for engine answers and settings files. A value of the wrong JSON kind reads
// as missing (std::nullopt); callers apply their own defaults.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <concepts>
#include <limits>
#include <utility>
#include <optional>

namespace JsonRead {

// Whether booleans count as the whole numbers 1 and 0.
enum class Bools { Accept, Refuse };

// A JSON number with a whole value that fits T (2 and 2.0 alike; 1.5 refused). A number outside
// T's range is the wrong kind, never a wrapped or undefined conversion.
template <std::integral T>
std::optional<T> whole(const QJsonValue& v, Bools bools = Bools::Accept)
{
    if (v.isBool()) {
        if (bools == Bools::Refuse)
            return std::nullopt;
        return static_cast<T>(v.toBool() ? 1 : 0);
    }
    if (!v.isDouble())
        return std::nullopt;
    // Qt keeps integer literals that fit 64 bits exactly; everything else is a double.
    if (v.toVariant().typeId() == QMetaType::LongLong) {
        const qint64 exact = v.toInteger();
        if (!std::in_range<T>(exact))
            return std::nullopt;
        return static_cast<T>(exact);
    }
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d))
        return std::nullopt;
    // Both bounds are exact powers of two in double, so rounding cannot admit a value past them.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hiExclusive = (static_cast<double>(std::numeric_limits<T>::max() / 2) + 1.0) * 2.0;
    if (d < lo || d >= hiExclusive)
        return std::nullopt;
    return static_cast<T>(d);
}

template <std::integral T>
std::optional<T> whole(const QJsonObject& o, QLatin1StringView key, Bools bools = Bools::Accept)
{
    return whole<T>(o.value(key), bools);
}

// Any JSON number; booleans count as 1 and 0 only when asked for.
inline std::optional<double> number(const QJsonValue& v, Bools bools = Bools::Refuse)
{
    if (v.isBool() && bools == Bools::Accept)
        return v.toBool() ? 1.0 : 0.0;
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}
inline std::optional<double> number(const QJsonObject& o, QLatin1StringView key, Bools bools = Bools::Refuse)
{
    return number(o.value(key), bools);
}

// true and false, and also the numbers 1 and 0.
inline std::optional<bool> flag(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == 1.0)
            return true;
        if (d == 0.0)
            return false;
    }
    return std::nullopt;
}
inline std::optional<bool> flag(const QJsonObject& o, QLatin1StringView key)
{
    return flag(o.value(key));
}

// Only a JSON string, the empty one included.
inline std::optional<QString> text(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}
inline std::optional<QString> text(const QJsonObject& o, QLatin1StringView key)
{
    return text(o.value(key));
}

inline std::optional<QJsonArray> list(const QJsonValue& v)
{
    if (!v.isArray())
        return std::nullopt;
    return v.toArray();
}
inline std::optional<QJsonArray> list(const QJsonObject& o, QLatin1StringView key)
{
    return list(o.value(key));
}

inline std::optional<QJsonObject> object(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}
inline std::optional<QJsonObject> object(const QJsonObject& o, QLatin1StringView key)
{
    return object(o.value(key));
}

} // namespace JsonRead
