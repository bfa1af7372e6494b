// The flow's predicates over its states, the status hook step by step, and the small rules.
#include "files/FlowFixture.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TestSupport::waitUntil;

// The row gets no state of its own; the job's word "running" is what makes the flow count it as
// under way.
FilesJob runningJob(bool local = false)
{
    FilesJob::File row;
    row.path = u"/x/a.txt"_s;
    row.name = u"a.txt"_s;
    return FilesJob(u"running"_s, std::nullopt, {row}, local);
}

// Each case takes a fresh fixture, which starts ready with a draft and nothing running, and
// changes what its name says. The flow asks its host anew, so a changed fixture member counts
// without telling the flow.
TEST(FilesFlowState, PredicatesOverStates)
{
    struct Want
    {
        // The rows below fill these by position. All are bool, so swapping two fields would still
        // compile and silently change what the table demands.
        bool busy, runs, inFlight, enabled, canStart, canStop;
    };
    struct Case
    {
        const char* what;
        std::function<void(FlowFixture&)> set;
        Want want;
    };
    // The rows nest: runs implies inFlight, inFlight implies busy, and busy rules out canStart.
    // Enabled stands apart: a busy or unloaded engine keeps it true and only blocks the start.
    const std::vector<Case> cases = {
        {"idle, ready, draft", [](FlowFixture&) {}, {false, false, false, true, true, false}},
        {"an engine without a files block", [](FlowFixture& f) { f.status->files.reset(); },
         {false, false, false, false, false, false}},
        {"files not offered", [](FlowFixture& f) { f.status->files->enabled = false; },
         {false, false, false, false, false, false}},
        {"key points", [](FlowFixture& f) { f.form = u"keypoints"_s; }, {false, false, false, false, false, false}},
        {"engine busy", [](FlowFixture& f) { f.status->state = u"busy"_s; }, {false, false, false, true, false, false}},
        {"engine not loaded", [](FlowFixture& f) { f.status->state = u"idle"_s; },
         {false, false, false, true, false, false}},
        {"no status", [](FlowFixture& f) { f.status.reset(); }, {false, false, false, false, false, false}},
        {"a rewrite runs", [](FlowFixture& f) { f.working = true; }, {false, false, false, true, false, false}},
        {"a rewrite is being started", [](FlowFixture& f) { f.startPending = true; },
         {false, false, false, true, false, false}},
        {"no engine client", [](FlowFixture& f) { f.hasBackend = false; }, {false, false, false, true, false, false}},
        {"the engine reports a file job", [](FlowFixture& f) { f.status->filesJob = true; },
         {true, true, true, true, false, false}},
        {"a reported job that is ignored",
         [](FlowFixture& f) {
             // Ignoring takes away runs alone. The reported job still counts as busy and in
             // flight, so canStart stays false.
             f.status->filesJob = true;
             f.flow->ignoresServerRun = true;
         },
         {true, false, true, true, false, false}},
        {"a plan being read", [](FlowFixture& f) { f.flow->setPlanPending(true); },
         {true, false, false, true, false, false}},
        {"a plan shown", [](FlowFixture& f) { f.flow->setPlan(FlowFixture::shownPlan({u"/x/a.txt"_s})); },
         {true, false, false, true, false, false}},
        {"a start on its way", [](FlowFixture& f) { f.flow->setStartPending(true); },
         {true, true, true, true, false, false}},
        {"a running job", [](FlowFixture& f) { f.flow->showJobForSelftest(runningJob()); },
         {true, true, true, true, false, true}},
        {"a running job while signing out",
         [](FlowFixture& f) {
             // Signing out turns runs and canStop off, while the job still shown keeps the flow
             // busy and in flight.
             f.flow->showJobForSelftest(runningJob());
             f.flow->setSigningOut(true);
         },
         {true, false, true, true, false, false}},
        {"a running job held by a sign-out",
         [](FlowFixture& f) {
             f.flow->showJobForSelftest(runningJob());
             f.flow->setHeldBySignOut(true);
         },
         {true, false, true, true, false, false}},
        {"an ended list", [](FlowFixture& f) { f.flow->showJobForSelftest(FilesJob(u"done"_s, {}, {}, false)); },
         {false, false, false, true, true, false}},
        {"a job state in capitals is not running",
         [](FlowFixture& f) { f.flow->showJobForSelftest(FilesJob(u"Running"_s, {}, {}, false)); },
         {false, false, false, true, true, false}},
        {"the self-check switch on, engine busy",
         [](FlowFixture& f) {
             // The switch outranks the engine's state: busy alone gives canStart false in an
             // earlier row, and here it is true.
             f.flow->enabledForSelftest = true;
             f.status->state = u"busy"_s;
         },
         {false, false, false, true, true, false}},
        {"the self-check switch off",
         [](FlowFixture& f) { f.flow->enabledForSelftest = false; },
         {false, false, false, false, false, false}},
        {"the model is gone", [](FlowFixture& f) { f.alive = false; }, {false, false, false, false, false, false}},
        {"the model is gone, a start on its way",
         [](FlowFixture& f) {
             // Losing the model ends enabled, but a start on its way still counts as a run.
             f.alive = false;
             f.flow->setStartPending(true);
         },
         {true, true, true, false, false, false}},
    };
    for (const Case& c : cases) {
        FlowFixture f;
        c.set(f);
        const FilesFlow& flow = *f.flow;
        EXPECT_EQ(flow.busy(), c.want.busy) << c.what;
        EXPECT_EQ(flow.runs(), c.want.runs) << c.what;
        EXPECT_EQ(flow.hasRunInFlight(), c.want.inFlight) << c.what;
        EXPECT_EQ(flow.enabled(), c.want.enabled) << c.what;
        EXPECT_EQ(flow.canStart(), c.want.canStart) << c.what;
        EXPECT_EQ(flow.canStop(), c.want.canStop) << c.what;
        // No column in the table, because the list shows exactly when there is a job, running or
        // ended.
        EXPECT_EQ(flow.showsList(), flow.job().has_value()) << c.what;
        f.flow->showJobForSelftest(std::nullopt);
    }
}

