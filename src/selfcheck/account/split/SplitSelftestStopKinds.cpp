// Stopped rewrites that carry the engine's reason: the line of each stop kind, the wait in
// minutes, the watch that asks again only for a wait, redo by parts of a stopped result, and the
// copy of its written part.
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/account/split/SplitSelftest.h"

#include "core/Plural.h"
#include "model/AppModel.h"
#include "selfcheck/shared/ModelCatalogue.h"
#include "selfcheck/account/split/SplitQuestions.h"

#include <QJsonArray>

#include <memory>

using namespace Qt::StringLiterals;
using SplitQuestions::always;
using SplitQuestions::stoppedOf;

namespace {

// Feeds the app stopped results of differing shape and checks what it makes of them: the reason
// line, whether resume or redo is offered, and which requests go out. A local start lambda empties
// the pane, runs a short rewrite and waits for the stop, whose content comes from the stub's
// result answer. Answers that look at the job id and the read number let a result change while the
// watch reads it again, or differ between a job, its redo and the resumed job. The watch's
// interval and active hook are app state, set for the watch cases and made quiet again afterwards.
const QString resumeCall = u"POST /api/rewrite/resume"_s;
const QString resultCall = u"GET /api/result"_s;
const QString redoCall = u"POST /api/redo"_s;

// The watch's interval while nothing is watched in this table, and while it is.
constexpr double quietWatchSeconds = 60.0;
// At 0.1 s a pause of 450 ms spans about four intervals, enough to tell a watch that goes on from
// one that has ended.
constexpr double busyWatchSeconds = 0.1;

// One stop kind as the server names it, and the key of the line it should be shown with.
struct KindRow
{
    QString stop;
    QString key;
};

// An empty label marks the row where "wait_min" is left out; the other labels name the odd value
// in the check's message.
struct NotMinutesRow
{
    QString label;
    QJsonValue value;
};

QJsonObject stoppedWith(const QJsonObject& extra)
{
    return SplitSelftest::stoppedJSON(extra, std::nullopt);
}

QJsonObject waitFor(const QJsonValue& minutes)
{
    // Undefined leaves the key out, while null is put in as a null, so the two cases reach the app
    // as different JSON.
    QJsonObject extra{{u"stop"_s, u"wait"_s}};
    if (!minutes.isUndefined())
        extra.insert(u"wait_min"_s, minutes);
    return stoppedWith(extra);
}

// The minutes go 5, 4, none, 1, then the way on opens.
QJsonObject waitThatShrinks(const QString& id, int read)
{
    const QJsonObject open = stoppedWith(QJsonObject{{u"resumable"_s, true}});
    if (!id.startsWith(u"job-"_s))
        return open;
    // The read number counts from 0, so the first four answers are waits and the fifth opens the
    // way on. Neighbouring answers must differ: equal minutes in a row would look like one answer
    // to the check that collects them.
    switch (read) {
    case 0: return waitFor(5);
    case 1: return waitFor(4);
    case 2: return waitFor(QJsonValue::Undefined);
    case 3: return waitFor(1);
    default: return open;
    }
}

// Three reads say "wait", the fourth opens the way on.
QJsonObject waitThreeTimes(const QString& id, int read)
{
    if (id.startsWith(u"job-"_s) && read < 3)
        return waitFor(QJsonValue::Undefined);
    return stoppedWith(QJsonObject{{u"resumable"_s, true}});
}

// The redos left of each written part; none for no stopped result.
QList<int> partLefts(const std::optional<AppModel::Stopped>& stopped)
{
    return stopped ? SplitQuestions::lefts(stopped->redoParts) : QList<int>();
}

bool idStartsWith(const std::optional<AppModel::Stopped>& stopped, const QString& prefix)
{
    return stopped && stopped->id.startsWith(prefix);
}

} // namespace

