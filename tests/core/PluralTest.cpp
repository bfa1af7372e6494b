/*
 * Checks the plural blocks inside texts, such as "{n, plural, one {# piece} other {# pieces}}",
 * from reading a number out of a shown value to choosing a branch and writing the result. The
 * category of a number depends on the language, and the tables pin both that choice and the
 * handling of malformed blocks. Resolving leaves a bad block as written, while the well-formedness
 * check reports it. The last test looks at the parser's own result: the name, the branches and
 * where the block ends.
 */
#include "core/Plural.h"

#include <gtest/gtest.h>

namespace {

const QString pieces = QStringLiteral("{n, plural, one {# piece} other {# pieces}}");

struct Row
{
    const char16_t* value; // nullptr: no value
    const char* language;
    const char16_t* expected;
};

// Each row becomes a test of its own, so a failure names the row and the others still run.
class PluralPieces : public ::testing::TestWithParam<Row>
{
};

TEST_P(PluralPieces, PicksTheBranchOfTheLanguage)
{
    const Row& row = GetParam();
    QHash<QString, QString> vars;
    // Without a value the map stays empty. The block then takes its "other" branch and the "#" is
    // left standing, giving "# pieces".
    if (row.value)
        vars.insert(QStringLiteral("n"), QString::fromUtf16(row.value));
    EXPECT_EQ(Plural::resolve(pieces, vars, QString::fromLatin1(row.language)), QString::fromUtf16(row.expected));
}

// The separators in "1,234" and "9.100" are ignored for the choice but kept in the output. Zero is
// "one" in French, Brazilian Portuguese and Hindi but "other" in English and Spanish. Language
// codes are matched by case, so "EN" gets "other" even for 1.
INSTANTIATE_TEST_SUITE_P(Table, PluralPieces,
    ::testing::Values(
        Row{u"1", "en", u"1 piece"}, Row{u"0", "en", u"0 pieces"}, Row{u"2", "en", u"2 pieces"},
        Row{u"1,234", "en", u"1,234 pieces"}, Row{u"1", "de", u"1 piece"}, Row{u"9.100", "de", u"9.100 pieces"},
        Row{u"0", "es", u"0 pieces"}, Row{u"1", "it", u"1 piece"}, Row{u"0", "fr", u"0 piece"},
        Row{u"1", "fr", u"1 piece"}, Row{u"2", "fr", u"2 pieces"}, Row{u"9 100", "fr", u"9 100 pieces"},
        Row{u"0", "pt-BR", u"0 piece"}, Row{u"2", "pt-BR", u"2 pieces"}, Row{u"1", "hi", u"1 piece"},
        Row{u"2", "hi", u"2 pieces"}, Row{u"1", "ja", u"1 pieces"}, Row{u"1", "ko", u"1 pieces"},
        Row{nullptr, "en", u"# pieces"},
        // Digits of any script decide; the value itself is shown as given.
        Row{u"\uFF11", "en", u"\uFF11 piece"}, Row{u"\u0967", "hi", u"\u0967 piece"},
        Row{u"-1", "en", u"-1 piece"}, Row{u"none", "en", u"none pieces"},
        // "one" for 21 in other languages' rules must not leak in: only exactly 1 here.
        Row{u"21", "en", u"21 pieces"}, Row{u"1", "ru", u"1 pieces"}, Row{u"1", "EN", u"1 pieces"}));

TEST(Plural, CategoriesOfTheFifteenLanguages)
{
    const QStringList oneForOne{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("it"), QStringLiteral("es")};
    const QStringList oneForZeroAndOne{QStringLiteral("fr"), QStringLiteral("pt-BR"), QStringLiteral("hi")};
    const QStringList never{QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("zh-Hant"), QStringLiteral("zh-Hans"),
                            QStringLiteral("yue-Hant"), QStringLiteral("id"), QStringLiteral("vi"), QStringLiteral("th")};
    const QString one = QStringLiteral("one");
    // The values beyond 2 end in 1 or are large round numbers, for which some languages' full
    // plural rules have forms of their own; here they must not come out as "one".
    for (const qint64 n : {0LL, 1LL, 2LL, 11LL, 21LL, 101LL, 1000000LL, 1000000000LL}) {
        for (const QString& lang : oneForOne)
            EXPECT_EQ(Plural::category(n, lang) == one, n == 1) << lang.toStdString() << ' ' << n;
        for (const QString& lang : oneForZeroAndOne)
            EXPECT_EQ(Plural::category(n, lang) == one, n == 0 || n == 1) << lang.toStdString() << ' ' << n;
        // These languages have a single form, so the exact category is compared, not just whether
        // it is "one".
        for (const QString& lang : never)
            EXPECT_EQ(Plural::category(n, lang), QStringLiteral("other")) << lang.toStdString() << ' ' << n;
    }
}

TEST(Plural, NumberReadsEveryDigitAndCaps)
{
    // Anything that is not a digit is skipped, so the digits run together: "9.100" is 9100, not
    // nine and a fraction, and "-1" loses its sign and gives 1.
    EXPECT_EQ(Plural::number(QStringLiteral("1,234")), 1234);
    EXPECT_EQ(Plural::number(QStringLiteral("9.100")), 9100);
    EXPECT_EQ(Plural::number(QStringLiteral("9\u00A0100")), 9100);
    EXPECT_EQ(Plural::number(QStringLiteral("-1")), 1);
    EXPECT_EQ(Plural::number(QStringLiteral("\uFF12\uFF13")), 23);
    // Twenty nines would overflow 64 bits; the result stops at 1000000000 instead. That is enough
    // to choose a branch, since the value shown comes from the original text.
    EXPECT_EQ(Plural::number(QStringLiteral("99999999999999999999")), 1000000000);
    // A text with no digit at all gives no number, which differs from zero: zero would select
    // "=0", or "one" in French.
    EXPECT_EQ(Plural::number(QStringLiteral("n/a")), std::nullopt);
    EXPECT_EQ(Plural::number(QString()), std::nullopt);
}

// One text to resolve, with the values given to it and the result expected for English.
struct TextRow
{
    const char16_t* text;
    QHash<QString, QString> vars;
    const char16_t* expected;
};

TEST(Plural, ResolvesTextsInEnglish)
{
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    const QString n = QStringLiteral("n");
    // An exact selector goes before a category: with n at 1, "=1 {just one}" is taken although
    // "one" fits too. Only plural blocks are resolved here; plain placeholders such as {addr} and
    // {n} come out untouched, since filling them is a separate step.
    const std::vector<TextRow> rows{
        {u"{n, plural, =0 {none} one {# x} other {# xs}}", {{n, QStringLiteral("0")}}, u"none"},
        {u"{n, plural, =1 {just one} one {# x} other {# xs}}", {{n, QStringLiteral("1")}}, u"just one"},
        // An exact selector with a sign or leading zero never matches.
        {u"{n, plural, =+1 {plus} =01 {zero one} other {# xs}}", {{n, QStringLiteral("1")}}, u"1 xs"},
        // The first of repeated selectors wins.
        {u"{n, plural, one {first} one {second} other {o}}", {{n, QStringLiteral("1")}}, u"first"},
        {u"{a, plural, one {# x} other {# xs}} and {b, plural, one {# y} other {# ys}}",
         {{a, QStringLiteral("1")}, {b, QStringLiteral("2")}}, u"1 x and 2 ys"},
        {u"{n, plural, one {# x} other {# x from {addr}}}", {{n, QStringLiteral("3")}}, u"3 x from {addr}"},
        {u"{addr} ({n, plural, one {# email} other {# emails}})", {{n, QStringLiteral("1")}}, u"{addr} (1 email)"},
        // A "#" inside braces belongs to the nested block, which has its own value.
        {u"{a, plural, other {# of {b, plural, one {# y} other {# ys}}}}",
         {{a, QStringLiteral("5")}, {b, QStringLiteral("1")}}, u"5 of 1 y"},
        {u"{a, plural, other {# of {b, plural, one {# y} other {# ys}}}}", {{a, QStringLiteral("5")}}, u"5 of # ys"},
        {u"{a, plural, other {#{#}#}}", {{a, QStringLiteral("5")}}, u"5{#}5"},
        // White space of every kind, CR LF included, around the parts.
        {u"{n\u3000,\r\nplural\u00A0,\tone\n{# x}\u2028other {# xs} }", {{n, QStringLiteral("1")}}, u"1 x"},
        {u"{n_count, plural, one {# x} other {# xs}}", {{QStringLiteral("n_count"), QStringLiteral("2")}}, u"2 xs"},
        {u"{\u4EF6\u6570, plural, other {#\u4EF6}}", {{QStringLiteral("\u4EF6\u6570"), QStringLiteral("3")}}, u"3\u4EF6"},
        // Malformed blocks stay exactly as written.
        {u"{n, plural, one {# x}", {{n, QStringLiteral("1")}}, u"{n, plural, one {# x}"},
        {u"{n, plural, one {# x}}", {{n, QStringLiteral("1")}}, u"{n, plural, one {# x}}"},
        {u"{n, plural, uno {# x} other {# xs}}", {{n, QStringLiteral("1")}}, u"{n, plural, uno {# x} other {# xs}}"},
        {u"{n, plural, one {# x} many {y} other {# xs}}", {{n, QStringLiteral("1")}}, u"{n, plural, one {# x} many {y} other {# xs}}"},
        {u"{n1, plural, one {# x} other {# xs}}", {{QStringLiteral("n1"), QStringLiteral("1")}}, u"{n1, plural, one {# x} other {# xs}}"},
        {u"{n, Plural, one {# x} other {# xs}}", {{n, QStringLiteral("1")}}, u"{n, Plural, one {# x} other {# xs}}"},
        {u"{n, plural one {# x} other {# xs}}", {{n, QStringLiteral("1")}}, u"{n, plural one {# x} other {# xs}}"},
        // A brace with a combining mark is no brace.
        {u"{\u0301n, plural, other {#}}", {{n, QStringLiteral("1")}}, u"{\u0301n, plural, other {#}}"},
        {u"{n, plural, other {#}\u0301}", {{n, QStringLiteral("1")}}, u"{n, plural, other {#}\u0301}"},
        // A malformed block does not hide a good one after it.
        {u"{n, plural, one {x}} {n, plural, other {# ok}}", {{n, QStringLiteral("2")}}, u"{n, plural, one {x}} 2 ok"},
        {u"{n} left {x}", {{n, QStringLiteral("1")}}, u"{n} left {x}"},
    };
    for (const TextRow& row : rows) {
        const QString text = QString::fromUtf16(row.text);
        // The source text is printed with a failure, because the rows carry no names.
        EXPECT_EQ(Plural::resolve(text, row.vars, QStringLiteral("en")), QString::fromUtf16(row.expected)) << text.toStdString();
    }
}

TEST(Plural, AValueIsShownNeverReadAsABlock)
{
    // A value (a file name, say) that itself looks like a block must not resolve into itself.
    const QString looping = QStringLiteral("{n, plural, other {#}}");
    // The value holds no digit, so "other" is taken and its "#" becomes the value. The result
    // equals the input text and is not scanned again; a second scan would find the same block once
    // more and never come to an end.
    EXPECT_EQ(Plural::resolve(looping, {{QStringLiteral("n"), looping}}, QStringLiteral("en")), looping);
}

TEST(Plural, WellFormed)
{
    // One bad block makes the whole text malformed, even after a good one. A text counts as well
    // formed when it has no plural block at all, so "{n} left {" passes. So does "{a1, plural, one
    // {# x}}": a name with a digit does not open a block, and its lacking "other" is therefore not
    // held against it.
    const std::vector<std::pair<const char16_t*, bool>> rows{
        {u"{n, plural, one {# piece} other {# pieces}}", true},
        {u"{n, plural, one {# x}}", false},
        {u"{n, plural, one {# x}", false},
        {u"{n, plural, uno {# x} other {# xs}}", false},
        {u"{n, plural, one {# x} many {# xs} other {# xs}}", false},
        {u"{n, plural, =x {a} other {b}}", false},
        {u"{n, plural, = {a} other {b}}", false},
        {u"{n, plural, other {b}", false},
        {u"{n, plural other {b}}", false},
        {u"ok {n, plural, other {b}} then {m, plural, one {a}}", false},
        {u"{n, plural, =0 {none} =-2 {odd} other {b}}", true},
        {u"{a1, plural, one {# x}}", true},
        {u"{n} left {", true},
        {u"", true},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(Plural::wellFormed(QString::fromUtf16(text)), expected) << QString::fromUtf16(text).toStdString();
}

TEST(Plural, ParseGivesBranchesAndTheEnd)
{
    // The two characters in front take three UTF-16 units, as the emoji is a surrogate pair. With
    // the space after them the brace stands at index 4, and index 2 is the second half of the
    // pair.
    const QString text = QStringLiteral("\u00E9\U0001F600 {n, plural, =0 {none} other {# of {m}}} tail");
    const qsizetype at = text.indexOf(QLatin1Char('{'));
    ASSERT_TRUE(Plural::isBlockStart(text, at));
    EXPECT_FALSE(Plural::isBlockStart(text, at + 1));
    const std::optional<Plural::Block> block = Plural::parse(text, at);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->name, QStringLiteral("n"));
    // Branch texts come back unresolved, with the nested "{m}" and the "#" still in place;
    // selectors keep their "=".
    const QList<Plural::Branch> expected{{QStringLiteral("=0"), QStringLiteral("none")},
                                         {QStringLiteral("other"), QStringLiteral("# of {m}")}};
    EXPECT_EQ(block->branches, expected);
    // The end is the index just past the closing brace, so a caller can go on copying from there.
    EXPECT_EQ(text.mid(block->end), QStringLiteral(" tail"));
    // An index inside a character is no start.
    EXPECT_FALSE(Plural::parse(text, 2).has_value());
}

} // namespace
