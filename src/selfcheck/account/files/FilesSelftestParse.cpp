// How the engine's file answers are read: the status's block and job flag, plans and jobs.
#include "selfcheck/account/files/FilesSelftest.h"

#include "engine/answers/FilesInfo.h"
#include "engine/answers/FilesJob.h"
#include "engine/answers/FilesPlan.h"
#include "engine/answers/StatusSnapshot.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Hands JSON built on the spot to the readers of the status, plan and job answers and checks the
// fields that come out. parseTable runs three groups in turn; each builds its own answers and
// shares no state with the others, so their order is free. goingPaths reduces a plan to the paths
// of the rows going() returns, so one list comparison covers both which rows go and their order.
// Each optional is tested before it is read, so a reader that returns nothing fails its check
// instead of being dereferenced.
QStringList goingPaths(const FilesPlan& plan)
{
    QStringList found;
    for (const FilesPlan::File& row : plan.going())
        found.append(row.path);
    return found;
}

void statusRows()
{
    // The third argument is the job flag that filesJob has to give back: true here, false for the
    // older server below.
    const std::optional<StatusSnapshot> on = FilesSelftest::status(FilesSelftest::filesBlock(), u"ready"_s, true);
    const QStringList exts{u".docx"_s, u".txt"_s, u".md"_s, u".pdf"_s};
    FilesSelftest::check(on && on->files && on->files->enabled && on->files->exts == exts && on->files->maxFiles == 50
                             && on->filesJob,
                         u"parse: status.files and files_job are read"_s);

    const std::optional<StatusSnapshot> older = FilesSelftest::status(std::nullopt, u"ready"_s, false);
    FilesSelftest::check(older && !older->files && !older->filesJob, u"parse: an older server offers nothing"_s);

    const std::optional<QJsonValue> off = FilesSelftest::json(u"{\"enabled\": false}"_s);
    const std::optional<QJsonValue> notObject = FilesSelftest::json(u"\"x\""_s);
    const std::optional<FilesInfo> offBlock = off ? FilesInfo::fromJson(*off) : std::nullopt;
    // The literal must itself have parsed; otherwise there would be nothing for the reader to
    // refuse and the check would pass without trying it.
    const bool notRead = notObject && !FilesInfo::fromJson(*notObject);
    FilesSelftest::check(offBlock && !offBlock->enabled && notRead, u"parse: files off, and not an object is nothing"_s);
}

void planRows()
{
    const std::optional<FilesPlan> plan = FilesPlan::fromJson(FilesSelftest::planJSON(FilesSelftest::paths()));
    // Four files go in and three come out: the one at index 2 carries an error and is left out,
    // while the one at index 3 is unchanged and still goes.
    const QStringList going{u"/x/a.docx"_s, u"/x/b.pdf"_s, u"/x/d.md"_s};
    FilesSelftest::check(plan && plan->files.size() == 4 && goingPaths(*plan) == going && plan->hasPDF()
                             && plan->totalChars == 41200 && plan->totalPresses == 3,
                         u"parse: the plan's files, what goes (the unchanged one too), the totals"_s);
    // The size is tested again so that indexing rows 2 and 3 does not depend on the check above
    // having held.
    FilesSelftest::check(plan && plan->files.size() >= 4 && plan->files[3].unchanged
                             && plan->files[2].error == u"files_error_unsupported"_s && !plan->files[2].unchanged,
                         u"parse: a file saved as it is, a file left out"_s);

    // This row has neither an unchanged flag nor a name, so both must be derived: 0 paragraphs to
    // write makes it unchanged, and /x/e.txt gives e.txt.
    const QJsonObject row{{u"path"_s, u"/x/e.txt"_s},
                          {u"chars"_s, 10},
                          {u"presses"_s, 0},
                          {u"write_paragraphs"_s, 0},
                          {u"error"_s, QJsonValue(QJsonValue::Null)}};
    const std::optional<FilesPlan> one = FilesPlan::fromJson(QJsonObject{{u"files"_s, QJsonArray{row}}});
    FilesSelftest::check(one && one->files.size() == 1 && one->files[0].unchanged && one->files[0].name == u"e.txt"_s,
                         u"parse: write_paragraphs 0 is saved as it is, without the flag too; the name from the path"_s);

    FilesPlan refused;
    refused.refusal = u"files_error_too_many"_s;
    FilesSelftest::check(!FilesPlan::fromJson(QJsonObject{{u"nothing"_s, 1}}) && refused.going().empty(),
                         u"parse: not a plan is nothing; a refused list cannot start"_s);
}

void jobRows()
{
    // The saved copy is "a 2.docx" beside the source "a.docx", so outPath can only be right if it
    // is read from the row and not rebuilt from the path.
    const QJsonArray rows{FilesSelftest::jobFile(u"/x/a.docx"_s, u"saved"_s, u"/x/a 2.docx"_s),
                          FilesSelftest::jobFile(u"/x/b.pdf"_s, u"running"_s),
                          FilesSelftest::jobFile(u"/x/d.md"_s, u"waiting"_s)};
    const QJsonObject running{{u"state"_s, u"running"_s},
                              {u"error"_s, QJsonValue(QJsonValue::Null)},
                              {u"total_files"_s, 3},
                              {u"done_files"_s, 1},
                              {u"files"_s, rows}};
    const std::optional<FilesJob> job = FilesJob::fromJson(running);
    const bool ended = job && (job->state == u"done"_s || job->state == u"stopped"_s || job->state == u"error"_s);
    FilesSelftest::check(job && job->state == u"running"_s && !ended && job->saved() == 1 && !job->files.empty()
                             && job->files[0].outPath == u"/x/a 2.docx"_s && job->totalFiles == 3 && job->doneFiles == 1,
                         u"parse: the job, its files and where the saved one went"_s);
    // An empty file list does not stand in for the state: without it the whole answer is refused,
    // not read as a job with no files.
    FilesSelftest::check(!FilesJob::fromJson(QJsonObject{{u"files"_s, QJsonArray()}}),
                         u"parse: a job without a state is nothing"_s);
}

} // namespace

void FilesSelftest::parseTable()
{
    statusRows();
    planRows();
    jobRows();
}
