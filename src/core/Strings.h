#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One loaded copy catalogue: the texts of one catalogue ("app_strings" or "onboarding_page") in
// one UI language. Immutable once built; safe to read from any thread.
//
// Only keys of the catalogue's required list enter it, so every key that code looks up must be in
// that list. Code looks a key up by literal in one form, which a test finds in src/ and checks
// against the required lists:
//     strings.t(u"menu_quit"_s)            strings.fill(u"took_pattern"_s, vars)
//     copy.t(u"intro_h1"_s)                copy.fill(u"task_h1_pattern"_s, vars)
// A receiver whose name ends in "strings" (any case) is the application catalogue, one whose
// name ends in "copy" is the style-training catalogue; any other receiver must name a key of
// either list. Keys built at run time ("kp_use_" + use) are not checked this way.
class Strings
{
public:
    // Where a load looks for the files and where it logs; tests give their own folders.
    struct Sources {
        // The development file of a catalogue name and language code.
        std::function<QString(const QString& name, const QString& code)> development;
        // The bundle's file of that name and code, when the bundle has one.
        std::function<std::optional<QString>(const QString& name, const QString& code)> bundled;
        // An embedded-engine build reads only the bundle's copy.
        bool embedded = false;
        std::function<void(const QString& line)> log;

        // The application's own folders and log.
        static Sources app();
    };

    // Finds and reads a catalogue for the language, falling back through "en" and "ja", and
    // fills what a translation lacks from the Japanese catalogue. Never fails; reads files
    // synchronously, so it belongs on a background thread.
    static Strings load(const QString& name, const QStringList& required, const QString& language);
    static Strings load(const QString& name, const QStringList& required, const QString& language,
                        const Sources& sources);

    // Reads one file. An unreadable or unparsable file gives an empty map and a read error; a
    // top level that is not an object gives an empty map and no read error.
    Strings(const QString& path, const QString& origin, const QString& language,
            const QStringList& required);
    // Builds a catalogue from a key-to-text map.
    Strings(const QHash<QString, QString>& raw, const QString& origin, const QString& language,
            const QStringList& required, const std::optional<QString>& readError);

    // This catalogue with its missing keys filled from another one (the Japanese one); texts
    // this catalogue has are never replaced.
    Strings backed(const Strings& other) const;

    // The text of a key, with "{lang}" naming the stored writing language; "〔copy:key〕" when
    // the catalogue has no text for the key, and the key itself while it is the placeholder.
    QString t(const QString& key) const;
    // The text of a key with its plural blocks resolved and its "{name}" placeholders filled.
    QString fill(const QString& key, const QHash<QString, QString>& vars) const;
    // The text of a key as the title of a menu entry: the first letter raised by the rules of the
    // catalogue's language, as a menu writes it ("japonés" in running text, "Japonés" as an
    // entry). A key without text reads as t gives it.
    QString menuTitle(const QString& key) const;

    const QHash<QString, QString>& values() const { return m_values; }
    const QStringList& missing() const { return m_missing; }
    const QStringList& borrowed() const { return m_borrowed; }
    const std::optional<QString>& readError() const { return m_readError; }
    bool loaded() const { return m_loaded; }
    const QString& origin() const { return m_origin; }
    // The language of the file actually read; it picks the plural rules.
    const QString& language() const { return m_language; }

    // The required keys of "app_strings": the general, key-point and split-rewrite lists, then
    // the file-rewriting keys.
    static const QStringList& required();
    // The empty catalogue held until the real one is loaded; each key's text is the key.
    static const Strings& placeholder();

    // The text shown for a key without text.
    static QString missingText(const QString& key);

private:
    Strings() = default;

    QHash<QString, QString> m_values;
    QStringList m_missing;
    QStringList m_borrowed;
    std::optional<QString> m_readError;
    bool m_loaded = false;
    QString m_origin;
    QString m_language;
};
