/*
 * Checks that two texts become runs of kept, added and removed grapheme clusters. Fixed pairs pin
 * the exact runs, while random pairs go through the stages one by one: split cuts both texts into
 * clusters with keys, script turns the keys into edit steps, and merge joins the steps into runs.
 * The steps are held against a separate reference search, and the merged runs against what the
 * one-call form returns. Run ids are fresh on each call, so comparisons go through a form without
 * them.
 */
#include "core/TextDiff.h"

#include "support/LogTail.h"
#include "support/TestSupport.h"
#include "support/TextDiffReference.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

using Op = TextDiff::Op;

// A run without its id, since two calls on the same texts give different ids and could never
// compare equal.
struct Expected
{
    Op op;
    QString text;
    friend bool operator==(const Expected&, const Expected&) = default;
};

std::ostream& operator<<(std::ostream& out, const Expected& run)
{
    // Indexed by the integer value of the op, so the order here must follow the enum's; a
    // reordered enum would mislabel failure messages.
    const char* names[] = {"equal", "added", "removed"};
    return out << names[int(run.op)] << " \"" << run.text.toStdString() << '"';
}

// Keeps the order and the cuts of the runs: two neighbours "a" and "b" of one op do not equal a
// single "ab".
std::vector<Expected> shape(const QList<TextDiff::Run>& runs)
{
    std::vector<Expected> out;
    for (const TextDiff::Run& run : runs)
        out.push_back({run.op, run.text});
    return out;
}

// Rebuilds one side of the diff. For "abcdef" to "abXdef", skipping Added gives ab + c + def, the
// old text, and skipping Removed gives ab + X + def, the new one.
QString joined(const QList<TextDiff::Run>& runs, Op skipped)
{
    QString out;
    for (const TextDiff::Run& run : runs) {
        if (run.op != skipped)
            out += run.text;
    }
    return out;
}

qsizetype clusterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0 and returns -1 once past the end, so an empty text counts 0 clusters.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// What every result keeps, whatever the texts.
void expectInvariants(const QString& from, const QString& to, const QList<TextDiff::Run>& runs)
{
    const std::string where = from.toStdString() + " -> " + to.toStdString();
    // The old text must come back unit for unit. The new one is compared in its composed form,
    // because an Equal run carries the old text's spelling: a precomposed e-acute may stand where
    // the new text has e plus a mark.
    EXPECT_EQ(joined(runs, Op::Added), from) << where;
    EXPECT_EQ(joined(runs, Op::Removed).normalized(QString::NormalizationForm_C),
              to.normalized(QString::NormalizationForm_C))
        << where;
    // A run cut inside a cluster would count at least one cluster more on its own.
    qsizetype oldClusters = 0;
    qsizetype newClusters = 0;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        EXPECT_FALSE(runs[i].text.isEmpty()) << where;
        // Neighbours must differ in op, so each run is as long as it can be.
        if (i > 0) {
            EXPECT_NE(runs[i].op, runs[i - 1].op) << where;
        }
        const qsizetype count = clusterCount(runs[i].text);
        // Equal runs count for both sides, Removed only for the old text and Added only for the
        // new.
        oldClusters += runs[i].op == Op::Added ? 0 : count;
        newClusters += runs[i].op == Op::Removed ? 0 : count;
    }
    EXPECT_EQ(oldClusters, clusterCount(from)) << where;
    EXPECT_EQ(newClusters, clusterCount(to)) << where;
}

QString repeated(const QString& piece, qsizetype times)
{
    return piece.repeated(times);
}

// The runs are in output order; where one stretch replaces another, the removed text comes before
// the added.
struct DiffRow
{
    QString from;
    QString to;
    std::vector<Expected> runs;
};

