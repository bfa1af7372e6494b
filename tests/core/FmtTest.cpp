/*
 * Checks how numbers, times and dates are written for each interface language. Most tests pass
 * language and zone explicitly, which makes the results independent of the machine. The last one
 * checks that the short forms without a language agree with the full forms given the current
 * language. Dates travel as "yyyy-MM-dd" text that is parsed and then written as month and day.
 */
#include "core/Fmt.h"

#include "core/AppLanguage.h"

#include <gtest/gtest.h>

namespace {

const QString ja = QStringLiteral("ja");
const QString en = QStringLiteral("en");

// 2026-09-22 15:04:00 UTC.
constexpr double moment = 1790089440;

TEST(Fmt, IntegersGroupTheLanguagesWay)
{
    EXPECT_EQ(Fmt::integer(1234, en), QStringLiteral("1,234"));
    EXPECT_EQ(Fmt::integer(1234, ja), QStringLiteral("1,234"));
    EXPECT_EQ(Fmt::integer(1234567, QStringLiteral("de")), QStringLiteral("1.234.567"));
    EXPECT_EQ(Fmt::integer(1234, QStringLiteral("fr")), QStringLiteral("1\u202F234"));
    // Hindi groups the last three digits and then pairs, so a fixed step of three would fail here.
    EXPECT_EQ(Fmt::integer(1234567, QStringLiteral("hi")), QStringLiteral("12,34,567"));
    EXPECT_EQ(Fmt::integer(0, en), QStringLiteral("0"));
    EXPECT_EQ(Fmt::integer(-5000, en), QStringLiteral("-5,000"));
}

TEST(Fmt, AtMostOneDecimal)
{
    // 2.25 is exact in binary, a true tie, and goes to the even digit: 2.2. 2.26 is past the tie
    // and gives 2.3. A zero decimal is dropped, so 3.04 becomes "3".
    const std::vector<std::tuple<double, QString, QString>> rows{
        {2.25, en, QStringLiteral("2.2")},   {2.26, en, QStringLiteral("2.3")},   {3.0, en, QStringLiteral("3")},
        {3.04, en, QStringLiteral("3")},     {0.5, ja, QStringLiteral("0.5")},    {1234.5, en, QStringLiteral("1,234.5")},
        {2.5, QStringLiteral("de"), QStringLiteral("2,5")}, {2.5, QStringLiteral("fr"), QStringLiteral("2,5")},
    };
    for (const auto& [value, lang, expected] : rows)
        EXPECT_EQ(Fmt::oneDecimal(value, lang), expected) << value << ' ' << lang.toStdString();
}

TEST(Fmt, HistoryTimeInTheLanguagesClock)
{
    EXPECT_EQ(Fmt::historyTime(moment, ja, "UTC"), QStringLiteral("9/22 15:04"));
    EXPECT_EQ(Fmt::historyTime(moment, en, "UTC"), QStringLiteral("9/22, 3:04\u202FPM"));
    // Nine hours after 15:04 is 0:04 on the next day, so both date and hour must follow the zone.
    EXPECT_EQ(Fmt::historyTime(moment, ja, "Asia/Tokyo"), QStringLiteral("9/23 0:04"));
    EXPECT_EQ(Fmt::historyTime(moment, QStringLiteral("de"), "UTC"), QStringLiteral("22.9., 15:04"));
}

TEST(Fmt, StyleDatesAsMonthAndDay)
{
    // The text is read as midnight in the given zone and written in that same zone. With two
    // different zones the day could slip: midnight in Kiritimati, 14 hours ahead of UTC, is still
    // the 21st in UTC.
    const std::optional<QString> date = QStringLiteral("2026-09-22");
    const QString jaText = Fmt::vavadDate(date, ja, "UTC");
    const QString enText = Fmt::vavadDate(date, en, "UTC");
    const QString frText = Fmt::vavadDate(date, QStringLiteral("fr"), "UTC");
    EXPECT_EQ(jaText, QStringLiteral("9\u670822\u65E5"));
    EXPECT_EQ(enText, QStringLiteral("Sep 22"));
    EXPECT_EQ(frText, QStringLiteral("22 sept."));
    // Midnight of the date in a zone far from UTC still shows that date.
    EXPECT_EQ(Fmt::vavadDate(date, en, "Pacific/Kiritimati"), QStringLiteral("Sep 22"));
    EXPECT_EQ(Fmt::vavadDate(date, en, "Pacific/Pago_Pago"), QStringLiteral("Sep 22"));
    // Thai keeps the Gregorian year and month.
    EXPECT_TRUE(Fmt::vavadDate(date, QStringLiteral("th"), "UTC").contains(QStringLiteral("22")));
    // Repeats by hand the two steps behind the result, parse and then format; the dereference
    // relies on the date being valid.
    EXPECT_EQ(Fmt::monthDayFormatter(en, "UTC").format(*Fmt::isoIn("UTC").parse(*date)), enText);
}

TEST(Fmt, TextsThatAreNoDateComeBackUnchanged)
{
    // What does not parse as a whole is handed back as it came, including the trailing space; it
    // is neither trimmed nor cut to its date part.
    for (const char* text : {"not-a-date", "2026-02-30", "2026-09-22T10:00", "2026-09-22 ", "22-09-2026", ""})
        EXPECT_EQ(Fmt::vavadDate(QString::fromLatin1(text), en, "UTC"), QString::fromLatin1(text)) << text;
    // No date at all gives an empty string.
    EXPECT_EQ(Fmt::vavadDate(std::nullopt, en, "UTC"), QString());
    EXPECT_EQ(Fmt::vavadDate(std::nullopt), QString());
}

TEST(Fmt, SmallIntegersAreTheSameDigitsInEveryUiLanguage)
{
    // The interface's own formatter writes these without asking the locale data.
    for (const QString& language : AppLanguage::available())
        for (const qint64 n : {0, 7, 42, 999})
            EXPECT_EQ(Fmt::integer(n, language), QString::number(n)) << language.toStdString() << ' ' << n;
}

TEST(Fmt, SharedFormattersFollowTheUiLanguage)
{
    // Expected values come from the current language rather than fixed text, so the test holds
    // whatever language is chosen.
    const QString ui = AppLanguage::current();
    // 999 and 1000 lie on either side of the point where grouping starts, so both plain and
    // grouped output are compared.
    for (const qint64 n : {0, 999, 1000, 98765, -5})
        EXPECT_EQ(Fmt::integer(n), Fmt::integer(n, ui)) << n;
    EXPECT_EQ(Fmt::oneDecimal(7.25), Fmt::oneDecimal(7.25, ui));
    EXPECT_EQ(Fmt::historyTime(moment), Fmt::historyTime(moment, ui));
    EXPECT_EQ(Fmt::vavadDate(QStringLiteral("2026-09-22")), Fmt::vavadDate(QStringLiteral("2026-09-22"), ui));
    EXPECT_EQ(Fmt::iso().pattern(), QStringLiteral("yyyy-MM-dd"));
}

} // namespace
