/*
 * Checks the scripted answers and the predicates that the files self-check relies on. Job scripts
 * are called as plain functions of a read index, the request counter is fed by calling the shared
 * stub directly, and the lost-job and busy checks drive a FilesFlow through its self-test entry
 * points. The stub and the application model are shared instances, so the tests that change them
 * clear them again at the end.
 */
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesScripts.h"
#include "selfcheck/account/files/FilesSelftest.h"
#include "selfcheck/account/files/FilesStub.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString stateOf(const QJsonObject& job)
{
    return job.value(u"state"_s).toString();
}

// Flattens each row to "path state", so that one list comparison covers the number of rows, their
// order and their states. A missing files key reads as an empty array and gives no rows.
QStringList rowsOf(const QJsonObject& job)
{
    QStringList rows;
    for (const QJsonValue& row : job.value(u"files"_s).toArray())
        rows.append(row.toObject().value(u"path"_s).toString() + u' ' + row.toObject().value(u"state"_s).toString());
    return rows;
}

TEST(FilesScriptsTest, JobAnswersFollowTheReadIndex)
{
    struct Case
    {
        const char* name;
        // Maps a read index, counted from 0, to the job JSON for that read.
        FilesStub::JobAnswer answer;
        int read;
        QString state;
        QStringList rows;
    };
    const QStringList docs = FilesSelftest::paths();
    const QJsonObject running{{u"state"_s, u"running"_s},
                              {u"files"_s, QJsonArray{FilesSelftest::jobFile(u"/x/a.docx"_s, u"running"_s)}}};
    // The index picks the answer. The flow job is still running at reads 0 and 1 and done at read
    // 2, the adopted job is done at read 1 already, and the one-read job returns the given object
    // at read 0 and an idle job without rows at read 1.
    const std::vector<Case> cases = {
        {"flow 0", FilesScripts::flowJob(docs), 0, u"running"_s,
         {u"/x/a.docx running"_s, u"/x/b.pdf waiting"_s, u"/x/d.md waiting"_s}},
        {"flow 1", FilesScripts::flowJob(docs), 1, u"running"_s,
         {u"/x/a.docx running"_s, u"/x/b.pdf waiting"_s, u"/x/d.md waiting"_s}},
        {"flow 2", FilesScripts::flowJob(docs), 2, u"done"_s,
         {u"/x/a.docx saved"_s, u"/x/b.pdf saved"_s, u"/x/d.md saved"_s}},
        {"adopt 0", FilesScripts::adoptJob(), 0, u"running"_s, {u"/x/a.docx running"_s}},
        {"adopt 1", FilesScripts::adoptJob(), 1, u"done"_s, {u"/x/a.docx saved"_s}},
        {"one read 0", FilesScripts::oneReadJob(running), 0, u"running"_s, {u"/x/a.docx running"_s}},
        {"one read 1", FilesScripts::oneReadJob(running), 1, u"idle"_s, {}},
        {"lost 5", FilesScripts::lostJob(), 5, u"running"_s,
         {u"/x/a.docx saved"_s, u"/x/b.pdf running"_s, u"/x/d.md waiting"_s}},
        // Fewer paths than an answer uses give fewer rows, never a read past the list.
        {"sign-out, one path", FilesScripts::signOutJob({u"/x/a.docx"_s}), 0, u"running"_s, {u"/x/a.docx running"_s}},
    };
    for (const Case& c : cases) {
        // The case "flow 2" asks for read 2 on a fresh script, without reads 0 and 1 before it, so
        // an answer has to follow from the index and not from earlier calls.
        const QJsonObject job = c.answer(c.read);
        EXPECT_EQ(stateOf(job), c.state) << c.name;
        EXPECT_EQ(rowsOf(job), c.rows) << c.name;
    }
    const QJsonObject done = FilesScripts::flowJob(docs)(2);
    EXPECT_EQ(done.value(u"total_files"_s), 3);
    EXPECT_EQ(done.value(u"done_files"_s), 3);

    // Read 0 succeeds and reads 1 and 9 fail, so a flow gets one good job before its reads break.
    const FilesStub::JobFails fails = FilesScripts::failingReads();
    EXPECT_FALSE(fails(0));
    EXPECT_TRUE(fails(1));
    EXPECT_TRUE(fails(9));
}

TEST(FilesScriptsTest, SentCountsOnlyTheRewriteRoutes)
{
    FilesStub& stub = FilesStub::shared();
    stub.reset();
    for (const QString& path : {u"/api/files/plan"_s, u"/api/files/start"_s, u"/api/files/cancel"_s,
                                u"/api/files/clear"_s, u"/api/rewrite"_s, u"/api/redo"_s, u"/api/again"_s,
                                u"/api/rewrite/resume"_s})
        stub.answer(u"POST"_s, path, {}, 10);
    stub.answer(u"GET"_s, u"/api/files/job"_s, {}, 10);
    // Nine requests went in. The expected four is the number of posts outside /api/files: rewrite,
    // redo, again and rewrite/resume.
    EXPECT_EQ(FilesScripts::sent(stub), 4);
    stub.reset();
}