TEST(TextDiff, EdgeCasesGiveTheirRuns)
{
    const QString kaVoiced = QStringLiteral(u"\u304B\u3099");
    const std::vector<DiffRow> rows{
        {u"abcdef"_s, u"abcdef"_s, {{Op::Equal, u"abcdef"_s}}},
        {u"abcdef"_s, u"abXdef"_s,
         {{Op::Equal, u"ab"_s}, {Op::Removed, u"c"_s}, {Op::Added, u"X"_s}, {Op::Equal, u"def"_s}}},
        {QString(), u"abc"_s, {{Op::Added, u"abc"_s}}},
        {u"abc"_s, QString(), {{Op::Removed, u"abc"_s}}},
        {QString(), QString(), {}},
        {u"the quick brown fox"_s, u"the slow brown cat"_s,
         {{Op::Equal, u"the "_s}, {Op::Removed, u"quick"_s}, {Op::Added, u"slow"_s}, {Op::Equal, u" brown "_s},
          {Op::Removed, u"fox"_s}, {Op::Added, u"cat"_s}}},
        {u"aaaa"_s, u"bbbb"_s, {{Op::Removed, u"aaaa"_s}, {Op::Added, u"bbbb"_s}}},
        {kaVoiced + u"abc"_s, u"abc"_s, {{Op::Removed, kaVoiced}, {Op::Equal, u"abc"_s}}},
        {u"abc"_s, kaVoiced + u"abc"_s, {{Op::Added, kaVoiced}, {Op::Equal, u"abc"_s}}},
        // The voiced mark belongs to its letter: a bare KA is a different cluster.
        {kaVoiced, u"\u304B"_s, {{Op::Removed, kaVoiced}, {Op::Added, u"\u304B"_s}}},
        {u"ab"_s, u"ba"_s, {{Op::Removed, u"a"_s}, {Op::Equal, u"b"_s}, {Op::Added, u"a"_s}}},
        // Canonically equivalent clusters are equal; the run keeps the draft's form.
        {u"\u00E9"_s, u"e\u0301"_s, {{Op::Equal, u"\u00E9"_s}}},
        {u"caf\u00E9!"_s, u"cafe\u0301?"_s,
         {{Op::Equal, u"caf\u00E9"_s}, {Op::Removed, u"!"_s}, {Op::Added, u"?"_s}}},
        {u"\u2126"_s, u"\u03A9"_s, {{Op::Equal, u"\u2126"_s}}},
        {u"A\u030A"_s, u"\u212B"_s, {{Op::Equal, u"A\u030A"_s}}},
        // A letter with a mark is not the bare letter.
        {u"e\u0301"_s, u"e"_s, {{Op::Removed, u"e\u0301"_s}, {Op::Added, u"e"_s}}},
        // Emoji sequences and line ends stay whole.
        {u"x\U0001F44D\U0001F3FDy"_s, u"x\U0001F44Dy"_s,
         {{Op::Equal, u"x"_s}, {Op::Removed, u"\U0001F44D\U0001F3FD"_s}, {Op::Added, u"\U0001F44D"_s},
          {Op::Equal, u"y"_s}}},
        {u"a\r\nb"_s, u"a\rb"_s, {{Op::Equal, u"a"_s}, {Op::Removed, u"\r\n"_s}, {Op::Added, u"\r"_s},
                                     {Op::Equal, u"b"_s}}},
        {u"\u3042\u3044\u3046"_s, u"\u3042\u3046"_s,
         {{Op::Equal, u"\u3042"_s}, {Op::Removed, u"\u3044"_s}, {Op::Equal, u"\u3046"_s}}},
    };
    for (const DiffRow& row : rows) {
        const QList<TextDiff::Run> runs = TextDiff::runs(row.from, row.to);
        EXPECT_EQ(shape(runs), row.runs) << row.from.toStdString() << " -> " << row.to.toStdString();
        expectInvariants(row.from, row.to, runs);
    }
}

