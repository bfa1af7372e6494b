// One file job from the plan to the closed list, through the application's own file flow.
#include "selfcheck/account/files/FilesSelftest.h"

#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesStub.h"
#include "selfcheck/shared/ModelCatalogue.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// A fixed reference for the reviewers of the partial-file mark.
const QString partialMarkReference = u"files review note 7"_s;

// `allTexts` tells a real list of strings from anything else: a missing field or a non-array gives
// false with an empty list, and an empty array gives true. An item that is not a string is kept as
// an empty text, so the flag is what reveals it.
QStringList texts(const QJsonValue& value, bool* allTexts)
{
    QStringList found;
    *allTexts = value.isArray();
    for (const QJsonValue& item : value.toArray()) {
        *allTexts = *allTexts && item.isString();
        found.append(item.toString());
    }
    return found;
}

// Order and number count too. Without the flag, a missing field would pass for an empty wanted
// list.
bool sameTexts(const QJsonValue& value, const QStringList& wanted)
{
    bool allTexts = false;
    const QStringList found = texts(value, &allTexts);
    return allTexts && found == wanted;
}

// The body carries the catalogue's text for `key` as `field`, or no `field` when the catalogue
// has none; an empty mark is not "none".
bool markAsCopy(const AppModel& app, const QJsonObject& body, const QString& key, const QString& field)
{
    if (!app.strings().values().contains(key))
        return !body.contains(field);
    // The type is tested first because toString() turns a missing or non-text field into an empty
    // string, which would match an empty mark.
    const QJsonValue mark = body.value(field);
    return mark.isString() && mark.toString() == app.strings().t(key);
}

} // namespace

QCoro::Task<void> FilesSelftest::flowTable(AppModel& app, FilesFlow& files, FilesStub& stub)
{
    // The marks are compared with the copy the start reads, not with bare keys.
    const ModelCatalogue catalogue(app);
    const QStringList docs = paths();
    stub.reset();
    stub.setPlan(FilesScripts::planAnswer(docs));
    stub.setJob(FilesScripts::flowJob(docs));

    files.ask(urls(docs));
    const FilesScripts::Condition planShown = FilesScripts::planShown(files);
    // A wait that runs out fails nothing by itself, so its answer is joined into the check that
    // follows.
    const bool planned = co_await until(5000, planShown);
    const QString planRoute = u"POST /api/files/plan"_s;
    check(planned && stub.count(planRoute) == 1, u"flow: the files handed over are planned once"_s);
    const std::optional<double> planTimeout = stub.timeout(planRoute);
    // No recorded timeout compares unequal to 600 and shows as -1.0 in the failure text.
    check(planTimeout == 600.0, u"flow: the plan may take ten minutes, as the training's import ("_s
                                    + QString::number(planTimeout.value_or(-1.0), 'f', 1) + u" s)"_s);
    const QList<QJsonObject> planBodies = stub.bodies(planRoute);
    // first() must not be called on an empty list. With an empty body instead, a request that was
    // not sent shows up as failed checks and the run goes on.
    const QJsonObject planBody = planBodies.isEmpty() ? QJsonObject() : planBodies.first();
    check(sameTexts(planBody.value(u"paths"_s), docs) && planBody.value(u"lang"_s) == u"ja"_s,
          u"flow: the plan is asked for the files and the writing language"_s);
    check(!files.canStart() && !app.canRewrite(), u"flow: nothing else starts while the question is up"_s);

    files.start();
    const FilesScripts::Condition jobShown = FilesScripts::jobShown(files);
    const bool started = co_await until(5000, jobShown);
    const QString startRoute = u"POST /api/files/start"_s;
    check(started && stub.count(startRoute) == 1, u"flow: 始める starts once"_s);
    const QList<QJsonObject> startBodies = stub.bodies(startRoute);
    const QJsonObject startBody = startBodies.isEmpty() ? QJsonObject() : startBodies.first();
    // docs[2] is the spreadsheet whose plan row has an error. docs[3] is sent although its row is
    // unchanged and costs no presses.
    check(sameTexts(startBody.value(u"paths"_s), {docs[0], docs[1], docs[3]}),
          u"flow: only the files that can go are sent"_s);
    check(startBody.value(u"lang"_s) == u"ja"_s, u"flow: the start carries the writing language"_s);
    check(markAsCopy(app, startBody, u"files_out_suffix"_s, u"suffix"_s),
          u"flow: the mark is the copy's, and none is sent while the copy has none"_s);
    check(markAsCopy(app, startBody, u"files_out_suffix_partial"_s, u"suffix_partial"_s),
          u"flow: the start sends the copy's mark for a partly written file as suffix_partial ("_s
              + partialMarkReference + u"), none while the copy has none"_s);

    const FilesScripts::Condition awake = FilesScripts::runningAndAwake(files);
    const bool ran = co_await until(4000, awake);
    check(ran && !files.canStart() && !app.canRewrite(),
          u"flow: while it runs the Mac is kept awake and nothing else starts"_s);

    const FilesScripts::Condition done = FilesScripts::jobDone(files);
    const bool ended = co_await until(6000, done);
    // `ended` stands first, so job() is looked into only once the wait for the end has succeeded.
    // The three saved files are the three that were sent.
    check(ended && files.job()->saved() == 3 && !files.keepAwakeActivity && files.showsList(),
          u"flow: the list ends saved and lets the Mac sleep"_s);
    check(files.canStart(), u"flow: the entries are on again once it has ended"_s);

    files.close();
    const QString clearRoute = u"POST /api/files/clear"_s;
    const auto clearedOnce = [&stub, clearRoute] { return stub.count(clearRoute) == 1; };
    // close() is followed by a request that may reach the stub later, so the count is awaited
    // before it is checked. The answer of the wait can be dropped because the check counts again.
    co_await until(5000, clearedOnce);
    check(stub.count(clearRoute) == 1 && !files.job() && !files.showsList(),
          u"flow: 閉じる clears the job once and the list goes"_s);

    // The marks once more with a copy that has neither key: only then is a mark left out.
    ModelCatalogue copy(app);
    // With both keys gone, markAsCopy takes its first branch and wants the fields absent. In the
    // first pass the branch depends on what the catalogue holds.
    copy.without({u"files_out_suffix"_s, u"files_out_suffix_partial"_s});
    // The checks below expect a start count of one again, so the reset has to come before the
    // second ask.
    stub.reset();
    stub.setPlan(FilesScripts::planAnswer(docs));
    stub.setJob(FilesScripts::ownStartJob(docs));
    files.ask(urls(docs));
    co_await until(5000, planShown);
    files.start();
    const auto startSent = [&stub, startRoute] { return stub.count(startRoute) == 1; };
    // Waits for the request itself and not for a job on show, since only the body of the start
    // matters in this pass.
    co_await until(5000, startSent);
    const QList<QJsonObject> bareBodies = stub.bodies(startRoute);
    const QJsonObject bareBody = bareBodies.isEmpty() ? QJsonObject() : bareBodies.first();
    check(stub.count(startRoute) == 1 && markAsCopy(app, bareBody, u"files_out_suffix"_s, u"suffix"_s)
              && markAsCopy(app, bareBody, u"files_out_suffix_partial"_s, u"suffix_partial"_s),
          u"flow: a copy without the marks sends neither suffix nor suffix_partial, not even empty"_s);
    // Nothing is checked from here on. The job is followed to its end, closed and cleared so that
    // the next table, which uses the same flow and stub, does not meet requests left over from
    // this one.
    co_await until(5000, done);
    files.close();
    co_await until(5000, clearedOnce);
}