TEST(FilesScriptsTest, EndedAsLostOnlyForTheFlowsOwnLostJobWithItsSavedRow)
{
    const auto row = [](const QString& path, const QString& state, std::optional<QString> out,
                        std::optional<QString> error) {
        FilesJob::File file;
        file.path = path;
        file.state = state;
        file.outPath = std::move(out);
        file.error = std::move(error);
        return file;
    };
    const QString generic = u"status_error_generic"_s;
    const FilesJob::File saved = row(u"/x/a.docx"_s, u"saved"_s, u"/x/a-out.docx"_s, std::nullopt);
    const FilesJob::File failed = row(u"/x/b.pdf"_s, u"failed"_s, std::nullopt, generic);
    const FilesJob::File skipped = row(u"/x/d.md"_s, u"skipped"_s, std::nullopt, std::nullopt);
    // Differs from the saved row above just in the missing output path, so the "output lost" case
    // tests that one condition.
    const FilesJob::File savedNoOut = row(u"/x/a.docx"_s, u"saved"_s, std::nullopt, std::nullopt);

    struct Case
    {
        const char* name;
        FilesJob job;
        bool lost;
    };
    // The first case meets every condition: state error, the generic error text, the saved row
    // with its output in first place, and true as the last argument. Each later case changes one
    // of these and must turn the answer to false.
    const std::vector<Case> cases = {
        {"the flow's own", FilesJob(u"error"_s, generic, {saved, failed, skipped}, true), true},
        {"the engine's", FilesJob(u"error"_s, generic, {saved, failed, skipped}, false), false},
        {"rows reordered", FilesJob(u"error"_s, generic, {failed, saved, skipped}, true), false},
        {"output lost", FilesJob(u"error"_s, generic, {savedNoOut, failed, skipped}, true), false},
        {"another error", FilesJob(u"error"_s, u"status_busy"_s, {saved, failed, skipped}, true), false},
    };
    FilesFlow flow;
    // A flow that has not been shown a job does not count as lost.
    EXPECT_FALSE(FilesScripts::endedAsLost(flow));
    for (const Case& c : cases) {
        // The same flow is reused, so each job has to replace the one before. A job left over from
        // the first case would answer true and fail the cases after it.
        flow.showJobForSelftest(c.job);
        EXPECT_EQ(FilesScripts::endedAsLost(flow), c.lost) << c.name;
    }
}

// Each busy stage makes the flow busy and its undo leaves it idle again.
TEST(FilesScriptsTest, SituationsSetAndUndoEachBusyStage)
{
    AppModel& app = AppModel::shared();
    FilesFlow& files = app.files();
    FilesJob::File row;
    row.path = u"/x/a.docx"_s;
    row.state = u"running"_s;
    FilesPlan plan;
    plan.files.push_back({u"/x/a.docx"_s, u"a.docx"_s, u".docx"_s, 10, 1, false, std::nullopt, std::nullopt});
    // The model is shared with other tests, so a ready status is fed in first; the flow has to be
    // idle before the first stage is set.
    app.ingestStatusForSelftest(FilesSelftest::status(FilesSelftest::filesBlock(), u"ready"_s, false));

    struct Case
    {
        FilesScripts::SituationSet set;
        QStringList labels;
    };
    const QString counted = u"the files are counted"_s, question = u"the question is up"_s,
                  start = u"始める is on its way"_s, job = u"the job runs"_s, status = u"the status says a job runs"_s;
    // Third lists five stages. Hold leaves out the start and Fourth leaves out the status, with
    // the order otherwise the same.
    const std::vector<Case> cases = {
        {FilesScripts::SituationSet::Hold, {counted, question, job, status}},
        {FilesScripts::SituationSet::Third, {counted, question, start, job, status}},
        {FilesScripts::SituationSet::Fourth, {counted, question, start, job}},
    };
    for (const Case& c : cases) {
        QStringList labels;
        for (const FilesScripts::Situation& situation : FilesScripts::situations(c.set, app, files, plan, row)) {
            labels.append(situation.label);
            // Checked before set() as well, because a flow that was already busy would let the
            // next check pass without the stage doing anything.
            EXPECT_FALSE(files.busy()) << situation.label.toStdString();
            situation.set();
            EXPECT_TRUE(files.busy()) << situation.label.toStdString();
            situation.undo();
            EXPECT_FALSE(files.busy()) << situation.label.toStdString();
        }
        // Compared after the loop, so a missing, extra or reordered stage fails even if each stage
        // that ran behaved well.
        EXPECT_EQ(labels, c.labels);
    }
    // The model outlives this test, so the status fed in above is taken back.
    app.ingestStatusForSelftest(std::nullopt);
}

} // namespace
