/*
 * Turns starting at login on and off by writing or removing one autostart entry, and keeps no copy
 * of the state: each status() call looks at the entry again. Setting it on goes in order through
 * the icon files, the entry and a fresh status() for the log and the answer. Icons and entry are
 * both addressed by the released bundle ID, so the two must change together.
 */
#include "desktop/LoginItem.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "platform/XdgAutostart.h"
#include "widgets/AppIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

const QString displayName = u"KIVO Vavad"_s;
const QString comment = u"Rewrites text in your own writing style"_s;

} // namespace

QString LoginItem::entryPath()
{
    return XdgAutostart::entryPath(AppPaths::releasedBundleID.toString());
}

LoginItem::Status LoginItem::status()
{
    return XdgAutostart::enabled(entryPath()) ? Status::Enabled : Status::NotRegistered;
}

QString LoginItem::describe(Status status)
{
    switch (status) {
    case Status::NotRegistered:
        return u"notRegistered"_s;
    case Status::Enabled:
        return u"enabled"_s;
    case Status::RequiresApproval:
        return u"requiresApproval"_s;
    case Status::NotFound:
        return u"notFound"_s;
    }
    // Reached only by a number outside the enum, cast to Status: 7 gives "unknown(7)".
    return u"unknown("_s + QString::number(int(status)) + u')';
}

bool LoginItem::installIcon()
{
    // The entry names the icon by its theme name: the user's own theme folder gets the mark at
    // every size a session's menus and lists ask for.
    bool written = true;
    for (const int size : AppIcon::sizes()) {
        const QString path = XdgAutostart::iconPath(AppPaths::releasedBundleID.toString(), size);
        QSaveFile file(path);
        // `written` stands last so that a failed size does not short-circuit the next ones: with
        // the second of three failing, the third is still saved and the answer is false. QSaveFile
        // replaces the old icon only at commit().
        written = QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
            && AppIcon::image(size).save(&file, "PNG") && file.commit() && written;
    }
    return written;
}

bool LoginItem::set(bool enabled)
{
    const QString path = entryPath();
    if (enabled && !installIcon())
        NativeLog::write(u"loginitem: the icon could not be written; the entry names it all the same"_s);
    const std::optional<QString> failure =
        enabled ? XdgAutostart::write(path, XdgAutostart::entryText(displayName, comment,
                                                                    QCoreApplication::applicationFilePath(),
                                                                    AppPaths::releasedBundleID.toString()))
                : XdgAutostart::remove(path);
    const QString verb = enabled ? u"register"_s : u"unregister"_s;
    const Status after = status();
    // A reported failure is final, even if the status happens to be the wished one.
    if (failure) {
        NativeLog::write(u"loginitem: "_s + verb + u" FAILED "_s + *failure + u" status="_s + describe(after));
        return false;
    }
    NativeLog::write(u"loginitem: "_s + verb + u" ok, status="_s + describe(after));
    return enabled ? after == Status::Enabled : after != Status::Enabled;
}
