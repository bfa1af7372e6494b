#include "widgets/OpenPanelFolder.h"

#include "core/UserDefaults.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString OpenPanelFolder::start()
{
    const std::optional<QString> kept = UserDefaults::string(QString::fromLatin1(key));
    // A folder since removed, or an unplugged drive, opens at home rather than at nothing.
    if (kept && QFileInfo(*kept).isDir())
        return *kept;
    return QDir::homePath();
}

void OpenPanelFolder::follow(QFileDialog& chooser)
{
    chooser.setDirectory(start());
    QObject::connect(&chooser, &QDialog::accepted, &chooser, [&chooser] {
        UserDefaults::setString(QString::fromLatin1(key), chooser.directory().absolutePath());
    });
}