// One fixture goes through all the steps, so each flag is undone before the next step, or a later
// refusal could pass for the wrong reason. A poll task is the sign that the flow has adopted the
// engine's job.
TEST(FilesFlowState, StatusChangedStepByStep)
{
    FlowFixture f;
    f.engine->on(u"/api/files/job"_s, StubEngine::sequence({FlowFixture::job(u"running"_s, {{u"/x/a.txt"_s, u"running"_s}})}));
    LogTail log;
    const QString following = u"files: the server runs a file job; following it"_s;

    // No status: nothing.
    f.status.reset();
    f.flow->statusChanged();
    EXPECT_FALSE(f.flow->hasPollTask());

    // No job reported: nothing.
    f.status = FlowFixture::ready();
    f.flow->statusChanged();
    EXPECT_FALSE(f.flow->hasPollTask());

    // Reported while signing out, or while our own start is on its way: not adopted.
    f.status->filesJob = true;
    // The job stays reported through both halves, so the flag set here, and then the pending
    // start, is all that holds adoption back.
    f.flow->setSigningOut(true);
    f.flow->statusChanged();
    EXPECT_FALSE(f.flow->hasPollTask());
    f.flow->setSigningOut(false);
    f.flow->setStartPending(true);
    f.flow->statusChanged();
    EXPECT_FALSE(f.flow->hasPollTask());
    f.flow->setStartPending(false);

    // Ignored: nothing is followed; the first status without a job ends the ignoring.
    f.flow->ignoresServerRun = true;
    f.flow->statusChanged();
    EXPECT_FALSE(f.flow->hasPollTask());
    EXPECT_TRUE(f.flow->ignoresServerRun);
    f.status->filesJob = false;
    f.flow->statusChanged();
    EXPECT_FALSE(f.flow->ignoresServerRun);
    EXPECT_FALSE(f.flow->hasPollTask());
    // Compares the whole list, so the line must come exactly once. The earlier status without a
    // job had nothing to ignore and must not have logged it.
    EXPECT_EQ(log.starting(u"files: the server runs no file job"_s),
              QStringList{u"files: the server runs no file job; the one ignored has ended"_s});

    // Reported and nobody follows: adopted once, a second status logs nothing.
    f.status->filesJob = true;
    f.flow->statusChanged();
    EXPECT_TRUE(f.flow->hasPollTask());
    f.flow->statusChanged();
    EXPECT_EQ(log.starting(following).size(), 1);
    // Adoption sets up the polling at once, but the job itself arrives with an answer from the
    // engine, so it needs a wait.
    EXPECT_TRUE(waitUntil([&] { return f.flow->job().has_value(); }));
    EXPECT_EQ(f.flow->job()->state, u"running"_s);
    EXPECT_FALSE(f.flow->job()->local);
    // Taking the job away must also end the polling and leave no keep-awake activity behind.
    f.flow->showJobForSelftest(std::nullopt);
    EXPECT_FALSE(f.flow->hasPollTask());
    EXPECT_FALSE(f.flow->keepAwakeActivity);
}

