// Round two of the answer readers: PDF page cuts, partly saved rows, and the start's suffixes.
#include "selfcheck/account/files/FilesSelftest.h"

#include "engine/Backend.h"
#include "engine/answers/FilesJob.h"
#include "engine/answers/FilesPlan.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Checks the finer rules of the plan and job readers, and the body that starts a job.
// round2ParseTable runs three independent groups on values built in place; nothing is sent to an
// engine. pdfRow takes the page cut as a raw JSON value, so one helper can give a number, null or
// a boolean, and it leaves the error null so that the cut is the field under test.
QJsonObject pdfRow(const QString& path, qint64 chars, qint64 presses, const QJsonValue& cut)
{
    return QJsonObject{{u"path"_s, path},
                       {u"ext"_s, u".pdf"_s},
                       {u"chars"_s, chars},
                       {u"presses"_s, presses},
                       {u"pdf_cut_pages"_s, cut},
                       {u"error"_s, QJsonValue(QJsonValue::Null)}};
}

void pageCounts()
{
    // The totals agree with the rows: 90000 and three times 1000 characters make 93000, and 3 + 1
    // + 1 + 1 presses make 6.
    const QJsonObject answer{{u"files"_s, QJsonArray{pdfRow(u"/x/a.pdf"_s, 90000, 3, 400),
                                                     pdfRow(u"/x/b.pdf"_s, 1000, 1, QJsonValue(QJsonValue::Null)),
                                                     pdfRow(u"/x/c.pdf"_s, 1000, 1, true),
                                                     pdfRow(u"/x/d.pdf"_s, 1000, 1, 0)}},
                             {u"total_chars"_s, 93000},
                             {u"total_presses"_s, 6}};
    const std::optional<FilesPlan> plan = FilesPlan::fromJson(answer);
    // Stays empty when the plan cannot be read, and so cannot match the four expected entries.
    QList<std::optional<qint64>> cuts;
    if (plan) {
        for (const FilesPlan::File& row : plan->files)
            cuts.append(row.pdfCutPages);
    }
    // One entry for each row, in order. Only 400 survives: true must not be read as 1, and 0 must
    // not become a cut after no pages.
    const QList<std::optional<qint64>> expected{400, std::nullopt, std::nullopt, std::nullopt};
    FilesSelftest::check(plan && cuts == expected,
                         u"parse 2: pdf_cut_pages is a page count above zero; null, true and 0 are none"_s);
}

void partlySaved()
{
    // Written out by hand because this row needs a page cut and an error beside its output path,
    // which the jobFile calls here do not pass.
    const QJsonObject partRow{{u"path"_s, u"/x/b.pdf"_s},
                              {u"state"_s, u"partial"_s},
                              {u"out_path"_s, u"/x/b-out.docx"_s},
                              {u"pdf_cut_pages"_s, 400},
                              {u"error"_s, u"files_error_failed"_s}};
    // The job ends in error, yet two copies were written: saved() has to count the saved row and
    // the partial one and leave out the skipped one, giving 2, while partial is 1.
    const QJsonObject ended{{u"state"_s, u"error"_s},
                            {u"error"_s, u"files_error_failed"_s},
                            {u"partial"_s, 1},
                            {u"files"_s, QJsonArray{FilesSelftest::jobFile(u"/x/a.docx"_s, u"saved"_s,
                                                                           u"/x/a-out.docx"_s),
                                                    partRow, FilesSelftest::jobFile(u"/x/d.md"_s, u"skipped"_s)}}};
    const std::optional<FilesJob> job = FilesJob::fromJson(ended);
    const bool rows = job && job->files.size() == 3;
    // The partly saved row may keep its own state or be turned into "saved"; either is accepted,
    // as long as the counts and its page cut hold. The first row has no cut and must not pick up
    // the 400.
    FilesSelftest::check(rows && job->partial == 1 && job->saved() == 2
                             && (job->files[1].state == u"saved"_s || job->files[1].state == u"partial"_s)
                             && job->files[1].pdfCutPages == 400 && !job->files[0].pdfCutPages,
                         u"parse 2: a row saved partly is saved, the job's partial count, a row's pdf_cut_pages"_s);

    // No "partial" field here, so the reader has to count the rows itself: two partial rows give
    // partial 2, and saved() is 2 as well because partial copies count as saved.
    const QJsonObject stopped{
        {u"state"_s, u"stopped"_s},
        {u"files"_s, QJsonArray{FilesSelftest::jobFile(u"/x/a.docx"_s, u"partial"_s, u"/x/a-out.docx"_s),
                                FilesSelftest::jobFile(u"/x/b.pdf"_s, u"partial"_s, u"/x/b-out.docx"_s)}}};
    const std::optional<FilesJob> counted = FilesJob::fromJson(stopped);
    FilesSelftest::check(counted && counted->partial == 2 && counted->saved() == 2,
                         u"parse 2: without the job's count, the partly saved rows are counted"_s);
}

void startSuffixes()
{
    const QStringList paths{u"/x/a.docx"_s};
    // The two marks differ, so a body that swapped them would fail the check.
    const QJsonObject both = Backend::filesStartBody(paths, u"ja"_s, u"_s"_s, u"_p"_s);
    // With no marks the keys must be absent altogether; a key holding null or an empty text would
    // still be found by contains().
    const QJsonObject neither = Backend::filesStartBody(paths, u"ja"_s, std::nullopt, std::nullopt);
    FilesSelftest::check(both.value(u"suffix"_s) == QJsonValue(u"_s"_s)
                             && both.value(u"suffix_partial"_s) == QJsonValue(u"_p"_s)
                             && !neither.contains(u"suffix"_s) && !neither.contains(u"suffix_partial"_s),
                         u"parse 2: the start sends suffix_partial next to suffix, and neither when the copy has none"_s);
}

} // namespace

void FilesSelftest::round2ParseTable()
{
    pageCounts();
    partlySaved();
    startSuffixes();
}
