#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// An installed application as the desktop knows it: an XDG desktop entry ("<id>.desktop" in the
// applications folders). It is how another application is found, asked which file types it
// opens, and started with a file.
class DesktopEntry
{
public:
    // The entry with this desktop-file id, searched in the user's and then the system's
    // applications folders; none when no readable application entry is there, or it is hidden.
    static std::optional<DesktopEntry> find(const QString& desktopId);
    // The entry in this file; none when it is unreadable or no application entry.
    static std::optional<DesktopEntry> read(const QString& path);
    static std::optional<DesktopEntry> parse(const QString& path, const QByteArray& text);

    const QString& path() const { return m_path; }
    // The "MimeType" list.
    QStringList mimeTypes() const;

    // The program and its arguments that open `file`, from the "Exec" line: the file goes in
    // for the file or URL field code as one argument, never through a shell; a line without
    // such a code gets the file at the end. None when the line is missing or badly quoted.
    std::optional<QStringList> commandFor(const QString& file) const;

    // Starts the program with the file, detached; none on success, else why.
    std::optional<QString> launch(const QString& file) const;

private:
    DesktopEntry(QString path, QMap<QString, QString> values);

    QString value(const QString& key) const { return m_values.value(key); }

    QString m_path;
    QMap<QString, QString> m_values;   // the "[Desktop Entry]" group, unescaped
};
