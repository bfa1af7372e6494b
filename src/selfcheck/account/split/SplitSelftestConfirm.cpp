// The question before a long rewrite in parts: one fresh plan per start, one question, the
// button held until the answer, and nothing sent when it is declined.
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/account/split/SplitSelftest.h"

#include "model/AppModel.h"
#include "selfcheck/account/split/SplitQuestions.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/ModelCatalogue.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Presses start and もう一度 on drafts whose length picks the plan the stub gives, then compares the
// questions asked with the plan, rewrite and again calls that arrived. The recorded questions and
// the call counts are shared by the steps and cleared where a step needs a fresh count, so the
// steps cannot be reordered freely. The job finished after the accepted start is the one the もう一度
// steps work on.
const QString planCall = u"GET /api/rewrite/plan"_s;
const QString rewriteCall = u"POST /api/rewrite"_s;
const QString againCall = u"POST /api/again"_s;

// The draft's length chooses the case: 650 gives 600 seconds without a question, 660 gives a
// failed read with status 500, and any other length gives four parts, 3600 seconds and a question.
SplitStub::Reply confirmPlan(int units, const QString&)
{
    if (units == 650)
        return {200, SplitSelftest::planJSON(3, 600, false), 0};
    if (units == 660)
        return {500, QJsonObject{{u"error"_s, u"status_error_generic"_s}}, 0};
    return {200, SplitSelftest::planJSON(4, 3600, true), 0};
}

QString n(qsizetype value)
{
    return QString::number(value);
}

} // namespace

QCoro::Task<void> SplitSelftest::confirmTable(AppModel& app, SplitStub& stub)
{
    // The question is compared with the copy the start reads, its minutes filled in.
    const ModelCatalogue catalogue(app);
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
    AnsweringPresenter answers(app);
    AnsweringPresenter::Kind* const asker = &answers.startOrCancel;
    asker->answer = false;
    stub.setPlan(confirmPlan);

    const auto notPending = [&app] { return !app.startPending(); };
    // The start stops being pending before a request it leads to need have arrived. The extra 100
    // ms give a wrongly sent one time to be counted, or a check for zero calls could pass too
    // early.
    const auto settle = [&]() -> QCoro::Task<void> {
        co_await until(5000, notPending);
        co_await sleep(100);
    };
    const auto started = [&stub] { return stub.count(rewriteCall) >= 1; };
    const auto idle = [&app] { return !app.working(); };

    app.setInput(draft(600));
    // The note under the box reads a plan of its own once the input settles. Waiting 700 ms and
    // then clearing the calls leaves just the plan read by the start in the count.
    co_await sleep(700);
    stub.clearCalls();
    app.rewriteFromWindow();
    // Checked with no wait after the press, so the button must be held from within
    // rewriteFromWindow, not from the moment the plan arrives.
    check(app.startPending() && !app.canRewrite(), u"confirm: between the press and the answer the button is held"_s);
    co_await settle();
    check(asker->asked.size() == 1 && stub.count(planCall) == 1 && stub.count(rewriteCall) == 0 && !app.working(),
          u"confirm: asked once with one fresh plan, and not sent when declined (asked="_s + n(asker->asked.size())
              + u" plans="_s + n(stub.count(planCall)) + u" sent="_s + n(stub.count(rewriteCall)) + u")"_s);
    {
        // The plan's hour of work, in minutes.
        const AnsweringPresenter::Question expected{
            catalogue.text(u"split_confirm_title"_s),
            catalogue.filled(u"split_confirm_body_pattern"_s, {{u"min"_s, u"60"_s}}),
            catalogue.text(u"split_confirm_start"_s), catalogue.text(u"split_confirm_cancel"_s)};
        // The recorded question keeps the order title, body, start, cancel, so index 1 is the
        // body. An empty list is tested first because a missing question must fail the check, not
        // index past the end.
        const QString body = asker->asked.isEmpty() ? QString() : asker->asked[0][1];
        check(!asker->asked.isEmpty() && asker->asked[0] == expected,
              u"confirm: the question is the copy's, its body saying about 60 min ("_s + CheckText::debug(body) + u")"_s);
    }

    asker->answer = true;
    asker->asked.clear();
    stub.clearCalls();
    app.rewriteFromWindow();
    // Nothing is awaited between the two presses, so the second one meets a start that is still
    // pending.
    app.rewriteFromWindow();
    co_await settle();
    co_await until(5000, started);
    check(asker->asked.size() == 1 && stub.count(rewriteCall) == 1 && app.working(),
          u"confirm: accepted starts one rewrite, and a second press at once adds nothing (asked="_s
              + n(asker->asked.size()) + u" sent="_s + n(stub.count(rewriteCall)) + u")"_s);
    const auto done = [](const QString&, int) { return SplitSelftest::splitDone(std::nullopt); };
    // Set after the run has been seen at work; set earlier, the job could be done before
    // app.working() was checked. It stays in place for the later runs, which is how they reach
    // idle.
    stub.setResult(done);
    co_await until(5000, idle);

    asker->asked.clear();
    asker->answer = false;
    stub.clearCalls();
    app.again();
    co_await settle();
    // Declining must also leave the finished job where it was, so the job id is still expected.
    check(app.jobID().has_value() && asker->asked.size() == 1 && stub.count(planCall) == 1
              && stub.count(againCall) == 0,
          u"confirm: もう一度 of a long one asks the same question and, declined, sends nothing"_s);

    asker->answer = true;
    asker->asked.clear();
    app.again();
    co_await settle();
    const auto againSent = [&stub] { return stub.count(againCall) >= 1; };
    // The end of the question does not mean the call has gone out, so the call itself is awaited
    // before it is counted.
    co_await until(5000, againSent);
    check(asker->asked.size() == 1 && stub.count(againCall) == 1, u"confirm: accepted, もう一度 goes"_s);
    co_await until(5000, idle);

    // A long draft pressed after its note plan was read, so only the start's own read counts.
    const auto pressLong = [&](int units) -> QCoro::Task<void> {
        app.showEmptyForSelftest();
        app.setInput(draft(units));
        co_await sleep(700);
        stub.clearCalls();
        app.rewriteFromWindow();
        co_await settle();
        co_await until(5000, started);
    };
    // Cleared once for the three cases that follow. None of them may ask, so the list has to stay
    // empty to the end of the table.
    asker->asked.clear();
    co_await pressLong(650);
    check(asker->asked.isEmpty() && stub.count(rewriteCall) == 1, u"confirm: under ten minutes there is no question"_s);
    co_await until(5000, idle);

    // With the plan answered by a 500 the start has no figures to ask about, and the rewrite is
    // still expected to be sent once.
    co_await pressLong(660);
    check(asker->asked.isEmpty() && stub.count(rewriteCall) == 1,
          u"confirm: a plan that fails goes on without a question"_s);
    co_await until(5000, idle);

    app.showEmptyForSelftest();
    app.setInput(draft(300));
    // A short wait is enough here: under 500 units there is no note plan to let pass before the
    // calls are cleared.
    co_await sleep(100);
    stub.clearCalls();
    app.rewriteFromWindow();
    co_await until(5000, started);
    check(asker->asked.isEmpty() && stub.count(planCall) == 0 && stub.count(rewriteCall) == 1 && !app.startPending(),
          u"confirm: an input under 500 is sent at once, with no plan"_s);
    co_await until(5000, idle);

    app.showEmptyForSelftest();
    app.setInput(QString());
}
