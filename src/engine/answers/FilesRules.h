#pragma once

#include "engine/answers/FilesJob.h"
#include "engine/answers/FilesPlan.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

// Reading rules shared by the file plan, job and status-block readers, and the text rules of
// file rows: which copy key each text of a job uses and which values fill it.
class FilesRules
{
public:
    FilesRules() = delete;

    // A copy key and the values of its named placeholders (numbers already written grouped).
    struct Line
    {
        QString key;
        QHash<QString, QString> vars;
        bool operator==(const Line&) const = default;
    };

    // The state line of a running row: pieces, else parts, else plain "busy".
    static Line progress(const FilesJob::File& row);
    // The state line of any row; `has` says whether the catalogue holds a text for a key.
    static Line stateLine(const FilesJob::File& row, const FilesJob& job,
                          const std::function<bool(const QString&)>& has = {});
    // The reason shown under a failed or partly saved row; none when it is the job's own.
    static std::optional<QString> rowReason(const FilesJob::File& row, const FilesJob& job);
    // The summary of an ended job.
    static Line summary(const FilesJob& job);
    // The row offers to show its saved document: the job has ended and the row was saved.
    static bool reveals(const FilesJob::File& row, const FilesJob& job);
    // The job has ended: done, stopped or failed as a whole.
    static bool ended(const FilesJob& job);
    // The row's document is not and will not be written (failed, stopped or skipped): no line
    // about what was written goes under it.
    static bool notWritten(const FilesJob::File& row);
    // The pages a PDF was cut to, said under a result row that is or will be saved.
    static std::optional<qint64> pdfCutLine(const FilesJob::File& row);
    // The same in the question, under a row that goes.
    static std::optional<qint64> pdfCutLine(const FilesPlan::File& row);
    // The key the question shows for a row's reason: an older engine's long reason is the list's
    // short one.
    static QString questionReason(const QString& reason);

    // A whole JSON number that fits 64 bits; true and false read as 1 and 0.
    static std::optional<qint64> count(const QJsonValue& v);
    // A count never below 0 (values below 1 read as 0); absent reads as 0.
    static qint64 amount(const QJsonValue& v);
    // A whole JSON number that fits 64 bits, never a boolean.
    static std::optional<qint64> whole(const QJsonValue& v);
    // A strict count above 0.
    static std::optional<qint64> pages(const QJsonValue& v);
    // A string of at least one character.
    static std::optional<QString> nonEmptyText(const QJsonValue& v);

    // The last component of a path, trailing slashes ignored.
    static QString lastComponent(const QString& path);
    // "." followed by the path's extension; "." alone when it has none.
    static QString dottedExtension(const QString& path);
};
