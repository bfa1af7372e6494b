#pragma once

#include <QString>
#include <QStringList>

// Which entries the open panel for documents offers: folders to look inside, and files whose
// extension the engine reads, whatever the extension's case.
class FilesPickFilter
{
public:
    // Each with its leading dot, in lower case, as the status's "files" block gives them.
    explicit FilesPickFilter(QStringList exts);

    const QStringList& exts() const { return m_exts; }

    // Whether the panel lets the user choose (a file) or open (a folder) this path.
    bool shouldEnable(const QString& path) const;
    // The same for a path whose kind is already known.
    bool shouldEnable(const QString& path, bool isDirectory) const;

private:
    QStringList m_exts;
};
