// The split note under the input box: the 500 floor, the settling time, one read per settled
// input in the writing language's terms, and late answers dropped.
#include "selfcheck/account/split/SplitSelftest.h"

#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "selfcheck/account/split/SplitStub.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Sets drafts of chosen lengths in the box and waits for set times, then looks at the plan the app
// holds, the note text and the plan requests that reached the stub. The length of a draft selects
// the answer in notePlan, so a check can tell which input a plan belongs to. The waits are
// measured against a settling time of 0.4 s and against the one slow answer, so changing either
// means changing them too. Some counts carry over from one step to the next.
const QString planCall = u"GET /api/rewrite/plan"_s;

SplitStub::Reply notePlan(int units, const QString&)
{
    switch (units) {
    case 600: return {200, SplitSelftest::planJSON(3, 600, false), 0};
    case 610: return {200, SplitSelftest::planJSON(3, 300, false), 0};
    // The one slow answer, 700 ms, is long enough for the input to be changed while it is on its
    // way.
    case 800: return {200, SplitSelftest::planJSON(4, 900, true), 700};
    case 900: return {500, QJsonObject{{u"error"_s, u"status_error_generic"_s}}, 0};
    default: return {200, SplitSelftest::planJSON(1, 0, false), 0};
    }
}

QString firstQuery(const SplitStub& stub)
{
    const QStringList queries = stub.queries(planCall);
    return queries.isEmpty() ? u"-"_s : queries.first();
}

bool etaWithin(const AppModel& app, int from, int to)
{
    // A range is used because a minute covers 60 values: 600 to 659 seconds all come to 10 when
    // divided by 60.
    const auto& plan = app.splitNotePlan();
    return plan && plan->etaSec >= from && plan->etaSec <= to;
}

} // namespace

QCoro::Task<void> SplitSelftest::noteTable(AppModel& app, SplitStub& stub)
{
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
    stub.setPlan(notePlan);

    app.setInput(draft(499));
    // Well past the settling time, so a read for 499 units would have been made and counted by
    // now.
    co_await sleep(900);
    check(stub.count(planCall) == 0 && !app.splitNoteText(),
          u"note: an input under 500 is not asked about ("_s + QString::number(stub.count(planCall)) + u" requests)"_s);

    app.setInput(draft(600));
    co_await sleep(150);
    check(stub.count(planCall) == 0, u"note: not asked while the typing may still go on (0.4 s)"_s);

    const auto hasPlan = [&app] { return app.splitNotePlan().has_value(); };
    co_await until(5000, hasPlan);
    {
        const auto& plan = app.splitNotePlan();
        const int parts = plan ? plan->parts : -1;
        const int minutes = plan ? plan->etaSec / 60 : -1;
        check(parts == 3 && etaWithin(app, 600, 659) && app.splitNoteText() && stub.count(planCall) == 1,
              u"note: the plan of a long input is asked once and the line says its minutes (parts="_s
                  + QString::number(parts) + u" min="_s + QString::number(minutes) + u")"_s);
        check(firstQuery(stub) == u"units=600&lang=ja&form=draft"_s,
              u"note: it is asked in the writing language's unit, language and form ("_s + firstQuery(stub) + u")"_s);
    }
    stub.clearCalls();

    const std::array<int, 5> burst{601, 602, 603, 604, 610};
    for (const int units : burst) {
        app.setInput(draft(units));
        // Five drafts 60 ms apart never leave the 0.4 s pause that starts a read, so only the last
        // one, 610, settles.
        co_await sleep(60);
    }
    // Waits for the figures of 610, which are 300 seconds. A wait for just any plan could be met
    // by the one left from the 600 unit draft.
    const auto burstAnswered = [&app] { return etaWithin(app, 300, 359); };
    co_await until(5000, burstAnswered);
    check(stub.count(planCall) == 1 && etaWithin(app, 300, 359),
          u"note: typing in a burst is asked once, for the last ("_s + QString::number(stub.count(planCall))
              + u" requests)"_s);

    app.ingestStatusForSelftest(std::nullopt);
    app.setInput(draft(700));
    // The burst left one call in the count, so the second is the read for 700 units. The short
    // sleep after it lets the answer be taken in before the note is checked.
    const auto secondRead = [&stub] { return stub.count(planCall) >= 2; };
    co_await until(5000, secondRead);
    co_await sleep(100);
    check(!app.splitNotePlan() && !app.splitNoteText(), u"note: a length the server does not split says nothing"_s);

    app.setInput(draft(800));
    // The read for 800 goes out at about 400 ms and is answered at about 1100 ms. Changing the
    // input at 550 ms falls between the two, and the 1400 ms wait after it runs past the late
    // answer.
    co_await sleep(550);
    app.setInput(draft(700));
    co_await sleep(1400);
    // The answer for 700 has one part and leaves no plan, so a plan found here could only be the
    // four parts of the 800 unit draft.
    check(!app.splitNotePlan(), u"note: the late answer of an input that is no longer there is dropped"_s);

    app.setInput(draft(900));
    co_await sleep(900);
    check(!app.splitNotePlan() && !app.splitNoteText(), u"note: a plan that cannot be had says nothing"_s);

    stub.clearCalls();
    // The same 600 units as before are used, so the form is the one thing that differs from the
    // first query.
    app.setSelftestInputForm(u"keypoints"_s);
    app.setInput(draft(600));
    const auto anyRead = [&stub] { return stub.count(planCall) >= 1; };
    co_await until(5000, anyRead);
    check(firstQuery(stub) == u"units=600&lang=ja&form=keypoints"_s,
          u"note: the key-point form is asked for as keypoints ("_s + firstQuery(stub) + u")"_s);

    app.setSelftestInputForm(std::nullopt);
    app.setInput(QString());
    // Checked without a wait: emptying the box has to clear the plan at once and not after the
    // settling time.
    check(!app.splitNotePlan(), u"note: an emptied box has no line"_s);
}
