#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reading rules shared by the file plan, job and status-block readers.
class FilesRules
{
public:
    FilesRules() = delete;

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
