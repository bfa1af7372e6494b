// The keep-awake activity is held exactly while a rewrite runs, and a run the engine reports in
// three parts counts as a rewrite in parts for the quit question.
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/account/split/SplitSelftest.h"

#include "model/AppModel.h"
#include "selfcheck/account/split/SplitQuestions.h"

#include <QJsonArray>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Takes one app and one stub through three rewrites in turn: one that finishes when the flag is
// raised, one that fails, and one cut off by a sign-out. The stub's result answer decides how a
// run ends, so it is set before the start that needs it. The table waits for the work to begin and
// to end before it looks at the activity, and the next run starts from an idle app.
constexpr int waitMs = 5000;

QJsonObject firstOfThree()
{
    return QJsonObject{{u"state"_s, u"running"_s},
                       {u"partial"_s, u""_s},
                       {u"progress"_s, QJsonObject{{u"chunk"_s, 1}, {u"chunks"_s, 3}}}};
}

// Running in three parts until the flag is raised, then done.
SplitStub::ResultAnswer doneOnceReleased(std::shared_ptr<Flag> released)
{
    // The lambda holds the shared pointer, so the stub sees the flag the table raises later. Until
    // then a read answers running, with chunk 1 of 3.
    return [released](const QString&, int) {
        if (!released->get())
            return firstOfThree();
        return QJsonObject{{u"state"_s, u"done"_s},  {u"output"_s, u"出力"_s}, {u"partial"_s, u"出力"_s},
                           {u"warns"_s, QJsonArray()}, {u"regen"_s, 0},        {u"took_sec"_s, 1.0},
                           {u"pairs"_s, QJsonArray()}};
    };
}

} // namespace

QCoro::Task<void> SplitSelftest::awakeTable(AppModel& app, SplitStub& stub)
{
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
    AnsweringPresenter answers(app);
    answers.startOrCancel.answer = true;
    check(!app.keepingAwake(), u"awake: not held while nothing runs"_s);

    // 300 units stay under the 500 floor, so the start goes out at once with no plan read.
    const auto start = [&app] {
        app.setInput(draft(300));
        app.rewriteFromWindow();
    };
    const auto working = [&app] { return app.working(); };
    const auto idle = [&app] { return !app.working(); };

    const auto released = std::make_shared<Flag>();
    stub.setResult(doneOnceReleased(released));
    start();
    co_await until(waitMs, working);
    check(app.keepingAwake(), u"awake: held while a rewrite runs"_s);
    // The number of parts comes with a result answer, which can arrive after the work has begun,
    // so it has its own wait before the quit question is checked.
    const auto inParts = [&app] { return app.isRunningSplit(); };
    co_await until(waitMs, inParts);
    check(app.quitAsks() == AppModel::QuitAsks::AboutLongRewrite,
          u"quit: a run of three parts is a split rewrite (the question before quitting is asked)"_s);
    released->set(true);
    co_await until(waitMs, idle);
    check(!app.keepingAwake() && !app.isRunningSplit(), u"awake: let go when it is done"_s);

    stub.setResult(SplitQuestions::always(QJsonObject{
        {u"state"_s, u"error"_s}, {u"error"_s, u"status_error_generic"_s}, {u"partial"_s, u""_s}}));
    start();
    // Waiting for idle alone could return before the run had begun, and the check would then pass
    // with nothing ever held.
    co_await until(waitMs, working);
    co_await until(waitMs, idle);
    check(!app.keepingAwake(), u"awake: let go when it fails"_s);

    stub.setResult(SplitQuestions::always(firstOfThree()));
    start();
    // This answer never finishes, so the run is still going when the sign-out comes.
    const auto held = [&app] { return app.keepingAwake(); };
    co_await until(waitMs, held);
    app.setSignedInSeenForSelftest(true);
    app.seenSignedOut();
    // No co_await stands between the sign-out and this check, so letting go has to happen inside
    // seenSignedOut itself.
    check(!app.keepingAwake() && !app.working(), u"awake: let go when the panes are forgotten"_s);

    // Whatever the checks found, no activity stays held after the table.
    app.letGoKeepAwakeForSelftest();
    app.showEmptyForSelftest();
    app.setInput(QString());
}
