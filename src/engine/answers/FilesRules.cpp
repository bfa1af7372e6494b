/*
 * Holds the shared rules for reading file answers and for wording them. The reading half builds on
 * two number readers, count, which lets booleans through, and whole, which does not; amount and
 * pages add their lower bounds to these. The wording half looks at a row, and often its job, and
 * returns a copy key with its values rather than finished text. stateLine, rowReason and summary
 * have to agree, since a failure shared with the job is reported for the job and not repeated on
 * the row.
 */
#include "engine/answers/FilesRules.h"

#include "core/Fmt.h"
#include "core/JsonRead.h"

#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<qint64> FilesRules::count(const QJsonValue& v)
{
    return JsonRead::whole<qint64>(v, JsonRead::Bools::Accept);
}

qint64 FilesRules::amount(const QJsonValue& v)
{
    // Missing, fractional and negative values all end as 0, so callers cannot tell them from a
    // real 0.
    const auto n = count(v);
    return n && *n >= 1 ? *n : 0;
}

std::optional<qint64> FilesRules::whole(const QJsonValue& v)
{
    return JsonRead::whole<qint64>(v, JsonRead::Bools::Refuse);
}

std::optional<qint64> FilesRules::pages(const QJsonValue& v)
{
    // Here 0 means there is nothing to tell, so it becomes none, as does a boolean.
    const auto n = whole(v);
    if (!n || *n <= 0)
        return std::nullopt;
    return n;
}

std::optional<QString> FilesRules::nonEmptyText(const QJsonValue& v)
{
    auto text = JsonRead::text(v);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

QString FilesRules::lastComponent(const QString& path)
{
    QString trimmed = path;
    // "/a/b//" is cut to "/a/b", while "///" stops at "/" because the last character is kept.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed == u"/"_s)
        return trimmed;
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole name.
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QString FilesRules::dottedExtension(const QString& path)
{
    const QString name = lastComponent(path);
    // A leading dot names a hidden file, not an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers both no dot (-1, "README") and a leading one (0, ".profile").
    if (dot <= 0)
        return u"."_s;
    // Only the last part counts: "a.tar.gz" gives ".gz", and a name ending in a dot gives "."
    // alone.
    return u"."_s + name.mid(dot + 1);
}

namespace {

QString grouped(qint64 n)
{
    return Fmt::integer(n);
}

} // namespace

FilesRules::Line FilesRules::progress(const FilesJob::File& row)
{
    // A single piece is not worth a count, so the line starts at two. Positions are raised to at
    // least 1: piece 0 of 4 reads as 1 of 4.
    if (row.pieces >= 2)
        return {u"files_state_running"_s,
                {{u"piece"_s, grouped(std::max<qint64>(row.piece, 1))},
                 {u"pieces"_s, grouped(row.pieces)},
                 {u"part"_s, grouped(std::max<qint64>(row.part, 1))},
                 {u"parts"_s, grouped(std::max<qint64>(row.parts, 1))}}};
    if (row.parts >= 2)
        return {u"files_state_running_parts"_s,
                {{u"parts"_s, grouped(row.parts)}, {u"part"_s, grouped(std::max<qint64>(row.part, 1))}}};
    // A row's state, as a state reads; the busy sentence asks a person to wait and is none.
    return {u"rewriting"_s, {}};
}

FilesRules::Line FilesRules::stateLine(const FilesJob::File& row, const FilesJob& job,
                                       const std::function<bool(const QString&)>& has)
{
    const QString& state = row.state;
    if (state == u"running"_s)
        return progress(row);
    if (state == u"saved"_s)
        return {row.unchanged ? u"files_state_unchanged"_s : u"files_state_saved"_s, {}};
    if (state == u"partial"_s)
        return {u"files_state_partial"_s, {}};
    if (state == u"failed"_s) {
        // Failed with the whole job's reason: never written, and the reason stands once above the
        // summary. A job of our own making cannot say what the engine saved before it went quiet.
        const QString notWritten = u"files_state_not_written"_s;
        // An empty `has` counts as the text being present; it is tested first because calling an
        // empty std::function throws.
        const bool jobsReason = !job.local && job.state == u"error"_s && row.error && job.error
            && *row.error == *job.error && (!has || has(notWritten));
        return {jobsReason ? notWritten : u"files_state_failed"_s, {}};
    }
    if (state == u"stopped"_s)
        return {u"files_state_stopped"_s, {}};
    if (state == u"skipped"_s)
        return {u"files_state_skipped"_s, {}};
    // An unknown state word ends up here too and reads as waiting.
    return {u"files_state_waiting"_s, {}};
}

std::optional<QString> FilesRules::rowReason(const FilesJob::File& row, const FilesJob& job)
{
    if (row.state != u"failed"_s && row.state != u"partial"_s)
        return std::nullopt;
    if (!row.error)
        return std::nullopt;
    // Mirrors the comparison in stateLine, but without its check for a local job: a reason equal
    // to the job's is left out there as well.
    if (job.state == u"error"_s && job.error && *job.error == *row.error)
        return std::nullopt;
    return row.error;
}

FilesRules::Line FilesRules::summary(const FilesJob& job)
{
    // The saved number includes partly saved rows: 3 saved and 1 partial out of 5 give total 5,
    // saved 4 and partial 1.
    Line line{u"files_done_summary"_s, {{u"total"_s, grouped(job.totalFiles)}, {u"saved"_s, grouped(job.saved())}}};
    if (job.partial >= 1) {
        line.key = u"files_done_summary_partial"_s;
        line.vars.insert(u"partial"_s, grouped(job.partial));
    }
    return line;
}

bool FilesRules::reveals(const FilesJob::File& row, const FilesJob& job)
{
    // The job must have ended first, so a row saved early in a running job is not offered yet, and
    // one without an output path is not offered at all.
    return ended(job) && (row.state == u"saved"_s || row.state == u"partial"_s) && row.outPath.has_value();
}

bool FilesRules::ended(const FilesJob& job)
{
    return job.state == u"done"_s || job.state == u"stopped"_s || job.state == u"error"_s;
}

bool FilesRules::notWritten(const FilesJob::File& row)
{
    return row.state == u"failed"_s || row.state == u"stopped"_s || row.state == u"skipped"_s;
}

std::optional<qint64> FilesRules::pdfCutLine(const FilesJob::File& row)
{
    // Waiting and running rows keep the line, since they may still be saved.
    return notWritten(row) ? std::nullopt : row.pdfCutPages;
}

std::optional<qint64> FilesRules::pdfCutLine(const FilesPlan::File& row)
{
    return row.error ? std::nullopt : row.pdfCutPages;
}

QString FilesRules::questionReason(const QString& reason)
{
    // Only this one key is swapped; other reasons pass through unchanged.
    return reason == u"input_not_writing_lang"_s ? u"files_error_not_writing_lang"_s : reason;
}
