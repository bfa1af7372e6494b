/*
 * Lists the files expected in the support and preferences folders and hands each folder with its
 * names to OwnFiles::sweep. One table pairs full paths with their use, and names() picks the
 * entries whose parent is the folder asked for, so both folders go through the same code wherever
 * the preferences live.
 */
#include "app/LaunchSweep.h"

#include "app/SingleInstance.h"
#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "core/PrivateFolder.h"
#include "core/UserDefaults.h"
#include "model/HeldInbox.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFileInfo>

using Use = OwnFiles::Use;

namespace LaunchSweep {

QList<OwnFiles::Name> names(const QString& folder)
{
    const QString log = QDir(AppPaths::supportDir()).filePath(NativeLog::fileName.toString());
    QList<std::pair<QString, Use>> paths{
        {log, Use::Appended},
        {log + PrivateFolder::olderLogSuffix.toString(), Use::Appended},
        {SingleInstance::lockPath(AppPaths::supportDir()), Use::Disposable},
        {HeldInbox::path(), Use::Rewritten},
        {HeldInbox::path() + PrivateFile::stagedSuffix.toString(), Use::Disposable},
        {UserDefaults::filePath(), Use::Followed},
    };
    for (const QString& lock : UserDefaults::lockPaths())
        paths.append({lock, Use::Disposable});
    // The match below compares folder paths as text, so both sides must be absolute.
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    QList<OwnFiles::Name> found;
    for (const auto& [path, use] : paths) {
        const QFileInfo file(path);
        if (file.absolutePath() == absolute)
            found.append({file.fileName(), use});
    }
    return found;
}

void run()
{
    const QString support = AppPaths::supportDir();
    const QString preferences = QFileInfo(UserDefaults::filePath()).absolutePath();
    OwnFiles::sweep(support, names(support));
    // With one shared folder, the first sweep's names already include the preferences file and its
    // locks.
    if (QFileInfo(preferences).absoluteFilePath() != QFileInfo(support).absoluteFilePath())
        OwnFiles::sweep(preferences, names(preferences));
}

} // namespace LaunchSweep
