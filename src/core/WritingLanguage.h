#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The writing language ("ja" or "en"): forced by "--writing-lang", else the user's last choice.
// Read afresh at every use; nothing is cached. The forms taking an argument list are the same
// rules over a given list instead of the process's own.
class WritingLanguage
{
public:
    WritingLanguage() = delete;

    static std::optional<QString> forced();
    static std::optional<QString> forced(const QStringList& arguments);

    // The forced language, else the stored one when offered, else "ja".
    static QString stored();
    static QString stored(const QStringList& arguments);

    // Keeps the user's choice; ignored while forced or for a language not offered.
    static void store(const QString& code);
    static void store(const QString& code, const QStringList& arguments);

    // The languages a picker shows: those offered, plus the current one.
    static QStringList choices(const QString& current);
};
