#include "files/FilesPickFilter.h"

#include "engine/answers/FilesRules.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

FilesPickFilter::FilesPickFilter(QStringList exts)
    : m_exts(std::move(exts))
{
}

bool FilesPickFilter::shouldEnable(const QString& path) const
{
    // A path that cannot be read is judged by its name, as a file.
    const QFileInfo info(path);
    return shouldEnable(path, info.exists() && info.isDir());
}

bool FilesPickFilter::shouldEnable(const QString& path, bool isDirectory) const
{
    if (isDirectory)
        return true;
    const QString ext = FilesRules::dottedExtension(path);
    // "." alone: a name without an extension is never offered.
    return ext.size() > 1 && m_exts.contains(ext.toLower());
}
