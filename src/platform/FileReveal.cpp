/*
 * Asks the file manager over D-Bus to show a file, and opens the containing folder when that does
 * not work. The two public entry points differ in the connection they give `showItems`. The
 * outcome reaches `done` before the return when no call is sent, otherwise from the event loop,
 * which must be running for the answer to arrive.
 */
#include "platform/FileReveal.h"

#include "core/NativeLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A file manager that takes longer than this is not there; the folder opens instead.
constexpr int showItemsTimeoutMs = 3000;

FileReveal::Way openFolder(const QString& path)
{
    const QString folder = FileReveal::folderOf(path);
    if (folder.isEmpty()) {
        NativeLog::write(u"files: nothing to show for a path that is not a saved document's"_s);
        return FileReveal::Way::Nothing;
    }
    // A folder URL: the default handler of a directory is a file manager, never the document.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        NativeLog::write(u"files: the folder of the saved document could not be opened"_s);
        return FileReveal::Way::Nothing;
    }
    return FileReveal::Way::OpenFolder;
}

} // namespace

QString FileReveal::folderOf(const QString& path)
{
    // A relative path would depend on the working directory, so it is refused.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    // Only the folder has to exist: `/docs/a.pdf` gives `/docs` even when the file is gone.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    return folder.isDir() ? folder.absoluteFilePath() : QString();
}

namespace {

void showItems(const QString& path, std::function<void(FileReveal::Way)> done, QDBusConnection bus)
{
    using Way = FileReveal::Way;
    // An empty std::function throws when called, hence the test.
    const auto finish = [done](Way way) {
        if (done)
            done(way);
    };
    // `openFolder` logs the refusal and answers `Nothing` here, before the bus is touched.
    if (FileReveal::folderOf(path).isEmpty()) {
        finish(openFolder(path));
        return;
    }
    if (!bus.isConnected()) {
        finish(openFolder(path));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s,
                                                       u"/org/freedesktop/FileManager1"_s,
                                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Without a parent, the watcher owns itself until its handler calls `deleteLater`, which is
    // needed because its own signal is still being delivered.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showItemsTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path, finish] {
        watcher->deleteLater();
        // A missing service and a timeout both arrive as errors.
        if (watcher->isError()) {
            NativeLog::write(u"files: no file manager took the saved document ("_s + watcher->error().name()
                             + u"); its folder is opened"_s);
            finish(openFolder(path));
            return;
        }
        finish(Way::ShowItems);
    });
}

} // namespace

void FileReveal::reveal(const QString& path, std::function<void(Way)> done)
{
    showItems(path, std::move(done), QDBusConnection::sessionBus());
}

void FileReveal::revealOn(const QString& connectionName, const QString& path, std::function<void(Way)> done)
{
    // Looks up an existing connection; an unknown name gives a disconnected one, so the folder
    // opens instead.
    showItems(path, std::move(done), QDBusConnection(connectionName));
}