TEST(FilesFlowState, DropMarkNotifiesOncePerChange)
{
    FlowFixture f;
    int changed = 0;
    QObject::connect(f.flow.get(), &FilesFlow::changed, [&] { ++changed; });
    f.flow->setDropTargeted(true);
    // Setting the mark to the value it already has emits nothing, so the count stays at 1;
    // clearing it makes 2.
    f.flow->setDropTargeted(true);
    EXPECT_EQ(changed, 1);
    f.flow->setDropTargeted(false);
    EXPECT_EQ(changed, 2);
}

TEST(FilesFlowState, ErrorKeysAndSuffixes)
{
    // A missing and an empty code share the generic key. The exact word "busy" is mapped to its
    // own key, while "Busy" and a ready-made key come back unchanged.
    EXPECT_EQ(FilesFlow::errorKey(std::nullopt), u"status_error_generic"_s);
    EXPECT_EQ(FilesFlow::errorKey(QString()), u"status_error_generic"_s);
    EXPECT_EQ(FilesFlow::errorKey(u"busy"_s), u"status_busy"_s);
    EXPECT_EQ(FilesFlow::errorKey(u"Busy"_s), u"Busy"_s);
    EXPECT_EQ(FilesFlow::errorKey(u"files_error_too_many"_s), u"files_error_too_many"_s);

    // The marks end up in output names and come from an editable copy file.
    for (const QString& good : {u"_rewritten"_s, u"_rewritten_partial"_s, u"_ (rewritten)"_s, u".out"_s,
                                u"_書き直し"_s, u"_書き換え後_途中まで"_s, u"-v2.1-x"_s})
        EXPECT_TRUE(FilesFlow::safeSuffix(good)) << good.toStdString();
    // Refused are an empty mark, path separators, double dots, a null character, characters that
    // Windows bars from names, blanks or tabs at either end, and a closing dot. Position decides
    // for blanks: "_ (rewritten)" passes above, while " (rewritten)" fails.
    for (const QString& bad : {QString(), u"/x"_s, u"a/b"_s, u"a\\b"_s, u".."_s, u"_..x"_s, u"a"_s + QChar(0),
                               u"a:b"_s, u"a*"_s, u"a?"_s, u"a\"b"_s, u"<a"_s, u"a>"_s, u"a|b"_s, u" _p"_s,
                               u"_p "_s, u"\t_p"_s, u"_p\t"_s, u"_p."_s, u" (rewritten)"_s})
        EXPECT_FALSE(FilesFlow::safeSuffix(bad)) << bad.toStdString();
}

TEST(FilesPickFilter, OffersFoldersAndTheEngineExtensionsInAnyCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder is the one entry that gets created; the file names in the table do not exist on
    // disk, so the filter must judge them by name.
    QDir(dir.path()).mkdir(u"sub.docx"_s);
    const FilesPickFilter filter(FilesInfo::defaultExts());
    const QDir d(dir.path());
    struct Case
    {
        QString name;
        bool offered;
    };
    // Case does not count and the last dot decides: "x.docx." has nothing after it, and ".docx"
    // has no name before it, so neither is offered.
    const std::vector<Case> cases = {
        {u"a.docx"_s, true},  {u"a.TXT"_s, true},   {u"b.Md"_s, true},      {u"c.PDF"_s, true},
        {u"noext"_s, false},  {u"s.py"_s, false},   {u"t.csv"_s, false},    {u".docx"_s, false},
        {u"x.docx."_s, false}, {u"sub.docx"_s, true}, {u"missing.md"_s, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter.shouldEnable(d.filePath(c.name)), c.offered) << c.name.toStdString();
    // A folder is offered to look inside whatever its name.
    EXPECT_TRUE(filter.shouldEnable(dir.path()));
}

} // namespace