TEST(TextDiff, EveryRunHasAFreshId)
{
    QSet<QUuid> seen;
    // The same texts are diffed twice, so an id has to be new across calls as well as within one
    // result.
    for (int call = 0; call < 2; ++call) {
        for (const TextDiff::Run& run : TextDiff::runs(u"the quick brown fox"_s, u"the slow brown cat"_s)) {
            EXPECT_FALSE(run.id.isNull());
            EXPECT_FALSE(seen.contains(run.id));
            seen.insert(run.id);
        }
    }
    // Each call gives six runs: "the ", quick, slow, " brown ", fox, cat. The total also fails if
    // the loop saw no runs at all.
    EXPECT_EQ(seen.size(), 12);
}

TEST(TextDiff, SidesOverTheCapAreNotComparedAndLogged)
{
    // Clusters are counted, not code units: a voiced KA is one cluster of two units.
    const QString kaVoiced = QStringLiteral(u"\u304B\u3099");
    // This text has twice as many code units as the cap but exactly as many clusters, so it must
    // still be compared.
    const QString atCap = repeated(kaVoiced, TextDiff::cap);
    const QString overCap = repeated(kaVoiced, TextDiff::cap + 1);
    const QString otherAtCap = repeated(u"b"_s, TextDiff::cap);

    LogTail log;
    EXPECT_EQ(shape(TextDiff::runs(atCap, otherAtCap)),
              (std::vector<Expected>{{Op::Removed, atCap}, {Op::Added, otherAtCap}}));
    EXPECT_TRUE(log.take().filter(u"diff:"_s).isEmpty());

    // With either side over the cap, the result is the new text as one Equal run. The old text
    // cannot be rebuilt from that, so expectInvariants does not hold here and is not called.
    EXPECT_EQ(shape(TextDiff::runs(overCap, u"abc"_s)), (std::vector<Expected>{{Op::Equal, u"abc"_s}}));
    EXPECT_EQ(shape(TextDiff::runs(u"abc"_s, overCap)), (std::vector<Expected>{{Op::Equal, overCap}}));
    // The counts are old side, then new side. They are written out as literals, so a change of the
    // cap has to be made here too.
    EXPECT_EQ(log.take(), (QStringList{
                              u"diff: 4001/3 clusters is over the 4000 cap; showing the rewrite undecorated"_s,
                              u"diff: 3/4001 clusters is over the 4000 cap; showing the rewrite undecorated"_s,
                          }));

    // An empty side has its own answer even when the other is over the cap.
    EXPECT_EQ(shape(TextDiff::runs(QString(), overCap)), (std::vector<Expected>{{Op::Added, overCap}}));
    // The check after this needs the earlier take to have emptied the log; otherwise the two cap
    // messages would still be there.
    EXPECT_EQ(shape(TextDiff::runs(overCap, QString())), (std::vector<Expected>{{Op::Removed, overCap}}));
    EXPECT_TRUE(log.take().isEmpty());
}

// The reference compares the clusters' canonical forms itself, so it also checks the keys.
std::vector<TextDiff::Step> referenceScript(const TextDiff::Clusters& from, const TextDiff::Clusters& to)
{
    const auto canonical = [](const TextDiff::Clusters& clusters) {
        QStringList out;
        for (qsizetype i = 0; i < clusters.size(); ++i)
            out << clusters.at(i).toString().normalized(QString::NormalizationForm_C);
        return out;
    };
    const QStringList a = canonical(from);
    const QStringList b = canonical(to);
    // The reference sees only the two lengths and an equality test between an old index and a new
    // one.
    return TextDiffReference::script(a.size(), b.size(), [&](qsizetype x, qsizetype y) { return a[x] == b[y]; });
}

QString randomText(std::mt19937& random, const QStringList& alphabet, int shortest, int longest)
{
    // The length counts alphabet pieces, not clusters: "e" followed by a combining mark is two
    // pieces but one cluster. Both bounds can be drawn.
    const int length = std::uniform_int_distribution<int>(shortest, longest)(random);
    // The alphabet must not be empty, or the upper bound would be -1, below the lower one.
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet[pick(random)];
    return out;
}

struct PropertyRow
{
    const char* name;
    QStringList alphabet;
    int shortest;
    int longest;
    int pairs;
    // Each value is passed to script as its checkpoint spacing; the steps must not depend on it.
    std::vector<int> spacings;
};

