#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

// The state of the running or finished file job, the answer of GET "/api/files/job", or a job
// the application made itself (a refused start, a lost job).
struct FilesJob
{
    // One document of the job.
    struct File
    {
        QString path; // never empty
        QString name;
        QString state = QStringLiteral("waiting"); // verbatim
        qint64 piece = 0;
        qint64 pieces = 0;
        qint64 part = 0;
        qint64 parts = 0;
        std::optional<QString> outPath;
        bool unchanged = false;
        std::optional<QString> error;
        std::optional<qint64> pdfCutPages;
        // Paragraphs the engine left as they were (it could not place their inline parts).
        std::optional<qint64> keptParagraphs;
        // The encoding the output was written in, when the source's could not hold the text.
        std::optional<QString> outEncoding;

        // None unless an object with a non-empty "path".
        static std::optional<File> fromJson(const QJsonValue& json);
        bool operator==(const File&) const = default;
    };

    QString state; // "running", "done", "stopped", "error", "idle"; verbatim
    std::optional<QString> error;
    qint64 totalFiles = 0;
    qint64 doneFiles = 0;
    std::vector<File> files;
    bool local = false; // made by the application; stands for no engine job
    qint64 partial = 0;

    FilesJob() = default;
    // A job of the application's own: the counts are worked out from the rows.
    FilesJob(QString state, std::optional<QString> error, std::vector<File> files, bool local);

    // The rows saved in whole or in part.
    qint64 saved() const;

    // None unless an object with a string "state".
    static std::optional<FilesJob> fromJson(const QJsonValue& json);

    bool operator==(const FilesJob&) const = default;
};
