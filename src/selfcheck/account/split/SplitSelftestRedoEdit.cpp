// Redo of a result that carries hand corrections: the question before a correction is taken
// away, its body, and the one resend with "revert" after the engine's 409.
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/account/split/SplitSelftest.h"

#include "model/AppModel.h"
#include "model/RedoRevert.h"
#include "selfcheck/account/split/SplitQuestions.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/ModelCatalogue.h"

#include <QJsonArray>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives the app model through rewrites answered by a stub server and compares the requests the
// stub logs with the questions an answering presenter was asked. A view is set as the stub's
// result, a rewrite opens it, then redo is pressed with the presenter primed to accept or decline.
// The question can come from the view's own edit marks before sending, or from a 409 after a first
// send. The cases share one app, stub and presenter, so the call log, the asked list and the
// answer are set again where a case depends on them.
const QString redoCall = u"POST /api/redo"_s;

// Answers by job id: an ordinary rewrite gets the view under test, while a job whose id starts
// with "redo-" gets a one-piece result with no redo left. A finished redo therefore replaces the
// view, and the next case has to open its own.
SplitStub::ResultAnswer doneWith(const QJsonObject& view)
{
    return [view](const QString& id, int) {
        if (id.startsWith(u"redo-"_s))
            return SplitSelftest::splitDone(QJsonObject{{u"root"_s, u"r"_s}, {u"left"_s, 0}});
        return SplitSelftest::splitDone(view);
    };
}

// A 409 for a redo that was sent without "revert"; the resend with it gets the default answer.
SplitStub::RedoAnswer refusal(std::optional<QJsonArray> reverts)
{
    // An empty optional hands the request back to the stub's default answer. Comparing with
    // QJsonValue(true) accepts just the boolean, so a string "true" would still be refused.
    return [reverts](const QJsonObject& body) -> std::optional<SplitStub::Reply> {
        if (body.value(u"revert"_s) == QJsonValue(true))
            return std::nullopt;
        QJsonObject refused{{u"error"_s, u"redo_reverts_edit"_s}};
        if (reverts)
            refused.insert(u"reverts"_s, *reverts);
        return SplitStub::Reply{409, refused, 0};
    };
}

bool noRevert(const QJsonObject& body)
{
    return !body.contains(u"revert"_s);
}

bool partIs(const QJsonObject& body, int part)
{
    // The type is tested first because toInt() gives 0 for a missing or non-numeric value, which
    // would pass for part 0.
    const QJsonValue value = body.value(u"part"_s);
    return value.isDouble() && value.toInt() == part;
}

} // namespace