TEST(TextDiff, ScriptAndRunsMatchTheFullTraceSearch)
{
    const QStringList marks{u"a"_s, u"b"_s, u"e"_s, u"\u0301"_s, u"\u00E9"_s, u"\u304B"_s, u"\u3099"_s};
    const std::vector<PropertyRow> rows{
        // Combining marks make clusters of one or two units, equal across forms; small spacings
        // put kept frontiers at every depth the walk back can start or end on.
        {"short, combining marks", marks, 0, 12, 3000, {1, 2, 3, TextDiff::checkpointEvery}},
        {"short, two letters", {u"a"_s, u"b"_s}, 0, 16, 3000, {1, 2, 5, TextDiff::checkpointEvery}},
        // Edit distances past the default spacing, so several stretches are walked back.
        {"long", {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"\u0301"_s}, 150, 700, 60, {7, TextDiff::checkpointEvery}},
        {"long, one side short", {u"a"_s, u"b"_s, u"c"_s}, 0, 600, 60, {TextDiff::checkpointEvery}},
    };
    // The fixed seed repeats the same texts on each run with the same standard library. All rows
    // share the generator, so a new row or another pair count changes the texts of the rows after
    // it.
    std::mt19937 random(20240611);
    for (const PropertyRow& row : rows) {
        for (int pair = 0; pair < row.pairs; ++pair) {
            const QString from = randomText(random, row.alphabet, row.shortest, row.longest);
            const QString to = randomText(random, row.alphabet, row.shortest, row.longest);
            const std::string where = std::string(row.name) + ": \"" + from.toStdString() + "\" -> \""
                                      + to.toStdString() + '"';
            const auto [old, fresh] = TextDiff::split(from, to);
            const std::vector<TextDiff::Step> expected = referenceScript(old, fresh);
            for (const int spacing : row.spacings) {
                // script sees only keys while the reference compares text, so a key that wrongly
                // joins or separates two clusters shows up as a different script.
                const std::vector<TextDiff::Step> got = TextDiff::script(old.keys, fresh.keys, spacing);
                // The steps must match exactly, not just in number. "ab" to "ba" can keep either
                // letter at the same cost, and both searches have to settle such ties alike.
                ASSERT_TRUE(got == expected) << where << " spacing " << spacing;
            }
            // Rows with a shortest length of 0 can draw an empty text, which runs answers on its
            // own path. The longest text has 700 pieces, far below the cap, so the other pairs are
            // really compared.
            if (old.size() > 0 && fresh.size() > 0) {
                const QList<TextDiff::Run> runs = TextDiff::runs(from, to);
                ASSERT_EQ(shape(runs), shape(TextDiff::merge(expected, old, fresh))) << where;
                expectInvariants(from, to, runs);
            }
        }
    }
}

TEST(TextDiff, AsyncRunsResumeOnTheCallersThreadWithTheSameRuns)
{
    // Built at run time: literal text is never freed, so a string released twice by the
    // coroutine would go unnoticed.
    const QString from = QString::fromUtf8("the quick brown fox");
    const QString to = QString::fromUtf8("the slow brown cat");
    QThread* resumedOn = nullptr;
    // The closure is a named local because the coroutine reaches its captures through it; a
    // temporary would be gone before a later resume.
    const auto task = [&]() -> QCoro::Task<QList<TextDiff::Run>> {
        QList<TextDiff::Run> runs = co_await TextDiff::runsAsync(from, to);
        resumedOn = QThread::currentThread();
        co_return runs;
    };
    const std::optional<QList<TextDiff::Run>> runs = TestSupport::runTask(task());
    ASSERT_TRUE(runs.has_value());
    EXPECT_EQ(shape(*runs), shape(TextDiff::runs(from, to)));
    // The pointer starts null, so this also fails if the line after the await was never reached.
    EXPECT_EQ(resumedOn, QThread::currentThread());
}

} // namespace
