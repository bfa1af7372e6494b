// The readers of the engine's answers about rewrites in parts, on awkward JSON: redo views and
// their parts, a history row's redo mark, the figures of a job, the wait of a stop, the plan.
#include "selfcheck/account/split/SplitSelftest.h"

#include "engine/answers/HistoryItem.h"
#include "engine/answers/JobResult.h"
#include "engine/answers/RedoPart.h"
#include "engine/answers/SplitPlan.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Builds small JSON answers by hand, passes them to the fromJson readers and compares the fields
// that come out. It needs no app, stub or waiting, so the cases do not depend on each other. The
// helpers fold several cases into one bool and parseTable reports each bool as one check, so a
// failure names the group and not the row. Job answers go through this wrapper, which hands the
// object to the reader as a QJsonValue.
JobResult job(const QJsonObject& answer)
{
    return JobResult::fromJson(QJsonValue(answer));
}

QJsonObject doneWithRedo(const QJsonObject& redo)
{
    return QJsonObject{{u"state"_s, u"done"_s}, {u"redo"_s, redo}};
}

// The wait of a stopped job whose "wait_min" is the value (no key for an undefined value).
std::optional<int> waitMin(const QJsonValue& value)
{
    QJsonObject answer{{u"state"_s, u"error"_s}, {u"stop"_s, u"wait"_s}};
    // A missing key and a null are different inputs to the reader, and waitsRead tries both.
    if (!value.isUndefined())
        answer.insert(u"wait_min"_s, value);
    return job(answer).waitMin;
}

// Also requires that the part has no edited mark and no range, which is what rows without those
// keys must give.
bool partIs(const RedoPart& part, int i, int left, const QString& head)
{
    return part.i == i && part.left == left && part.head == head && !part.edited && !part.reverts;
}

bool editedAndReverts()
{
    // Part 1 has a good range, 1 to 2. Part 2 has neither key, part 3 has a range of one number,
    // part 4 has its range in falling order, and part 5 has text where the mark should be true.
    const QJsonArray parts{
        QJsonObject{{u"i"_s, 1}, {u"left"_s, 1}, {u"edited"_s, true}, {u"reverts"_s, QJsonArray{1, 2}}},
        QJsonObject{{u"i"_s, 2}, {u"left"_s, 1}},
        QJsonObject{{u"i"_s, 3}, {u"left"_s, 1}, {u"edited"_s, true}, {u"reverts"_s, QJsonArray{3}}},
        QJsonObject{{u"i"_s, 4}, {u"left"_s, 1}, {u"reverts"_s, QJsonArray{4, 3}}},
        QJsonObject{{u"i"_s, 5}, {u"left"_s, 1}, {u"edited"_s, u"yes"_s}},
    };
    const JobResult r = job(doneWithRedo(
        QJsonObject{{u"root"_s, u"r"_s}, {u"left"_s, 1}, {u"edited"_s, true}, {u"parts"_s, parts}}));
    // The size is tested before the parts are indexed below. It also shows that a bad range or
    // mark costs a part that field and not its place in the list.
    if (!r.redoEdited || r.redoParts.size() != 5)
        return false;
    QList<bool> marks;
    for (const RedoPart& part : r.redoParts)
        marks.append(part.edited);
    const RedoRange firstRange{1, 2};
    // The text "yes" is not taken as true, so the fifth mark is false, and the first part alone
    // keeps a range.
    return marks == QList<bool>{true, false, true, false, false} && r.redoParts[0].reverts == firstRange
        && !r.redoParts[1].reverts && !r.redoParts[2].reverts && !r.redoParts[3].reverts;
}

// Covers the mark at the level of the whole redo view: true when given, false when the view lacks
// it, and false for a job that has no redo view at all.
bool historyRedoMark()
{
    const std::optional<HistoryItem> marked = HistoryItem::fromJson(QJsonObject{
        {u"id"_s, u"h"_s}, {u"redo"_s, QJsonObject{{u"root"_s, u"h"_s}, {u"left"_s, 1}, {u"edited"_s, true}}}});
    const std::optional<HistoryItem> older = HistoryItem::fromJson(
        QJsonObject{{u"id"_s, u"h"_s}, {u"redo"_s, QJsonObject{{u"root"_s, u"h"_s}, {u"left"_s, 1}}}});
    return marked && older && marked->redoEdited && !older->redoEdited
        && !job(QJsonObject{{u"state"_s, u"done"_s}}).redoEdited;
}

bool partsRowByRow()
{
    // Of six rows three are kept. The row without i, the row with i of 0 and the bare text are
    // dropped; a missing left and a left of -1 both become 0.
    const QJsonArray rows{
        QJsonObject{{u"i"_s, 1}, {u"left"_s, 2}, {u"head"_s, u"あ"_s}},
        QJsonObject{{u"i"_s, 2}},
        QJsonObject{{u"left"_s, 1}},
        QJsonObject{{u"i"_s, 0}, {u"left"_s, 1}},
        u"x"_s,
        QJsonObject{{u"i"_s, 3}, {u"left"_s, -1}, {u"head"_s, u"う"_s}},
    };
    const JobResult r = job(doneWithRedo(QJsonObject{{u"root"_s, u"r"_s}, {u"left"_s, 2}, {u"parts"_s, rows}}));
    // The parts are checked by their place in the list, so this also holds the order: after the
    // dropped rows, part 3 comes at index 2.
    return r.redoParts.size() == 3 && partIs(r.redoParts[0], 1, 2, u"あ"_s) && partIs(r.redoParts[1], 2, 0, QString())
        && partIs(r.redoParts[2], 3, 0, u"う"_s) && r.redoLeft == 2;
}

