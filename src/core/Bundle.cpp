/*
 * Derives the paths of an application bundle from one cleaned folder and looks at the disk again
 * at each call, caching nothing. Resource lookups go through resourcesDir() and insideResources(),
 * so without a "resources" folder they all come back empty. resource() also requires the file
 * itself to exist, whereas the interpreter and server paths are returned untested.
 */
#include "core/Bundle.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

Bundle::Bundle(QString dir)
    : m_dir(QDir::cleanPath(std::move(dir)))
{
}

Bundle Bundle::aroundExecutable(const QString& executablePath)
{
    // "/opt/kivo/bin/kivo" gives "/opt/kivo/bin/..", which the constructor cleans to "/opt/kivo".
    return Bundle(QFileInfo(executablePath).absolutePath() + u"/.."_s);
}

QString Bundle::parentDir() const
{
    return QDir::cleanPath(m_dir + u"/.."_s);
}

BundleInfo Bundle::info() const
{
    return BundleInfo::read(QDir(m_dir).filePath(u"info.json"_s));
}

std::optional<QString> Bundle::resourcesDir() const
{
    const QString path = QDir(m_dir).filePath(u"resources"_s);
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

std::optional<QString> Bundle::insideResources(const QString& relative) const
{
    const auto resources = resourcesDir();
    if (!resources)
        return std::nullopt;
    return QDir(*resources).filePath(relative);
}

std::optional<QString> Bundle::resource(const QString& name, const QString& extension) const
{
    const auto path = insideResources(name + u'.' + extension);
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> Bundle::embeddedPythonPath() const
{
    return insideResources(u"python/bin/python3.14"_s);
}

std::optional<QString> Bundle::embeddedServerPath() const
{
    return insideResources(u"engine/server.py"_s);
}

bool Bundle::isEmbeddedBuild() const
{
    if (!info().embeddedEngine())
        return false;
    const auto server = embeddedServerPath();
    return server && QFileInfo(*server).isFile();
}
