// The standalone run's last checks: the engine's own start line and output file, nothing written
// inside the bundle, the licence notices and their menu items, and the engine stopping at quit.
#include "selfcheck/live/StandaloneSelftest.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "desktop/Licenses.h"
#include "desktop/MainWindow.h"
#include "desktop/MenuBarController.h"
#include "desktop/Shortcuts.h"
#include "engine/Backend.h"
#include "model/AppModel.h"
#include "selfcheck/shared/CheckText.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QSystemTrayIcon>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The software-update framework the build uses (the feed updater is built on it) and the
// interpreter the engine runs on: the notices must list each under its licence.
const QString updateFramework = u"Qt"_s;
const QString frameworkLicence = u"GNU Lesser General Public License"_s;
const QString python = u"Python"_s;
const QString pythonLicence = u"Python Software Foundation License"_s;
// Limits only the paths logged; the count and the failure cover every file found.
constexpr int modifiedShown = 5;
constexpr int menuItemsShown = 12;

// A file that can't be opened reads as empty text, so for the caller a missing log looks the same
// as one without a start line.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void checkStartLine(const ServerLayout& layout, QStringList* failures)
{
    const QString path = QDir(layout.stateDir).filePath(u"app.log"_s);
    // The loop runs on after a match, so the last start line in the log is the one judged when it
    // holds several.
    std::optional<QString> start;
    for (const QString& line : readText(path).split(u'\n', Qt::SkipEmptyParts))
        if (line.contains(u"[server] start"_s))
            start = line;
    NativeLog::write(StandaloneSelftest::line(u"app.log start line: "_s + start.value_or(u"-"_s)));
    if (!start) {
        failures->append(u"no server start line in "_s + path);
        return;
    }
    if (!start->contains(u"engine=cloud"_s))
        failures->append(u"the server's own start line does not say engine=cloud"_s);
    // The interpreter's version as recorded in the bundle when it was built.
    const QString version =
        AppPaths::mainBundle().info().text(QLatin1StringView("KIVOEmbeddedPython")).value_or(u"3.14"_s);
    // A substring test, so a recorded "3.14" also accepts a line with "python=3.14.2". When the
    // bundle's info gives no version, 3.14 is expected.
    if (!start->contains(u"python="_s + version))
        failures->append(u"the server did not run on the embedded Python "_s + version);
}

void checkBundleUntouched(const QDateTime& launch, QStringList* failures)
{
    // Without a resources folder there is nothing to compare, and the check passes over without a
    // failure.
    const std::optional<QString> resources = AppPaths::resourcesDir();
    if (!resources)
        return;
    // The second of slack catches files stamped in whole seconds: with a launch at 12:00:05.2, a
    // write at 12:00:05.3 may be stamped 12:00:05, before the launch but after the shifted limit
    // of 12:00:04.2. A file written within the second before launch counts too.
    const QStringList written = StandaloneSelftest::filesModified(*resources, launch.addSecs(-1));
    NativeLog::write(StandaloneSelftest::line(u"files modified inside Resources since launch: "_s + QString::number(written.size())));
    for (const QString& path : written.mid(0, modifiedShown))
        NativeLog::write(StandaloneSelftest::line(u"  "_s + path));
    if (!written.isEmpty())
        failures->append(QString::number(written.size()) + u" file(s) were written inside the bundle"_s);
}