QCoro::Task<void> SplitSelftest::stopKindsTable(AppModel& app, SplitStub& stub)
{
    // The reason lines, the wait lines and the copied label are compared with the copy the start
    // reads, not with bare keys.
    const ModelCatalogue catalogue(app);
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
    AnsweringPresenter answers(app);
    answers.startOrCancel.answer = true;
    // Shared ownership, because the hook is stored in the app and may outlive this coroutine's
    // frame; a reference to a local list would dangle.
    const auto copies = std::make_shared<QStringList>();
    app.writeStoppedCopy = [copies](const QString& text) { copies->append(text); };
    stub.setPlan(SplitQuestions::onePartPlan);
    // Quiet at first, so that the fixed results are not read again under the checks. The watch is
    // made quick for its own cases and slowed again before the redo and copy cases.
    app.stoppedWatchSeconds = quietWatchSeconds;
    // Kept so the hook can be put back after the watch cases, which replace it with one that
    // always says active.
    const auto savedActive = app.stoppedWatchIsActive;

    const auto isStopped = [&app] { return app.result().stopped() != nullptr; };
    const auto start = [&app, isStopped]() -> QCoro::Task<void> {
        // Emptying the pane comes first: otherwise isStopped would hold at once for the stop left
        // by the case before, and the wait would end before the new job's result.
        app.showEmptyForSelftest();
        app.setInput(draft(300));
        app.rewriteFromWindow();
        co_await until(5000, isStopped);
    };
    const auto reason = [&app]() -> std::optional<QString> {
        const AppModel::Stopped* stopped = app.result().stopped();
        return stopped ? app.stopReasonText(*stopped) : std::nullopt;
    };
    const auto textOf = [&app](const QString& key) { return app.strings().t(key); };
    // Builds the expected line apart from stopReasonText(): the number picks the plural form for
    // the language, then goes in for {minutes}. For 7 that is the form for 7 with "7" in its text.
    const auto waitLine = [&app](int minutes) {
        const QString n = QString::number(minutes);
        const QString resolved = Plural::resolve(app.strings().t(u"split_stop_wait_pattern"_s), {{u"minutes"_s, n}},
                                                 app.strings().language());
        return QString(resolved).replace(u"{minutes}"_s, n);
    };
    const QString plainWait = textOf(u"split_stop_wait"_s);

    // A kind the app does not know, here "something-new", must fall back to the same line as
    // "stop", while the kind itself is kept as it was sent.
    const QList<KindRow> kinds{{u"wait"_s, u"split_stop_wait"_s},
                               {u"limit"_s, u"split_stop_limit"_s},
                               {u"stop"_s, u"split_stop_other"_s},
                               {u"something-new"_s, u"split_stop_other"_s}};
    for (const KindRow& kind : kinds) {
        stub.setResult(always(stoppedWith(QJsonObject{{u"stop"_s, kind.stop}})));
        co_await start();
        const std::optional<AppModel::Stopped> shown = stoppedOf(app);
        const std::optional<QString> line = reason();
        check(shown && shown->stop == kind.stop && !shown->resumable && !app.canResume() && line
                  && *line == textOf(kind.key),
              u"stop: '"_s + kind.stop + u"' says its line ("_s + kind.key + u") and offers no way on"_s);
        stub.clearCalls();
        app.resumeStopped();
        co_await sleep(100);
        check(stub.count(resumeCall) == 0 && stoppedOf(app) == shown,
              u"stop: '"_s + kind.stop + u"' sends no resume, whatever is pressed"_s);
    }

    stub.setResult(always(stoppedWith(QJsonObject{{u"resumable"_s, true}})));
    co_await start();
    {
        const std::optional<AppModel::Stopped> shown = stoppedOf(app);
        check(shown && !shown->stop && !reason() && app.canResume(),
              u"stop: with a way on there is no reason line and the button works"_s);
    }

    stub.setResult(always(waitFor(7)));
    co_await start();
    {
        const std::optional<AppModel::Stopped> shown = stoppedOf(app);
        const std::optional<QString> line = reason();
        // The line must equal the one built for 7 and also differ from the plain wait, so a
        // pattern that came out as the plain text would fail.
        check(shown && shown->waitMin == 7 && line && *line == waitLine(7) && *line != plainWait && !app.canResume(),
              u"wait_min: a wait with minutes says them (split_stop_wait_pattern) and offers no way on"_s);
    }

    // A wait without minutes, then values of "wait_min" that are no minutes.
    const QList<NotMinutesRow> notMinutes{{QString(), QJsonValue::Undefined},
                                          {u"0"_s, 0},
                                          {u"negative"_s, -4},
                                          {u"a string"_s, u"5"_s},
                                          {u"not whole"_s, 2.5},
                                          {u"a bool"_s, true},
                                          {u"null"_s, QJsonValue::Null}};
    for (const NotMinutesRow& row : notMinutes) {
        stub.setResult(always(waitFor(row.value)));
        co_await start();
        const std::optional<AppModel::Stopped> shown = stoppedOf(app);
        const std::optional<QString> line = reason();
        // waitMin has to stay empty for each of these rows: "5" is not parsed, 2.5 is not rounded
        // and true is not taken as 1.
        const bool plain = !(shown && shown->waitMin) && line && *line == plainWait;
        if (row.label.isEmpty())
            check(plain, u"wait_min: a wait without minutes keeps the usual line (split_stop_wait)"_s);
        else
            check(plain, u"wait_min: "_s + row.label + u" is taken as not given, and the usual line stays"_s);
    }

    app.stoppedWatchSeconds = busyWatchSeconds;
    app.stoppedWatchIsActive = [] { return true; };
    stub.setResult(waitThatShrinks);
    co_await start();
    {
        QList<std::optional<int>> seen;
        bool linesRight = true;
        // Runs at each poll of until() and collects as it goes. A value is added only when it
        // differs from the last one, since several polls can fall within one read. The resumable
        // result has no reason line, so it is not collected and just ends the wait.
        const auto look = [&app, &seen, &linesRight, &waitLine, &plainWait] {
            const AppModel::Stopped* stopped = app.result().stopped();
            const std::optional<QString> line = stopped ? app.stopReasonText(*stopped) : std::nullopt;
            if (stopped && line && stopped->stop == u"wait"_s) {
                if (seen.isEmpty() || seen.last() != stopped->waitMin)
                    seen.append(stopped->waitMin);
                const QString expected = stopped->waitMin ? waitLine(*stopped->waitMin) : plainWait;
                if (*line != expected)
                    linesRight = false;
            }
            return stopped && stopped->resumable;
        };
        const bool opened = co_await until(4000, look);
        const QList<std::optional<int>> wanted{5, 4, std::nullopt, 1};
        check(opened && seen == wanted && linesRight && app.canResume(),
              u"wait_min: the line is made again at each re-ask (5, 4, none, 1 minutes) and goes when the way on "
              u"appears ("_s
                  + QString::number(seen.size()) + u" lines)"_s);
    }
    app.stoppedWatchSeconds = quietWatchSeconds;
    // Empties the log so that the reads counted below belong to the next job alone.
    stub.clearCalls();

    app.stoppedWatchSeconds = busyWatchSeconds;
    stub.setResult(waitThreeTimes);
    co_await start();
    {
        const std::optional<AppModel::Stopped> shown = stoppedOf(app);
        check(shown && shown->stop == u"wait"_s && !app.canResume(), u"watch: 'wait' starts as a stop"_s);
    }
    const auto goesOn = [&app] {
        const AppModel::Stopped* stopped = app.result().stopped();
        return stopped && stopped->resumable && !stopped->stop;
    };
    const bool wentOn = co_await until(3000, goesOn);
    const int reads = stub.count(resultCall);
    // The start reads once and the watch has to read three times more before an answer is
    // resumable, hence more than 3.
    check(wentOn && app.canResume() && !reason() && reads > 3,
          u"watch: 'wait' is asked for again and the way on appears when it goes through ("_s
              + QString::number(reads) + u" reads)"_s);
    co_await sleep(450);
    check(stub.count(resultCall) == reads, u"watch: once it can go on it is not asked for again"_s);
    stub.clearCalls();

    const QStringList unwatched{u"limit"_s, u"stop"_s};
    for (const QString& kind : unwatched) {
        stub.setResult(always(stoppedWith(QJsonObject{{u"stop"_s, kind}})));
        co_await start();
        // Cleared after the start, whose own read of the result would otherwise count as a re-ask.
        stub.clearCalls();
        co_await sleep(500);
        const std::optional<AppModel::Stopped> shown = stoppedOf(app);
        check(stub.count(resultCall) == 0 && shown && shown->stop == kind,
              u"watch: '"_s + kind + u"' is not asked for again"_s);
    }
    app.stoppedWatchIsActive = savedActive;
    app.stoppedWatchSeconds = quietWatchSeconds;

    // Only the stopped result of a redo can be gone on from.
    const auto resumeRedo = [](const QString& id) {
        // A resume sent for the first job gets the 409, so following "resumed-9" later proves that
        // the redo's id was asked for.
        if (id.startsWith(u"redo-"_s))
            return SplitStub::Reply{200, QJsonObject{{u"id"_s, u"resumed-9"_s}}, 0};
        return SplitStub::Reply{409, QJsonObject{{u"error"_s, u"status_error_generic"_s}}, 0};
    };
    stub.setResume(resumeRedo);
    // The first stop leaves 2, 0 and 1 redos and its redo 2, 0 and 0, with a partial text of its
    // own that tells the two results apart.
    const auto redoneLimit = [](const QString& id, int) {
        if (id.startsWith(u"redo-"_s))
            return stoppedJSON(QJsonObject{{u"partial"_s, u"新あい"_s}, {u"stop"_s, u"limit"_s}},
                               redoView({2, 0, 0}, u"job-root"_s));
        return stoppedJSON(QJsonObject{{u"stop"_s, u"limit"_s}}, redoView({2, 0, 1}, u"root-1"_s));
    };
    stub.setResult(redoneLimit);
    co_await start();
    const std::optional<AppModel::Stopped> first = stoppedOf(app);
    check(first && partLefts(first) == QList<int>{2, 0, 1} && app.redoView() && app.canRedo() && !app.redoLeftText(),
          u"stop redo: the written parts' redo view is read and the button is live"_s);
    stub.clearCalls();
    app.redo();
    check(app.redoPartsShown() && stub.count(redoCall) == 0,
          u"stop redo: the button asks which part, with the finished result's list"_s);
    app.redoPart(2);
    co_await sleep(100);
    check(stub.count(redoCall) == 0 && app.redoPartsOpen(), u"stop redo: a part with none left sends nothing"_s);
    app.redoPart(3);
    app.redoPart(3);
    check(app.working() && !app.redoPartsOpen(), u"stop redo: choosing a part holds the pane"_s);
    // Waits on the id, not on isStopped, because a stopped result was on screen already before the
    // redo.
    const auto redone = [&app] { return idStartsWith(stoppedOf(app), u"redo-"_s); };
    co_await until(5000, redone);
    {
        const QList<QJsonObject> bodies = stub.redoBodies();
        const QJsonObject body = bodies.isEmpty() ? QJsonObject() : bodies.first();
        const QJsonValue part = body.value(u"part"_s);
        const QJsonValue sentID = body.value(u"id"_s);
        const bool sameJob = first ? sentID.isString() && sentID.toString() == first->id : sentID.isUndefined();
        check(bodies.size() == 1 && part.isDouble() && part.toDouble() == 3 && sameJob && !body.contains(u"revert"_s),
              u"stop redo: one request, the part chosen, no revert (a stopped result has no hand correction)"_s);
        const std::optional<AppModel::Stopped> shown = stoppedOf(app);
        check(shown && shown->partial == u"新あい"_s && shown->stop == u"limit"_s && !app.working()
                  && partLefts(shown) == QList<int>{2, 0, 0},
              u"stop redo: the new result takes the pane as a stopped one, with its own counts"_s);
    }

    stub.setResult(always(stoppedJSON(QJsonObject{{u"stop"_s, u"limit"_s}}, redoView({0, 0}, u"root-1"_s))));
    co_await start();
    app.redo();
    check(app.redoView() && !app.canRedo() && !app.redoPartsOpen() && app.redoLeftText(),
          u"stop redo: with every written part used up the button is off"_s);

    stub.setResult(always(stoppedWith(QJsonObject{{u"stop"_s, u"limit"_s}})));
    co_await start();
    check(!app.redoView() && !app.canRedo(), u"stop redo: without a redo view there is no button"_s);

    // Three stages by id: the job stops at a limit, its redo stops but can go on, and the resumed
    // job is done. Getting through them takes one redo and one resume.
    const auto redoneOpen = [](const QString& id, int) {
        if (id.startsWith(u"redo-"_s))
            return stoppedJSON(QJsonObject{{u"resumable"_s, true}, {u"partial"_s, u"新あい"_s}},
                               redoView({1, 1}, u"root-1"_s));
        if (id.startsWith(u"resumed-"_s))
            return QJsonObject{{u"state"_s, u"done"_s},  {u"output"_s, u"全部"_s}, {u"partial"_s, u"全部"_s},
                               {u"warns"_s, QJsonArray()}, {u"regen"_s, 0},        {u"took_sec"_s, 1.0},
                               {u"pairs"_s, QJsonArray()}};
        return stoppedJSON(QJsonObject{{u"stop"_s, u"limit"_s}}, redoView({1, 1}, u"root-1"_s));
    };
    stub.setResult(redoneOpen);
    co_await start();
    const std::optional<AppModel::Stopped> limited = stoppedOf(app);
    const std::optional<QString> limitedID = limited ? std::optional<QString>(limited->id) : std::nullopt;
    app.redo();
    app.redoPart(1);
    co_await until(5000, redone);
    stub.clearCalls();
    {
        const std::optional<AppModel::Stopped> shown = stoppedOf(app);
        const std::optional<QString> shownID = shown ? std::optional<QString>(shown->id) : std::nullopt;
        // The ids are compared because a changed one shows that the way on belongs to the redo's
        // result, not to the stop it came from.
        check(app.canResume() && shownID != limitedID, u"stop redo: the new result can go on"_s);
    }
    app.resumeStopped();
    const auto followsResumed = [&app] { return app.jobID() == u"resumed-9"_s; };
    co_await until(5000, followsResumed);
    // A second resume, if one were sent, would have time to be logged before the count is taken.
    co_await sleep(100);
    check(stub.count(resumeCall) == 1 && app.jobID() == u"resumed-9"_s,
          u"stop redo: the way on asks for the new job, once, not the first one"_s);
    const auto idle = [&app] { return !app.working(); };
    co_await until(5000, idle);

    stub.setResult(always(stoppedWith(QJsonObject{{u"stop"_s, u"limit"_s}})));
    co_await start();
    {
        // Copying a part must not touch what counts as the last completed output, so that is read
        // before and compared after. The expected "あい" is the written part stoppedJSON() gives
        // when no partial is passed.
        const std::optional<QString> before = app.lastCompletedOutput();
        app.copyStopped();
        check(*copies == QStringList{u"あい"_s} && app.copied() && app.lastCompletedOutput() == before
                  && app.copyButtonText() == textOf(u"copied"_s),
              u"copy: a stopped result's written part is copied, and the button says so"_s);
    }
    stub.setResult(always(stoppedWith(QJsonObject{{u"resumable"_s, true}})));
    co_await start();
    app.copyStopped();
    // The list gathers the copies of both cases, so two equal entries mean one copy each.
    check(*copies == QStringList{u"あい"_s, u"あい"_s}, u"copy: also where the way on is offered"_s);

    // The stub and the app are shared with the other tables, so the answers set here must not stay
    // behind.
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(QString());
}
