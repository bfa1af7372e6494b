/*
 * Leaves a one-line file under the home folder that names the state folder, for a script that is
 * not told it by its environment.
 */
#include "aiconnect/AIConnect.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "core/PrivateFolder.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString AIConnect::statePointerPath()
{
    // The default data folder whatever XDG_DATA_HOME says: the script cannot know that setting.
    return QDir(QDir::homePath()).filePath(u".local/share/"_s + AppPaths::personsFolderName.toString() + u'/'
                                           + statePointerName.toString());
}

bool AIConnect::writeStatePointer(const QString& folder)
{
    const QString path = statePointerPath();
    return PrivateFolder::ensure(QFileInfo(path).absolutePath()) && PrivateFile::replace(path, folder.toUtf8() + '\n');
}

void AIConnect::pointToStateWhenUnnamed()
{
    // With a separate support folder the order and the snippet carry the folder in "env", and the
    // shared pointer is left alone. A failed write is only logged.
    if (!extensionStateDir() && !writeStatePointer(stateDir()))
        NativeLog::write(u"ai connect: claude: cannot name the state folder in "_s + statePointerPath());
}
