// The rewrite-job run's diff rules: the application's diff passes them, and each kind of broken
// diff is caught with the sentences the run reports.
#include "selfcheck/live/V2Selftest.h"

#include <gtest/gtest.h>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Each run gets a fresh random id, so runs built here never compare equal by id; the rules have to
// judge by operation and text.
TextDiff::Run run(TextDiff::Op op, const QString& text)
{
    return TextDiff::Run{QUuid::createUuid(), op, text};
}

// The baseline of the table: it hands the application's diff on unchanged and must give no
// failure.
QList<TextDiff::Run> real(const QString& from, const QString& to)
{
    return TextDiff::runs(from, to);
}

// Removes the whole draft and adds the whole rewrite, even when they are equal or empty.
QList<TextDiff::Run> replaceAll(const QString& from, const QString& to)
{
    // Both sides still rebuild their texts, so the rebuild rule stays quiet. For "" to "abc" the
    // removed run is empty, which is what the empty-run rule catches.
    return {run(TextDiff::Op::Removed, from), run(TextDiff::Op::Added, to)};
}

// Identical texts in two equal runs.
QList<TextDiff::Run> splitsEqualText(const QString& from, const QString& to)
{
    // "abcdef" becomes "abc" and "def". Neither part is empty, so the failures come from the
    // neighbouring equal runs and from the count of 2.
    if (from == to)
        return {run(TextDiff::Op::Equal, from.left(3)), run(TextDiff::Op::Equal, from.mid(3))};
    return TextDiff::runs(from, to);
}

// Every diff ends with an empty equal run.
QList<TextDiff::Run> trailingEmptyRun(const QString& from, const QString& to)
{
    QList<TextDiff::Run> runs = TextDiff::runs(from, to);
    // After a diff that ends in an equal run this breaks two rules, an empty run and two equal
    // runs in a row. After one that ends in a change, such as "aaaa" to "bbbb", it breaks just the
    // first.
    runs.append(run(TextDiff::Op::Equal, QString()));
    return runs;
}

// Added and removed mixed up for the one-character swap.
QList<TextDiff::Run> swapsTheSides(const QString& from, const QString& to)
{
    QList<TextDiff::Run> runs = TextDiff::runs(from, to);
    // The other pairs keep the correct diff, so the expected failures all belong to this one. Its
    // 4 runs are "ab", "c" removed, "X" added and "def"; with the two flipped, the draft side
    // reads "abXdef".
    if (from == s("abcdef") && to == s("abXdef")) {
        for (TextDiff::Run& r : runs) {
            if (r.op != TextDiff::Op::Equal)
                r.op = r.op == TextDiff::Op::Added ? TextDiff::Op::Removed : TextDiff::Op::Added;
        }
    }
    return runs;
}

TEST(V2DiffTable, TheRulesPassTheApplicationsDiffAndCatchBrokenOnes)
{
    // A base letter and a combining mark: two scalars that form one grapheme cluster. Replacing
    // this plus "abc" as a whole removes 2 + 3 = 5 scalars, the number in the expected sentence.
    const QString ka = QString(QChar(0x304B)) + QChar(0x3099);
    // Must give the quoting of the reported sentences character for character, since they are
    // compared as whole strings.
    const auto pair = [](const QString& a, const QString& b) { return u'"' + a + s("\" -> \"") + b + u'"'; };
    struct Case
    {
        const char* name;
        V2Selftest::Diff diff;
        QStringList failures;
    };
    // Each list holds the complete sentences in the order they are reported: first the rules
    // applied to pair after pair, then the checks on particular pairs. A missing, extra or moved
    // sentence fails the case, so a new pair or rule in the run means new entries here.
    const QList<Case> cases = {
        {"the application's diff", real, {}},
        {"identical text in two runs", splitsEqualText,
         {s("diff table: two equal runs in a row in ") + pair(s("abcdef"), s("abcdef")),
          s("diff table: identical text produced 2 runs")}},
        {"everything replaced", replaceAll,
         {s("diff table: an empty run in ") + pair(QString(), s("abc")),
          s("diff table: an empty run in ") + pair(s("abc"), QString()),
          s("diff table: identical text produced 2 runs"),
          s("diff table: a grapheme cluster was split (removed 5 scalars)"),
          s("diff table: a one-character swap gave added=\"abXdef\" removed=\"abcdef\"")}},
        {"a trailing empty run", trailingEmptyRun,
         {s("diff table: an empty run in ") + pair(s("abcdef"), s("abcdef")),
          s("diff table: two equal runs in a row in ") + pair(s("abcdef"), s("abcdef")),
          s("diff table: an empty run in ") + pair(s("abcdef"), s("abXdef")),
          s("diff table: two equal runs in a row in ") + pair(s("abcdef"), s("abXdef")),
          s("diff table: an empty run in ") + pair(QString(), s("abc")),
          s("diff table: an empty run in ") + pair(s("abc"), QString()),
          s("diff table: an empty run in ") + pair(s("the quick brown fox"), s("the slow brown cat")),
          s("diff table: an empty run in ") + pair(s("aaaa"), s("bbbb")),
          s("diff table: an empty run in ") + pair(ka + s("abc"), s("abc")),
          s("diff table: two equal runs in a row in ") + pair(ka + s("abc"), s("abc")),
          s("diff table: an empty run in ") + pair(s("abc"), ka + s("abc")),
          s("diff table: two equal runs in a row in ") + pair(s("abc"), ka + s("abc")),
          s("diff table: identical text produced 2 runs")}},
        {"the sides of a swap mixed up", swapsTheSides,
         {s("diff table: the draft side of 4 runs does not rebuild \"abcdef\""),
          s("diff table: the rewrite side of 4 runs does not rebuild \"abXdef\""),
          s("diff table: a one-character swap gave added=\"c\" removed=\"X\"")}},
    };
    for (const Case& c : cases) {
        const QStringList found = V2Selftest::diffTableFailures(c.diff);
        EXPECT_EQ(found, c.failures) << c.name << "\n" << qPrintable(found.join(u'\n'));
    }
}

} // namespace
