/*
 * Builds a file job in two ways: from the engine's answer, or from rows the application supplies.
 * The constructor derives the counts from its rows, whereas fromJson takes the engine's counts and
 * falls back on the rows for the total and the partial count. State words are stored as they come
 * and compared as plain text, so an unknown word passes through.
 */
#include "engine/answers/FilesJob.h"

#include "core/JsonRead.h"
#include "engine/answers/FilesRules.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

qint64 rowsIn(const std::vector<FilesJob::File>& files, const QString& state)
{
    return std::count_if(files.begin(), files.end(), [&](const FilesJob::File& f) { return f.state == state; });
}

} // namespace

// Only the path is required; every other field has a fallback or stays unset, so one odd value
// does not cost the row.
std::optional<FilesJob::File> FilesJob::File::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto path = FilesRules::nonEmptyText(o->value("path"_L1));
    if (!path)
        return std::nullopt;
    File f;
    f.path = *path;
    // Without a name, "/docs/a.txt" is shown as "a.txt".
    f.name = FilesRules::nonEmptyText(o->value("name"_L1)).value_or(FilesRules::lastComponent(*path));
    f.state = JsonRead::text(*o, "state"_L1).value_or(u"waiting"_s);
    // The four progress numbers read as 0 when missing or negative, which the progress line takes
    // as no such detail.
    f.piece = FilesRules::amount(o->value("piece"_L1));
    f.pieces = FilesRules::amount(o->value("pieces"_L1));
    f.part = FilesRules::amount(o->value("part"_L1));
    f.parts = FilesRules::amount(o->value("parts"_L1));
    f.outPath = FilesRules::nonEmptyText(o->value("out_path"_L1));
    f.unchanged = JsonRead::flag(*o, "unchanged"_L1).value_or(false);
    f.error = FilesRules::nonEmptyText(o->value("error"_L1));
    f.pdfCutPages = FilesRules::pages(o->value("pdf_cut_pages"_L1));
    f.keptParagraphs = FilesRules::pages(o->value("kept_paragraphs"_L1));
    f.outEncoding = FilesRules::nonEmptyText(o->value("out_encoding"_L1));
    return f;
}

FilesJob::FilesJob(QString state, std::optional<QString> error, std::vector<File> files, bool local)
    : state(std::move(state))
    , error(std::move(error))
    , files(std::move(files))
    , local(local)
{
    // The parameters share the members' names and files has been moved from, so this-> is needed
    // to reach the filled vector.
    totalFiles = static_cast<qint64>(this->files.size());
    // Anything but waiting or running counts as done, failed and skipped rows included: saved,
    // failed and running give 2.
    doneFiles = std::count_if(this->files.begin(), this->files.end(), [](const File& f) {
        return f.state != u"waiting"_s && f.state != u"running"_s;
    });
    partial = rowsIn(this->files, u"partial"_s);
}

qint64 FilesJob::saved() const
{
    // Counted from the rows, not from the partial field, which may hold the engine's own number.
    return rowsIn(files, u"saved"_s) + rowsIn(files, u"partial"_s);
}

std::optional<FilesJob> FilesJob::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto state = JsonRead::text(*o, "state"_L1);
    if (!state)
        return std::nullopt;
    FilesJob job;
    job.state = *state;
    job.error = FilesRules::nonEmptyText(o->value("error"_L1));
    for (const QJsonValue& element : JsonRead::list(*o, "files"_L1).value_or(QJsonArray())) {
        if (auto row = File::fromJson(element))
            job.files.push_back(std::move(*row));
    }
    // The fallback counts the rows that could be read, so a dropped row is not in it.
    job.totalFiles = FilesRules::count(o->value("total_files"_L1)).value_or(static_cast<qint64>(job.files.size()));
    job.doneFiles = FilesRules::count(o->value("done_files"_L1)).value_or(0);
    // A negative number becomes 0, but a missing value or a boolean falls back to counting the
    // partial rows.
    const auto partial = FilesRules::whole(o->value("partial"_L1));
    job.partial = partial ? std::max<qint64>(*partial, 0) : rowsIn(job.files, u"partial"_s);
    return job;
}
