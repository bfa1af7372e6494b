// The diff rules on a fixed table of text pairs: both sides rebuild their texts, no empty run,
// no two neighbours of one kind, and three cases with a known answer.
#include "selfcheck/live/V2Selftest.h"

#include "selfcheck/live/V2SelftestRun.h"

#include "core/NativeLog.h"

using namespace Qt::StringLiterals;
using namespace V2SelftestText;

namespace {

struct Pair
{
    QString draft;
    QString rewrite;
};

// A letter and its combining mark, written as two code points: one grapheme cluster.
const QString kaWithMark = QString(QChar(0x304B)) + QChar(0x3099);

// The order of the rows matters: diffTableFailures() reads rows 0, 1 and 6 by position for its
// known answers. Put a new pair at the end, or those indexes have to move with it.
QList<Pair> table()
{
    return {
        {u"abcdef"_s, u"abcdef"_s},
        {u"abcdef"_s, u"abXdef"_s},
        {QString(), u"abc"_s},
        {u"abc"_s, QString()},
        {u"the quick brown fox"_s, u"the slow brown cat"_s},
        {u"aaaa"_s, u"bbbb"_s},
        {kaWithMark + u"abc"_s, u"abc"_s},
        {u"abc"_s, kaWithMark + u"abc"_s},
    };
}

QString opName(TextDiff::Op op)
{
    switch (op) {
    case TextDiff::Op::Equal:
        return u"equal"_s;
    case TextDiff::Op::Added:
        return u"added"_s;
    case TextDiff::Op::Removed:
        return u"removed"_s;
    }
    // Reached only by a value outside the three kinds; the message then still gets a word.
    return u"unknown"_s;
}

// The text of every run of one kind, joined.
QString only(const QList<TextDiff::Run>& runs, TextDiff::Op op)
{
    QString text;
    for (const TextDiff::Run& run : runs) {
        if (run.op == op)
            text += run.text;
    }
    return text;
}

} // namespace

// Takes the diff as a parameter, so the same rules can judge a function other than TextDiff::runs.
// Problems are collected rather than ending the check, and an empty list means that every rule
// held.
QStringList V2Selftest::diffTableFailures(const Diff& diff)
{
    QStringList failures;
    const QList<Pair> pairs = table();
    for (const Pair& pair : pairs) {
        const QList<TextDiff::Run> runs = diff(pair.draft, pair.rewrite);
        const QString count = QString::number(runs.size());
        const QString between = quoted(pair.draft) + u" -> "_s + quoted(pair.rewrite);
        // D1, D2.
        if (joinedWithout(runs, TextDiff::Op::Added) != pair.draft)
            failures.append(u"diff table: the draft side of "_s + count + u" runs does not rebuild "_s + quoted(pair.draft));
        if (joinedWithout(runs, TextDiff::Op::Removed) != pair.rewrite)
            failures.append(u"diff table: the rewrite side of "_s + count + u" runs does not rebuild "_s
                            + quoted(pair.rewrite));
        // D3, the first empty run only.
        for (const TextDiff::Run& run : runs) {
            // One message per pair is enough, so the loop stops at the first hit.
            if (run.text.isEmpty()) {
                failures.append(u"diff table: an empty run in "_s + between);
                break;
            }
        }
        // D4, each neighbouring pair.
        for (qsizetype i = 1; i < runs.size(); ++i) {
            // Counting from 1 leaves lists of no run or one run without a comparison. For example,
            // equal "ab", removed "c", added "X", equal "def" passes, while two removed runs side
            // by side would be reported.
            if (runs.at(i).op == runs.at(i - 1).op)
                failures.append(u"diff table: two "_s + opName(runs.at(i).op) + u" runs in a row in "_s + between);
        }
    }

    // E1.
    const QList<TextDiff::Run> same = diff(pairs.at(0).draft, pairs.at(0).rewrite);
    // The size is tested first, because constFirst() must not be called on an empty list.
    if (same.size() != 1 || same.constFirst().op != TextDiff::Op::Equal)
        failures.append(u"diff table: identical text produced "_s + QString::number(same.size()) + u" runs"_s);
    // E2.
    const QString removed = only(diff(pairs.at(6).draft, pairs.at(6).rewrite), TextDiff::Op::Removed);
    // Row 6 drops the letter and its mark from the front of "abc", so the removed text has to be
    // both code points together. The scalar count in the message helps to tell a lost mark (1)
    // from other text.
    if (removed != kaWithMark)
        failures.append(u"diff table: a grapheme cluster was split (removed "_s
                        + QString::number(removed.toUcs4().size()) + u" scalars)"_s);
    // E3.
    const QList<TextDiff::Run> swap = diff(pairs.at(1).draft, pairs.at(1).rewrite);
    // Row 1 turns "abcdef" into "abXdef". Each side is gathered on its own, so it makes no
    // difference whether the removed "c" or the added "X" comes first.
    const QString addedText = only(swap, TextDiff::Op::Added);
    const QString removedText = only(swap, TextDiff::Op::Removed);
    if (addedText != u"X"_s || removedText != u"c"_s)
        failures.append(u"diff table: a one-character swap gave added="_s + quoted(addedText) + u" removed="_s
                        + quoted(removedText));
    return failures;
}

QStringList V2Selftest::checkDiffTable()
{
    // The lambda gives TextDiff::runs the two-argument shape that Diff expects.
    const Diff real = [](const QString& from, const QString& to) { return TextDiff::runs(from, to); };
    const QStringList failures = diffTableFailures(real);
    NativeLog::write(prefix + u"diff table over "_s + QString::number(table().size()) + u" pairs, "_s
                     + QString::number(failures.size()) + u" problems"_s);
    return failures;
}
