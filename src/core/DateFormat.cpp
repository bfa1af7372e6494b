/*
 * Builds ICU date formatters from a language template or a fixed pattern and uses them to write
 * and read moments. Both factories end in make(), which sets the calendar, zone and strictness. A
 * failure on the way leaves m_format null, and the other methods then return an empty result.
 */
#include "core/DateFormat.h"

#include "core/IcuText.h"

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>

#include <QTimeZone>

using IcuText::fromIcu;
using IcuText::toIcu;

namespace {

// The caller owns the returned zone. For an unknown name ICU returns its "unknown" zone, which
// behaves as GMT, and not null.
icu::TimeZone* zoneFor(const QByteArray& zone)
{
    if (zone.isEmpty())
        return icu::TimeZone::createDefault();
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.toStdString()));
}

std::shared_ptr<const icu::SimpleDateFormat> make(const icu::UnicodeString& pattern, const icu::Locale& locale,
                                                  const QByteArray& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    // The calendar takes ownership of the zone. It belongs to nobody itself until adoptCalendar(),
    // so the failure branch deletes it by hand.
    auto* calendar = new icu::GregorianCalendar(zoneFor(zone), locale, status);
    if (U_FAILURE(status)) {
        delete calendar;
        return nullptr;
    }
    format->adoptCalendar(calendar);
    // Has to follow adoptCalendar(): strictness is stored in the calendar, and a new one starts
    // out lenient.
    format->setLenient(false);
    return format;
}

} // namespace

DateFormat DateFormat::fromTemplate(const QString& language, const QString& dateTemplate, const QByteArray& zone)
{
    DateFormat out;
    const icu::Locale locale = IcuText::gregorianLocale(language);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return out;
    // "MMMd" becomes "MMM d" in English and "d. MMM" in German.
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(dateTemplate), status);
    if (U_FAILURE(status))
        return out;
    out.m_format = make(pattern, locale, zone);
    return out;
}

DateFormat DateFormat::fixed(const QString& pattern, const QString& locale, const QByteArray& zone)
{
    DateFormat out;
    out.m_format = make(toIcu(pattern), icu::Locale(locale.toStdString().c_str()), zone);
    return out;
}

QString DateFormat::pattern() const
{
    if (!m_format)
        return {};
    icu::UnicodeString pattern;
    m_format->toPattern(pattern);
    return fromIcu(pattern);
}

QString DateFormat::format(const QDateTime& moment) const
{
    if (!m_format || !moment.isValid())
        return {};
    icu::UnicodeString text;
    // Both sides count milliseconds from the Unix epoch, so the formatter's zone decides the text
    // and the zone of the QDateTime plays no part.
    m_format->format(static_cast<UDate>(moment.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

std::optional<QDateTime> DateFormat::parse(const QString& text) const
{
    if (!m_format)
        return std::nullopt;
    const icu::UnicodeString input = toIcu(text);
    icu::ParsePosition position(0);
    const UDate date = m_format->parse(input, position);
    // ICU stops quietly at the first character it cannot use, so the end position is compared too:
    // "2026-02-28x" stops at 10 of 11.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    // Fields missing from the pattern start at zero in the formatter's zone: "2026-02-28" read in
    // Europe/Berlin is 23:00 UTC on the 27th.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(date)), QTimeZone::utc());
}