// The waits have a time limit and their outcome is not looked at here; a request that did not come
// shows up in the check that follows.
QCoro::Task<void> SplitSelftest::redoEditTable(AppModel& app, SplitStub& stub)
{
    // The questions are compared with the copy the start reads, their parts filled in.
    const ModelCatalogue catalogue(app);
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
    AnsweringPresenter answers(app);
    answers.startOrCancel.answer = true;
    stub.setPlan(SplitQuestions::onePartPlan);
    // The revert question: its confirm button is the second, "quit" one.
    AnsweringPresenter::Kind* const asker = &answers.keepOrQuit;
    asker->answer = false;
    // The view is taken by value because this lambda is a coroutine: the copy lives in its frame
    // across the co_await. The lambda object must outlive the await too, since its captures are
    // reached through it.
    const auto open = [&app, &stub](QJsonObject view) -> QCoro::Task<void> {
        stub.setResult(doneWith(view));
        co_await rewriteToDone(app);
    };
    // At least one, not exactly one: a surplus request must not make the wait run out, and the
    // count of logged bodies is checked afterwards.
    const auto redoLogged = [&stub] { return stub.count(redoCall) >= 1; };
    const auto twoLogged = [&stub] { return stub.count(redoCall) >= 2; };
    const auto idle = [&app] { return !app.working(); };
    const QJsonObject edited = editedView(u"root-1"_s);
    const QJsonObject correctedPiece{{u"root"_s, u"r"_s}, {u"left"_s, 1}, {u"edited"_s, true}};
    const QJsonObject plainPiece{{u"root"_s, u"r"_s}, {u"left"_s, 1}};
    // The same result with parts that carry neither an edited mark nor a range, so the app has no
    // ground to ask beforehand and learns of the correction from the 409.
    QJsonObject untouched = edited;
    untouched.insert(u"parts"_s, QJsonArray{QJsonObject{{u"i"_s, 1}, {u"left"_s, 2}, {u"head"_s, u"h1"_s}},
                                            QJsonObject{{u"i"_s, 2}, {u"left"_s, 2}, {u"head"_s, u"h2"_s}}});

    {
        const QStringList keys{u"redo_revert_part_pattern"_s, u"redo_revert_run_pattern"_s, u"redo_revert_whole_body"_s};
        const Strings test(QHash<QString, QString>{{keys[0], u"part {i}"_s},
                                                   {keys[1], u"from {i} run {from}-{to}"_s},
                                                   {keys[2], u"whole"_s}},
                           u"selftest"_s, u"ja"_s, keys, std::nullopt);
        // A range that holds nothing but the part itself, 4 to 4, takes the part pattern; 2 to 3
        // takes the run pattern. Part 2 without a range falls to the part pattern, and no part at
        // all to the whole body.
        const QStringList bodies{RedoRevert::body(4, RedoRange{4, 4}, test), RedoRevert::body(3, RedoRange{2, 3}, test),
                                 RedoRevert::body(2, std::nullopt, test), RedoRevert::body(std::nullopt, std::nullopt, test)};
        check(bodies == QStringList{u"part 4"_s, u"from 3 run 2-3"_s, u"part 2"_s, u"whole"_s},
              u"revert: the body is the one part's, the run's with its range, or the whole result's"_s);
    }

    co_await open(edited);
    {
        const AppModel::Done* done = app.result().done();
        QList<bool> marks;
        if (done) {
            for (const RedoPart& part : done->redoParts)
                marks.append(part.edited);
        }
        const auto range = [done](int at, int from, int to) {
            return done && done->redoParts.size() > at && done->redoParts[at].reverts
                && done->redoParts[at].reverts->from == from && done->redoParts[at].reverts->to == to;
        };
        check(done && marks == QList<bool>{false, true, true, true} && range(1, 2, 3) && range(3, 4, 4),
              u"revert: the parts' edited marks and ranges are read"_s);
    }
    stub.clearCalls();
    // redo() opens the list and redoPart() chooses from it, so the two cannot be swapped: with the
    // list closed a choice sends nothing.
    app.redo();
    app.redoPart(1);
    co_await until(5000, redoLogged);
    {
        const QList<QJsonObject> bodies = stub.redoBodies();
        check(asker->asked.isEmpty() && bodies.size() == 1 && partIs(bodies[0], 1) && noRevert(bodies[0]),
              u"revert: an untouched part is sent at once, with no question and no revert"_s);
    }
    co_await until(5000, idle);

    co_await open(edited);
    stub.clearCalls();
    asker->asked.clear();
    asker->answer = false;
    app.redo();
    app.redoPart(3);
    // There is no event to wait for when nothing should happen; the pause gives a wrong request
    // time to reach the log.
    co_await sleep(150);
    {
        // Part 3 was corrected together with part 2.
        const AnsweringPresenter::Question expected{
            catalogue.text(u"redo_revert_title"_s),
            catalogue.filled(u"redo_revert_run_pattern"_s, {{u"i"_s, u"3"_s}, {u"from"_s, u"2"_s}, {u"to"_s, u"3"_s}}),
            catalogue.text(u"redo_revert_confirm"_s), catalogue.text(u"cancel_button"_s)};
        const QString body = asker->asked.isEmpty() ? QString() : asker->asked[0][1];
        check(asker->asked.size() == 1 && asker->asked[0] == expected && stub.count(redoCall) == 0
                  && app.redoPartsShown() && !app.working(),
              u"revert: a touched part asks before anything is sent, naming the parts it corrects, and declined it "
              u"sends nothing and the list stays (asked="_s
                  + QString::number(asker->asked.size()) + u" "_s + CheckText::debug(body) + u")"_s);
    }
    // The list is still open from the declined choice, so redoPart() can follow without another
    // redo(). The second call stands for a double press: it must raise neither a second question
    // nor a second request.
    asker->answer = true;
    asker->asked.clear();
    app.redoPart(3);
    app.redoPart(3);
    co_await until(5000, redoLogged);
    co_await sleep(100);
    {
        const QList<QJsonObject> bodies = stub.redoBodies();
        check(asker->asked.size() == 1 && bodies.size() == 1 && partIs(bodies[0], 3)
                  && bodies[0].value(u"revert"_s) == QJsonValue(true) && !app.redoPartsOpen(),
              u"revert: accepted, one request goes with the part and revert (asked="_s
                  + QString::number(asker->asked.size()) + u" requests="_s + QString::number(bodies.size()) + u")"_s);
    }
    co_await until(5000, idle);

    co_await open(correctedPiece);
    check(app.result().done() && app.result().done()->redoEdited && app.result().done()->redoParts.isEmpty(),
          u"revert: a result of one piece is read as corrected"_s);
    stub.clearCalls();
    asker->asked.clear();
    asker->answer = false;
    app.redo();
    co_await sleep(150);
    check(asker->asked.size() == 1 && stub.count(redoCall) == 0 && !app.working() && !app.redoPartsOpen(),
          u"revert: a corrected result of one piece asks, and declined sends nothing"_s);
    asker->answer = true;
    app.redo();
    co_await until(5000, redoLogged);
    {
        const QList<QJsonObject> bodies = stub.redoBodies();
        check(bodies.size() == 1 && bodies[0].value(u"revert"_s) == QJsonValue(true) && !bodies[0].contains(u"part"_s),
              u"revert: accepted, the corrected result is sent with revert and no part"_s);
    }
    co_await until(5000, idle);

    co_await open(plainPiece);
    stub.clearCalls();
    asker->asked.clear();
    // The presenter still accepts here, so a question wrongly raised would not block the send; the
    // empty asked list and the missing revert show there was none.
    app.redo();
    co_await until(5000, redoLogged);
    {
        const QList<QJsonObject> bodies = stub.redoBodies();
        check(asker->asked.isEmpty() && !bodies.isEmpty() && noRevert(bodies[0]),
              u"revert: a result that is not corrected is sent at once, with no revert"_s);
    }
    co_await until(5000, idle);

    stub.setRedo(refusal(QJsonArray{1, 2}));
    co_await open(untouched);
    stub.clearCalls();
    asker->asked.clear();
    asker->answer = false;
    app.redo();
    app.redoPart(1);
    co_await until(5000, redoLogged);
    // The request is logged before its 409 has been dealt with; the pause lets the answer arrive
    // and the question be put.
    co_await sleep(150);
    {
        const QList<QJsonObject> bodies = stub.redoBodies();
        const AppModel::Done* done = app.result().done();
        const QString asked = asker->asked.isEmpty() ? QString() : asker->asked[0][1];
        // The parts on screen carry no range, so the 1 to 2 in the question has to come from the
        // 409. A single body shows that declining sends nothing more.
        check(asker->asked.size() == 1 && bodies.size() == 1 && noRevert(bodies[0]) && done && !done->isError
                  && asked == catalogue.filled(u"redo_revert_run_pattern"_s,
                                               {{u"i"_s, u"1"_s}, {u"from"_s, u"1"_s}, {u"to"_s, u"2"_s}})
                  && !app.working() && app.canRedo() && app.redoPartsShown(),
              u"revert: a 409 asks instead of showing an error; declined, the result is as it was and the list is back (asked="_s
                  + QString::number(asker->asked.size()) + u" error="_s + SplitQuestions::yesNo(done && done->isError) + u")"_s);
    }
    asker->answer = true;
    asker->asked.clear();
    stub.clearCalls();
    // The list came back after the decline, so the part can be chosen directly. This choice makes
    // two requests: a plain one that is refused and, after the accept, the same part with revert.
    app.redoPart(1);
    co_await until(5000, twoLogged);
    co_await sleep(100);
    {
        const QList<QJsonObject> bodies = stub.redoBodies();
        check(asker->asked.size() == 1 && bodies.size() == 2 && noRevert(bodies[0])
                  && bodies[1].value(u"revert"_s) == QJsonValue(true) && partIs(bodies[1], 1),
              u"revert: a 409 accepted is sent again, once, with revert (requests="_s + QString::number(bodies.size())
                  + u")"_s);
    }
    co_await until(5000, idle);

    stub.setRedo(refusal(std::nullopt));
    co_await open(plainPiece);
    stub.clearCalls();
    asker->asked.clear();
    asker->answer = false;
    app.redo();
    co_await until(5000, redoLogged);
    co_await sleep(150);
    {
        const AppModel::Done* done = app.result().done();
        check(asker->asked.size() == 1 && asker->asked[0][1] == catalogue.text(u"redo_revert_whole_body"_s)
                  && !app.working() && done && !done->isError && app.canRedo(),
              u"revert: a 409 with no range asks the whole result's question, and declined leaves the result as it was"_s);
    }

    stub.setRedo(nullptr);
    co_await open(edited);
    app.redo();
    app.setSignedInSeenForSelftest(true);
    app.seenSignedOut();
    check(!app.redoPartsShown(), u"revert: the sign-out closes the list"_s);

    // Leaves an empty pane and input for whatever runs next on the same app.
    app.showEmptyForSelftest();
    app.setInput(QString());
}
