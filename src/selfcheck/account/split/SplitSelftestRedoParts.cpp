// Redo of a result written in parts: the list of parts, one request per choice, the list closed
// by a new job or a sign-out, and restored history rows.
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/account/split/SplitSelftest.h"

#include "engine/answers/HistoryItem.h"
#include "model/AppModel.h"
#include "selfcheck/account/split/SplitQuestions.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;
using SplitQuestions::lefts;

namespace {

// Walks the list of parts through its life on one app and stub: opened by the redo button, closed
// by a cancel, a choice, a new job, a sign-out or a cleared history. The stub's results carry the
// redos left for each part, and those counts decide whether the button is live and which choices
// send. Opening is checked apart from sending, by the call log staying empty, and a choice by the
// one body it posts. The last cases do the same from a restored history row, where the row's id
// takes the place of the job's.
const QString redoCall = u"POST /api/redo"_s;

// The done answer: redo jobs get `redone`, any other job `first`.
SplitStub::ResultAnswer doneWith(const QJsonObject& first, const QJsonObject& redone)
{
    // Redo jobs are known by the "redo-" prefix of their id. The lambda keeps copies of both
    // views, as the stub calls it after this function has returned.
    return [first, redone](const QString& id, int) {
        return SplitSelftest::splitDone(id.startsWith(u"redo-"_s) ? redone : first);
    };
}

SplitStub::ResultAnswer doneWith(const QJsonObject& view)
{
    return doneWith(view, view);
}

QList<int> indexes(const std::optional<AppModel::RedoView>& view)
{
    // No redo view and a view without parts both come out as an empty list.
    QList<int> found;
    if (view) {
        for (const RedoPart& part : view->parts)
            found.append(part.i);
    }
    return found;
}

bool plainPart(const RedoPart& part, int i, int left)
{
    // The head must be "head" plus the part's number, so part 2 has to carry "head2", and neither
    // an edited mark nor a range may be there.
    return part.i == i && part.left == left && part.head == u"head"_s + QString::number(i) && !part.edited
        && !part.reverts;
}

} // namespace

