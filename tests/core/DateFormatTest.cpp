/*
 * Checks date formatting and parsing for given languages, patterns and time zones. A DateFormat is
 * made either from a template, whose field order and punctuation the language decides, or from a
 * fixed pattern that also parses. Zones and moments are given explicitly, so the machine's own
 * settings do not matter.
 */
#include "core/DateFormat.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

const QDateTime noonUtc = QDateTime(QDate(2026, 9, 22), QTime(12, 0), QTimeZone::utc());

TEST(DateFormat, TemplatesBecomeTheLanguagesPatterns)
{
    // The "j" in the template asks for the language's usual hour: "H" for Japanese, "h" with a
    // day-period mark for English.
    EXPECT_EQ(DateFormat::fromTemplate(QStringLiteral("ja"), QStringLiteral("Mdjm"), "UTC").pattern(), QStringLiteral("M/d H:mm"));
    EXPECT_EQ(DateFormat::fromTemplate(QStringLiteral("en"), QStringLiteral("Mdjm"), "UTC").pattern(), QStringLiteral("M/d, h:mm\u202Fa"));
    EXPECT_EQ(DateFormat::fromTemplate(QStringLiteral("en"), QStringLiteral("MMMd"), "UTC").pattern(), QStringLiteral("MMM d"));
}

TEST(DateFormat, AlwaysTheGregorianCalendar)
{
    // Thai's usual calendar is Buddhist, where 2026 is 2569.
    const QString thai = DateFormat::fromTemplate(QStringLiteral("th"), QStringLiteral("yMMMd"), "UTC").format(noonUtc);
    EXPECT_TRUE(thai.contains(QStringLiteral("2026"))) << thai.toStdString();
    EXPECT_FALSE(thai.contains(QStringLiteral("2569"))) << thai.toStdString();
}

TEST(DateFormat, FixedPatternParsesOnlyWholeValidDates)
{
    // Parsing is strict: text left over at either end, another separator or an impossible day such
    // as February 30 gives no value.
    const DateFormat iso = DateFormat::fixed(QStringLiteral("yyyy-MM-dd"), QStringLiteral("en_US_POSIX"), "UTC");
    EXPECT_EQ(iso.parse(QStringLiteral("2026-09-22")), QDateTime(QDate(2026, 9, 22), QTime(0, 0), QTimeZone::utc()));
    for (const char* text : {"2026-02-30", "2026-13-01", "2026-09-22x", "x2026-09-22", "", "2026/09/22"})
        EXPECT_FALSE(iso.parse(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_EQ(iso.format(noonUtc), QStringLiteral("2026-09-22"));
    // An invalid date-time formats as an empty string.
    EXPECT_EQ(iso.format(QDateTime()), QString());
}

TEST(DateFormat, TheZoneDecidesTheDay)
{
    const DateFormat tokyo = DateFormat::fromTemplate(QStringLiteral("en"), QStringLiteral("MMMd"), "Asia/Tokyo");
    const DateFormat honolulu = DateFormat::fromTemplate(QStringLiteral("en"), QStringLiteral("MMMd"), "Pacific/Honolulu");
    // 20:00 UTC is 05:00 on the 23rd in Tokyo, nine hours ahead, but 10:00 on the 22nd in
    // Honolulu, ten hours behind.
    const QDateTime lateUtc = QDateTime(QDate(2026, 9, 22), QTime(20, 0), QTimeZone::utc());
    EXPECT_EQ(tokyo.format(lateUtc), QStringLiteral("Sep 23"));
    EXPECT_EQ(honolulu.format(lateUtc), QStringLiteral("Sep 22"));
}

} // namespace
