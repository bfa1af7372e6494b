#pragma once

#include "engine/ServerLayout.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

class AppModel;
class Backend;

// The standalone self-check run ("--standalone-selftest", mock mode implied): proves that a
// build carrying the engine in its bundle spawns, guards, replaces and stops that engine, that
// the AI application's MCP script reaches the input box, and that nothing is written inside the
// bundle. It watches the normal start and tests what it produced; it installs no stub.
class StandaloneSelftest
{
public:
    StandaloneSelftest() = delete;

    static constexpr QStringView prefix = u"standalone-selftest: ";
    // A log line of the run: the prefix and the text.
    static QString line(const QString& text);

    // Begins the run on the event loop; the run ends the process with status 0 or 1.
    static void start();

    // The regular files under `folder` (hidden ones too; links are not followed) whose content
    // changed after `since`, as paths relative to the folder, in walk order.
    static QStringList filesModified(const QString& folder, const QDateTime& since);

    // Whether `path` lies inside `folder`: whole components of the cleaned paths, so a sibling
    // whose name merely begins with the folder's does not count.
    static bool isInside(const QString& path, const QString& folder);

    // Whether the notices hold an entry for `name` under `licence`: an entry is a run of lines
    // between empty ones, its first line the software's name (a whole first word, or the whole
    // line), and some line of it names the licence.
    static bool listsUnder(const QString& notices, const QString& name, const QString& licence);

private:
    static QCoro::Task<void> run();
    // Steps 4 to 11: the engine the normal start spawned; appends to `failures`.
    static QCoro::Task<void> engineChecks(Backend* client, ServerLayout layout, QStringList* failures);
    static QCoro::Task<QStringList> mcpChecks(AppModel* model, ServerLayout layout);
    // Steps 13 to 18: the engine's logs, the bundle, the notices, the menus and the quit.
    static QCoro::Task<void> endChecks(Backend* client, ServerLayout layout, QDateTime launch,
                                       QStringList* failures);
    static void finish(QStringList failures, bool alreadyShutDown);
};
