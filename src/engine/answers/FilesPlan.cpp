/*
 * Reads the engine's plan for the picked documents and answers questions about it. The questions
 * hasPDF and rewritten both go through going(), so a refusal or a row's error is taken into
 * account in one place. Each call to going() copies the matching rows.
 */
#include "engine/answers/FilesPlan.h"

#include "core/JsonRead.h"
#include "engine/answers/FilesRules.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<FilesPlan::File> FilesPlan::File::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto path = FilesRules::nonEmptyText(o->value("path"_L1));
    if (!path)
        return std::nullopt;
    File f;
    f.path = *path;
    f.name = FilesRules::nonEmptyText(o->value("name"_L1)).value_or(FilesRules::lastComponent(*path));
    // An extension sent by the engine is kept as it is, even when empty; only a missing one is
    // taken from the path.
    f.ext = JsonRead::text(*o, "ext"_L1).value_or(FilesRules::dottedExtension(*path));
    f.chars = FilesRules::amount(o->value("chars"_L1));
    f.presses = FilesRules::amount(o->value("presses"_L1));
    f.error = FilesRules::nonEmptyText(o->value("error"_L1));
    // A row with an error is never unchanged; otherwise no paragraph to write also means unchanged.
    if (!f.error) {
        // A missing write_paragraphs is an empty optional, which does not equal 0, so it does not
        // mark the row unchanged.
        f.unchanged = JsonRead::flag(*o, "unchanged"_L1).value_or(false)
            || FilesRules::count(o->value("write_paragraphs"_L1)) == 0;
    }
    f.pdfCutPages = FilesRules::pages(o->value("pdf_cut_pages"_L1));
    return f;
}

std::vector<FilesPlan::File> FilesPlan::going() const
{
    std::vector<File> out;
    // A refusal stops the whole plan, even when its rows carry no errors.
    if (refusal)
        return out;
    std::copy_if(files.begin(), files.end(), std::back_inserter(out), [](const File& f) { return !f.error; });
    return out;
}

bool FilesPlan::hasPDF() const
{
    const auto rows = going();
    // Lower-cased here because ext keeps its spelling: "/a/B.PDF" may give ".PDF".
    return std::any_of(rows.begin(), rows.end(), [](const File& f) { return f.ext.toLower() == u".pdf"_s; });
}

qint64 FilesPlan::rewritten() const
{
    const auto rows = going();
    // Narrower than going(): a row without an error but with 0 presses goes, yet is not counted.
    return std::count_if(rows.begin(), rows.end(), [](const File& f) { return f.presses > 0; });
}

std::optional<FilesPlan> FilesPlan::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto rows = JsonRead::list(*o, "files"_L1);
    // A missing list rejects the answer, whereas an empty one gives a plan without rows.
    if (!rows)
        return std::nullopt;
    FilesPlan plan;
    for (const QJsonValue& element : *rows) {
        if (auto row = File::fromJson(element))
            plan.files.push_back(std::move(*row));
    }
    // The totals are the engine's own and are not added up from the rows, so they may include rows
    // dropped above.
    plan.totalChars = FilesRules::amount(o->value("total_chars"_L1));
    plan.totalPresses = FilesRules::amount(o->value("total_presses"_L1));
    return plan;
}
