#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The UI language: one of the languages the copy ships in, chosen once per process from the
// system's preferred languages. Separate from the writing language.
class AppLanguage
{
public:
    AppLanguage() = delete;

    struct Resolution
    {
        QString code;          // spelled as in the available list
        QString rule;          // "exact", "alias", "shortened", "language", "default-en", "default-ja"
        QString tag;           // the preferred tag that decided, as given; empty for the defaults
        QStringList preferred; // everything that was examined

        bool operator==(const Resolution&) const = default;

        // The launch line: "language: resolved=… rule=… tag=… preferred=[…]".
        QString logLine() const;
    };

    // The UI languages, in order: earlier codes win ties of the "language" rule.
    static const QStringList& available();
    // Lower-case tags that stand for a code of another spelling: Chinese without a script
    // follows the region's usual script.
    static const QHash<QString, QString>& aliases();

    // Pure: the first preferred tag that matches an available code decides. Tags compare
    // case-insensitively and split only on "-".
    static Resolution resolve(const QStringList& preferred, const QStringList& available);

    // The system's preferred languages: the user's own tags first, then the toolkit's list.
    static QStringList systemPreferred();
    // The user's tags as written ("zh_Hant.UTF-8" as "zh-Hant"): LANGUAGE's list when it is set,
    // else the first of LC_ALL, LC_MESSAGES and LANG that is set; "C" and "POSIX" name none.
    // The toolkit's list follows, without a tag given twice. The toolkit expands each tag into
    // its likely forms and may list another form first ("zh-Hant" comes back "zh-TW" first),
    // which would turn a tag that names a catalogue exactly into an alias of it.
    static QStringList preferredFrom(const QString& language, const QStringList& locales, const QStringList& toolkit);

    // Resolved once, on first use, and fixed for the life of the process.
    static const Resolution& currentResolution();
    static QString current();
};
