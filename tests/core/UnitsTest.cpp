#include "core/Units.h"

#include <unicode/uchar.h>

#include <gtest/gtest.h>

namespace {

TEST(Units, WhiteSpaceIsExactlyTheUnicodeProperty)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
        ASSERT_EQ(Units::isWhiteSpace(c), bool(u_isUWhiteSpace(static_cast<UChar32>(c)))) << std::hex << unsigned(c);
}

struct CountRow
{
    const char16_t* text;
    qsizetype ja;
    qsizetype en;
};

TEST(Units, CountsScalarsForJapaneseAndWordsForEnglish)
{
    const std::vector<CountRow> rows{
        {u"  Hello,\r\n world  ", 13, 2},
        {u"", 0, 0},
        {u" \t\r\n\u3000\u00A0 ", 0, 0},
        {u"a\u3000b", 3, 2},
        {u"a\u00A0b", 3, 2},
        {u"a\u202Fb\u2009c\u0085d\u1680e", 9, 5},
        // A zero-width space is not white space: one word, and trimming keeps it.
        {u"a\u200Bb", 3, 1},
        {u"\u200Bab\u200B", 4, 1},
        {u"\u00E9", 1, 1},
        {u"e\u0301", 2, 1},
        {u"\U0001F1EF\U0001F1F5", 2, 1},
        {u"\U0001F600 \U0001F600", 3, 2},
        // Line ends inside count one each, whichever form they take.
        {u"a\r\nb\rc\nd", 7, 4},
        {u"\r\n\r\nx\r\n", 1, 1},
        {u"one, two; three.", 16, 3},
        {u"\u65E5\u672C\u8A9E\u306E\u6587", 5, 1},
    };
    for (const CountRow& row : rows) {
        const QString text = QString::fromUtf16(row.text);
        EXPECT_EQ(Units::count(text, QStringLiteral("ja")), row.ja) << text.toStdString();
        EXPECT_EQ(Units::count(text, QStringLiteral("en")), row.en) << text.toStdString();
    }
    // Only the exact code "en" counts words.
    EXPECT_EQ(Units::count(QStringLiteral("a b"), QStringLiteral("EN")), 3);
    EXPECT_EQ(Units::count(QStringLiteral("a b"), QStringLiteral("en-US")), 3);
}

// The count walks the text in place; it must agree with counting the scalars of norm(text) for
// every mix of line ends, white space and whole or broken surrogate pairs.
TEST(Units, CountInPlaceAgreesWithTheScalarsOfTheNormalText)
{
    const char16_t samples[] = {u'a', u' ', u'\r', u'\n', u'\u3000', 0xD83D, 0xDE00, u'\u00A0'};
    constexpr qsizetype kinds = sizeof(samples) / sizeof(samples[0]);
    constexpr int length = 5;
    qsizetype texts = 1;
    for (int i = 0; i < length; ++i)
        texts *= kinds;
    for (qsizetype n = 0; n < texts; ++n) {
        QString text;
        for (qsizetype rest = n, i = 0; i < length; ++i, rest /= kinds)
            text += QChar(samples[rest % kinds]);
        const QString normal = Units::norm(text);
        qsizetype scalars = 0;
        for (qsizetype i = 0; i < normal.size(); ++i)
            scalars += (i > 0 && normal.at(i).isLowSurrogate() && normal.at(i - 1).isHighSurrogate()) ? 0 : 1;
        ASSERT_EQ(Units::count(text, QStringLiteral("ja")), scalars) << n;
    }
}

TEST(Units, NormUnifiesLineEndsAndTrimsOnlyTheOutside)
{
    EXPECT_EQ(Units::norm(QStringLiteral("\u3000 a\r\nb\rc \u00A0d\n\u2029")), QStringLiteral("a\nb\nc \u00A0d"));
    EXPECT_EQ(Units::norm(QStringLiteral("\r\r\n")), QString());
    EXPECT_EQ(Units::norm(QStringLiteral("\U0001F600")), QStringLiteral("\U0001F600"));
}

TEST(Units, WritingLanguageLists)
{
    EXPECT_EQ(Units::writingLanguages(), (QStringList{QStringLiteral("ja"), QStringLiteral("en")}));
    EXPECT_EQ(Units::offeredWritingLanguages(), (QStringList{QStringLiteral("ja"), QStringLiteral("en")}));
}

} // namespace
