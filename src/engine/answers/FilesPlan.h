#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

// The engine's reading of the picked documents, the answer of POST "/api/files/plan". The
// application also builds plans itself: rows for dropped folders, or a plan that only refuses.
struct FilesPlan
{
    // One planned document.
    struct File
    {
        QString path; // never empty
        QString name;
        QString ext; // verbatim, may be empty
        qint64 chars = 0;
        qint64 presses = 0;
        bool unchanged = false; // never with an error
        std::optional<QString> error; // copy key: why the document will not be rewritten
        std::optional<qint64> pdfCutPages;

        // None unless an object with a non-empty "path".
        static std::optional<File> fromJson(const QJsonValue& json);
        bool operator==(const File&) const = default;
    };

    std::vector<File> files;
    qint64 totalChars = 0;
    qint64 totalPresses = 0;
    std::optional<QString> refusal; // set only by the application: the plan cannot start

    // The rows that will be rewritten: none under a refusal, else every row without an error.
    std::vector<File> going() const;
    // Some going row is a PDF document.
    bool hasPDF() const;
    // The going rows that need at least one press.
    qint64 rewritten() const;

    // None unless an object with a "files" array; unreadable rows are dropped.
    static std::optional<FilesPlan> fromJson(const QJsonValue& json);

    bool operator==(const FilesPlan&) const = default;
};