void checkNoticesAndMenus(QStringList* failures)
{
    const std::optional<QString> path = Licenses::noticesPath();
    const QString notices = path ? readText(*path) : QString();
    const bool available = Licenses::isAvailable();
    NativeLog::write(StandaloneSelftest::line(u"notices available="_s + CheckText::flag(available) + u" chars="_s
                              + QString::number(CheckText::graphemes(notices))));
    // The content is judged only when the notices are available; their absence is a failure of its
    // own below and is not reported twice.
    if (available
        && !(StandaloneSelftest::listsUnder(notices, updateFramework, frameworkLicence)
             && StandaloneSelftest::listsUnder(notices, python, pythonLicence)))
        failures->append(u"the notices do not list "_s + updateFramework + u" and "_s + python);
    if (!available)
        failures->append(u"the app does not find THIRD_PARTY_NOTICES in its bundle (no 「ライセンス」 item)"_s);

    const QString title = AppModel::shared().strings().t(u"menu_licenses"_s);
    MenuBarController* controller = Shortcuts::shared().menuBar();
    // No controller gives an empty list, which fails the title check below when notices are
    // available.
    const QStringList statusTitles = controller ? controller->titlesForSelftest() : QStringList();
    QStringList appTitles;
    if (QMainWindow* window = MainWindow::window()) {
        // Looks at the direct items of each top-level menu; items inside submenus are not
        // collected.
        for (const QAction* top : window->menuBar()->actions())
            if (const QMenu* menu = top->menu())
                for (const QAction* item : menu->actions())
                    appTitles.append(item->text());
    }
    // For the log line alone: separators have no text and drop out here, while the check below
    // searches the full appTitles.
    QStringList shown;
    for (const QString& t : appTitles)
        if (!t.isEmpty())
            shown.append(t);
    NativeLog::write(StandaloneSelftest::line(u"status menu: "_s + statusTitles.join(u" | "_s)));
    NativeLog::write(StandaloneSelftest::line(u"app menu items: "_s + shown.mid(0, menuItemsShown).join(u" | "_s)));
    // The menu items are required only with notices to show, and the missing notices are already
    // in the failures.
    if (!available)
        return;
    if (!statusTitles.contains(title))
        failures->append(u"the status item's menu has no 「"_s + title + u"」"_s);
    // The app menu passes with the title or with this literal marker; the status item's menu
    // passes with the title alone.
    if (!appTitles.contains(title) && !appTitles.contains(u"〔copy:menu_licenses〕"_s))
        failures->append(u"the app menu has no 「"_s + title + u"」"_s);
}

} // namespace

// Blank lines cut the text into entries. One matches when its first line is the name, alone or
// followed by a space, and a later line contains the licence: "Python 3.14" heads an entry for
// "Python", "Pythonic" does not.
bool StandaloneSelftest::listsUnder(const QString& notices, const QString& name, const QString& licence)
{
    QStringList entry;
    const auto holds = [&] {
        // Two blank lines in a row, or a blank first line, get here with no lines gathered, and
        // first() needs at least one.
        if (entry.isEmpty())
            return false;
        const QString head = entry.first().trimmed();
        const bool named = head == name || head.startsWith(name + u' ');
        // Starts after the heading, so a licence named on the heading line itself doesn't count.
        return named && std::any_of(entry.begin() + 1, entry.end(), [&](const QString& line) { return line.contains(licence); });
    };
    const QStringList lines = QString(notices).replace(u"\r\n"_s, u"\n"_s).split(u'\n');
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty()) {
            entry.append(line);
            continue;
        }
        if (holds())
            return true;
        entry.clear();
    }
    // The last entry may end with the text instead of a blank line, so it is tested once more
    // here.
    return holds();
}

QStringList StandaloneSelftest::filesModified(const QString& folder, const QDateTime& since)
{
    QStringList found;
    const QString root = QDir::cleanPath(folder);
    // Hidden and System bring in dot files and special entries that the default filter would pass
    // over.
    QDirIterator walk(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QFileInfo info = walk.fileInfo();
        // A link is not followed: what it points to lies outside the walk.
        if (info.isSymLink() || !info.isFile())
            continue;
        const QDateTime modified = info.lastModified();
        // A file stamped exactly at the limit is not counted, nor is one whose time can't be read.
        if (!modified.isValid() || modified <= since)
            continue;
        // cleanPath leaves no trailing slash, so one more character skips the separator: under
        // "/a/b", "/a/b/c/d.txt" is listed as "c/d.txt".
        found.append(path.mid(root.size() + 1));
    }
    return found;
}

// The layout and launch time are copied into the coroutine, but failures is a bare pointer and
// must outlive it. The shutdown comes last because it ends the engine this run started.
QCoro::Task<void> StandaloneSelftest::endChecks(Backend* backend, ServerLayout layout, QDateTime launch,
                                                QStringList* failures)
{
    // The backend may be destroyed while the shutdown is awaited; the guarded pointer then turns
    // null.
    QPointer<Backend> client(backend);
    checkStartLine(layout, failures);
    const QString out = QDir(layout.stateDir).filePath(u"server.out"_s);
    if (!QFileInfo::exists(out))
        failures->append(u"no server.out at "_s + out);
    checkBundleUntouched(launch, failures);
    checkNoticesAndMenus(failures);

    co_await AppModel::shared().shutdown();
    // Read only after the shutdown has completed. No backend or no process counts as stopped.
    const QProcess* child = client ? client->process() : nullptr;
    const bool stopped = !child || child->state() == QProcess::NotRunning;
    NativeLog::write(StandaloneSelftest::line(u"server stopped="_s + CheckText::flag(stopped)));
    if (!stopped)
        failures->append(u"the spawned server did not stop on quit"_s);
}