bool onePiece()
{
    // No parts key and an empty parts array must read the same, and the view's own left is still
    // taken without parts.
    const JobResult bare = job(doneWithRedo(QJsonObject{{u"root"_s, u"r"_s}, {u"left"_s, 1}}));
    const JobResult empty =
        job(doneWithRedo(QJsonObject{{u"root"_s, u"r"_s}, {u"left"_s, 1}, {u"parts"_s, QJsonArray()}}));
    return bare.redoParts.isEmpty() && bare.redoLeft == 1 && empty.redoParts.isEmpty();
}

bool waitsRead()
{
    struct Row
    {
        QJsonValue value;
        std::optional<int> read;
    };
    // The values sit at the edges of the rule: 1 is the smallest wait taken and 0 the first
    // refused. The text "3", the fraction 1.5 and true must not be turned into numbers.
    const QList<Row> rows{{12, 12},
                          {1, 1},
                          {QJsonValue::Undefined, std::nullopt},
                          {0, std::nullopt},
                          {-1, std::nullopt},
                          {u"3"_s, std::nullopt},
                          {1.5, std::nullopt},
                          {true, std::nullopt},
                          {QJsonValue::Null, std::nullopt}};
    for (const Row& row : rows) {
        if (waitMin(row.value) != row.read)
            return false;
    }
    return true;
}

bool plansRead()
{
    const std::optional<SplitPlan> single =
        SplitPlan::fromJson(QJsonObject{{u"parts"_s, 1}, {u"eta_sec"_s, 0}, {u"confirm"_s, false}});
    // A plan of one part is a valid answer and has to be read; that it means no split is seen from
    // parts being under 2.
    if (!single || single->parts >= 2)
        return false;
    const std::optional<SplitPlan> asks =
        SplitPlan::fromJson(QJsonObject{{u"parts"_s, 3}, {u"eta_sec"_s, 1800}, {u"confirm"_s, true}});
    // The time is kept in seconds, so 1800 is divided by 60 to give the 30 minutes compared here.
    if (!asks || asks->parts != 3 || asks->etaSec / 60 != 30 || !asks->confirm)
        return false;
    if (SplitPlan::fromJson(QJsonObject{{u"nothing"_s, 1}}))
        return false;
    // Zero parts is no plan, unlike one part above, so the reader gives nothing for it just as it
    // does when the key is missing.
    return !SplitPlan::fromJson(QJsonObject{{u"parts"_s, 0}});
}

} // namespace

void SplitSelftest::parseTable()
{
    check(editedAndReverts(),
          u"parse: edited and reverts are read (a range that is not two ordered whole numbers is none; a missing "
          u"mark is false)"_s);
    check(historyRedoMark(), u"parse: a history row's redo.edited is read, and an older server's has none"_s);
    {
        // i is the one key a part needs; with the others left out the part is still read.
        const std::optional<RedoPart> part = RedoPart::fromJson(QJsonObject{{u"i"_s, 1}});
        check(part && !part->edited, u"parse: a part's mark is false when it is not there"_s);
    }
    check(partsRowByRow(),
          u"parse: redo.parts is read row by row (a row without i from 1 is dropped, a missing left is none, never "
          u"negative)"_s);
    check(onePiece(), u"parse: a redo view of one piece has no parts"_s);
    {
        // An eta of 0 reads as no value, so a caller can test for one before it speaks of the time
        // left. The other figures are given beside it to show that the zero does not affect them.
        const JobResult running = job(QJsonObject{{u"state"_s, u"running"_s},
                                                  {u"eta_sec"_s, 0},
                                                  {u"done_parts"_s, 2},
                                                  {u"parts_total"_s, 5},
                                                  {u"resumable"_s, true},
                                                  {u"parts"_s, 5}});
        check(!running.etaSec && running.doneParts == 2 && running.partsTotal == 5 && running.resumable
                  && running.parts == 5,
              u"parse: an eta of 0 is not said; the parts' figures are read"_s);
    }
    check(waitsRead(), u"parse: wait_min is a whole number of 1 and more, and anything else is not given"_s);
    {
        // Keys that are absent must leave the optional figures empty and resumable false, so that
        // an older answer is not taken for a rewrite in parts.
        const JobResult older = job(QJsonObject{{u"state"_s, u"done"_s}, {u"output"_s, u"x"_s}});
        check(!older.etaSec && !older.doneParts && !older.resumable && !older.parts,
              u"parse: an answer of an older server has none of them"_s);
    }
    check(plansRead(),
          u"parse: the plan reads parts, minutes and confirm, and an answer that is not one is nothing"_s);
}
