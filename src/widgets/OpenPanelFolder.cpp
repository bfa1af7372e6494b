#include "widgets/OpenPanelFolder.h"

#include "core/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

QString OpenPanelFolder::start()
{
    const std::optional<QString> kept = UserDefaults::string(QString::fromLatin1(key));
    // A folder since removed, or an unplugged drive, opens at home rather than at nothing.
    if (kept && QFileInfo(*kept).isDir())
        return *kept;
    return QDir::homePath();
}

void OpenPanelFolder::keepHolderOf(const QString& chosen)
{
    // Cleaned first: a folder typed with its trailing slash is held by its parent, not by itself.
    const QFileInfo entry(QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(chosen)));
    UserDefaults::setString(QString::fromLatin1(key), entry.absolutePath());
}