// State is carried from step to step: several cases begin with the list or the result as the one
// before left it, so they cannot be moved about freely.
QCoro::Task<void> SplitSelftest::redoPartsTable(AppModel& app, SplitStub& stub)
{
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
    AnsweringPresenter answers(app);
    answers.startOrCancel.answer = true;
    stub.setPlan(SplitQuestions::onePartPlan);
    // The first result leaves 2, 0 and 1 redos; in the result after the redo of part 3, its 1 has
    // become 0.
    stub.setResult(doneWith(redoView({2, 0, 1}, u"root-1"_s), redoView({2, 0, 0}, u"root-1"_s)));
    app.setInput(draft(300));
    app.rewriteFromWindow();
    const auto isDone = [&app] { return app.result().done() != nullptr; };
    co_await until(5000, isDone);
    const std::optional<QString> firstJob = app.jobID();
    const auto redoLogged = [&stub] { return stub.count(redoCall) >= 1; };
    // This one also needs a finished result, while idle accepts any end of the work.
    const auto settled = [&app] { return !app.working() && app.result().done(); };
    const auto idle = [&app] { return !app.working(); };

    {
        const AppModel::Done* done = app.result().done();
        const QList<RedoPart> parts = done ? done->redoParts : QList<RedoPart>();
        // The expected redoLeft of 2 is not the sum of the parts, which would be 3.
        const bool read = done && parts.size() == 3 && plainPart(parts[0], 1, 2) && plainPart(parts[1], 2, 0)
            && plainPart(parts[2], 3, 1) && done->redoLeft == 2;
        const int count = done ? static_cast<int>(parts.size()) : -1;
        const int left = done && done->redoLeft ? *done->redoLeft : -1;
        check(read, u"redo parts: the result's parts are read ("_s + QString::number(count) + u" parts, left="_s
                        + QString::number(left) + u")"_s);
    }
    check(app.redoView() && app.canRedo() && !app.redoLeftText(),
          u"redo parts: the button is there and live, and the 'n left' line is not (it is in the list)"_s);
    stub.clearCalls();
    app.redo();
    check(app.redoPartsOpen() && app.redoPartsShown() && stub.count(redoCall) == 0 && !app.working(),
          u"redo parts: the button opens the list and sends nothing"_s);
    check(indexes(app.redoView()) == QList<int>{1, 2, 3}, u"redo parts: the list is the result's parts in the server's order"_s);
    // Part numbers start at 1. Part 2 has none left, and 9 and 0 are outside the list, so three
    // choices in a row must change nothing.
    app.redoPart(2);
    app.redoPart(9);
    app.redoPart(0);
    co_await sleep(150);
    check(stub.count(redoCall) == 0 && app.redoPartsOpen() && !app.working(),
          u"redo parts: a part with none left, or one that is not there, sends nothing and leaves the list up"_s);
    app.setRedoPartsOpen(false);
    check(!app.redoPartsOpen() && !app.redoPartsShown() && stub.count(redoCall) == 0 && !app.working()
              && app.result().done(),
          u"redo parts: cancel closes the list and sends nothing"_s);
    app.redo();
    check(app.redoPartsShown(), u"redo parts: the button opens it again"_s);
    stub.clearCalls();
    // A double press and then another part: the first call closes the list, and the two after it
    // must find it closed and fall away.
    app.redoPart(3);
    app.redoPart(3);
    app.redoPart(1);
    // The check runs before any wait: the pane is held at once, while the new job has no id until
    // the server has answered.
    check(!app.redoPartsOpen() && app.working() && !app.jobID(),
          u"redo parts: choosing one closes the list and holds the pane"_s);
    co_await until(5000, redoLogged);
    co_await sleep(100);
    {
        const QList<QJsonObject> bodies = stub.redoBodies();
        const QJsonValue part = bodies.isEmpty() ? QJsonValue() : bodies[0].value(u"part"_s);
        const QString shown = bodies.isEmpty() ? u"-"_s : part.isDouble() ? QString::number(part.toInt()) : u"none"_s;
        const QJsonValue id = bodies.isEmpty() ? QJsonValue() : bodies[0].value(u"id"_s);
        // When the first rewrite gave no job id, the body is expected to have no id either, not an
        // empty one.
        const bool sameID = firstJob ? id.isString() && id.toString() == *firstJob : id.isUndefined();
        check(bodies.size() == 1 && part.isDouble() && part.toInt() == 3 && sameID,
              u"redo parts: one request, for the part chosen and the result on screen (requests="_s
                  + QString::number(bodies.size()) + u" part="_s + shown + u")"_s);
    }
    co_await until(5000, settled);
    {
        const AppModel::Done* done = app.result().done();
        check(app.jobID() && app.jobID()->startsWith(u"redo-"_s) && done && lefts(done->redoParts) == QList<int>{2, 0, 0}
                  && !app.redoPartsOpen(),
              u"redo parts: the new job's whole result takes the pane, with the parts' new counts"_s);
    }

    stub.setResult(doneWith(redoView({0, 0, 0}, u"root-1"_s)));
    co_await rewriteToDone(app);
    stub.clearCalls();
    app.redo();
    // At 0, 0 and 0 the redo view is still there, so the button stays in sight but does nothing.
    check(app.redoView() && !app.canRedo() && !app.redoPartsOpen() && app.redoLeftText() && stub.count(redoCall) == 0,
          u"redo parts: when every part is used up the button is off, with the refusal's line, and no list opens"_s);

    stub.setResult(doneWith(QJsonObject{{u"root"_s, u"r"_s}, {u"left"_s, 1}},
                            QJsonObject{{u"root"_s, u"r"_s}, {u"left"_s, 0}}));
    co_await rewriteToDone(app);
    check(app.result().done() && app.result().done()->redoParts.isEmpty() && app.redoLeftText(),
          u"redo parts: a result without parts has its 'n left' line as before"_s);
    stub.clearCalls();
    app.redo();
    co_await until(5000, redoLogged);
    {
        const QList<QJsonObject> bodies = stub.redoBodies();
        check(!app.redoPartsOpen() && bodies.size() == 1 && !bodies[0].contains(u"part"_s),
              u"redo parts: a result of one piece is sent at once, with no part"_s);
    }
    co_await until(5000, idle);

    stub.setResult(doneWith(redoView({2, 1, 1}, u"root-1"_s)));
    co_await rewriteToDone(app);
    app.redo();
    check(app.redoPartsShown(), u"redo parts: (the list is up again)"_s);
    app.setInput(draft(300));
    app.rewriteFromWindow();
    // Checked straight after the start, so the list has to close when the job begins and not when
    // its result lands.
    check(!app.redoPartsOpen() && !app.redoPartsShown(), u"redo parts: a job that starts closes the list"_s);
    co_await until(5000, settled);
    check(!app.redoPartsOpen() && !app.redoPartsShown() && app.canRedo(),
          u"redo parts: the next split result does not open it by itself"_s);
    stub.clearCalls();
    // Part 1 has 2 redos left, so the closed list is what has to stop this choice.
    app.redoPart(1);
    co_await sleep(100);
    check(stub.count(redoCall) == 0, u"redo parts: with the list closed a part cannot be sent"_s);
    app.redo();
    check(app.redoPartsShown(), u"redo parts: (the list is up again)"_s);
    app.setSignedInSeenForSelftest(true);
    app.seenSignedOut();
    check(!app.redoPartsOpen() && !app.redoPartsShown() && !app.canRedo(), u"redo parts: the sign-out closes the list"_s);
    stub.clearCalls();
    app.redoPart(1);
    co_await sleep(100);
    check(stub.count(redoCall) == 0, u"redo parts: nothing can be sent for the next account"_s);

    stub.setResult(doneWith(redoView({1, 1, 0}, u"h-1"_s)));
    const QJsonObject rowJSON{{u"id"_s, u"h-1"_s},     {u"at"_s, 1.0},    {u"input"_s, u"入力"_s},
                              {u"output"_s, u"出力"_s}, {u"lang"_s, u"ja"_s}, {u"redo"_s, redoView({1, 1, 0}, u"h-1"_s)}};
    // The parts sit under the row's "redo" key. Two parts with 1 left each give a redoLeft of 1,
    // again not the sum.
    const std::optional<HistoryItem> row = HistoryItem::fromJson(rowJSON);
    check(row && lefts(row->redoParts) == QList<int>{1, 1, 0} && row->redoLeft == 1,
          u"redo parts: a history row carries the redo view's parts"_s);
    // Without the row the rest of its scenario has nothing to put back.
    if (row) {
        app.showEmptyForSelftest();
        app.restore(*row);
        // A restored row comes without a job id, so the id posted further down must be the row's
        // own "h-1".
        check(app.result().done() && app.result().done()->redoParts.size() == 3 && app.canRedo() && !app.jobID(),
              u"redo parts: a restored row can be redone, and not written again"_s);
        stub.clearCalls();
        app.redo();
        check(app.redoPartsShown() && stub.count(redoCall) == 0, u"redo parts: its button opens the list too"_s);
        app.redoPart(2);
        co_await until(5000, redoLogged);
        {
            const QList<QJsonObject> bodies = stub.redoBodies();
            check(bodies.size() == 1 && bodies[0].value(u"id"_s) == QJsonValue(u"h-1"_s)
                      && bodies[0].value(u"part"_s).isDouble() && bodies[0].value(u"part"_s).toInt() == 2
                      && !app.redoPartsOpen(),
                  u"redo parts: from a restored row the row's id and the part chosen are sent"_s);
        }
        co_await until(5000, idle);
        // The redo above has replaced the restored result, so the row is put back before the
        // history is cleared.
        app.showEmptyForSelftest();
        app.restore(*row);
        app.redo();
        app.forgetHistoryRedoForSelftest();
        // The text stays on screen: clearing the history empties the result's parts but does not
        // remove the result.
        check(!app.redoPartsOpen() && app.result().done() && app.result().done()->redoParts.isEmpty() && !app.redoView(),
              u"redo parts: a cleared history takes the list and the button away"_s);
    }

    app.showEmptyForSelftest();
    app.setInput(QString());
}
