/*
 * Finds the interpreter and script that an AI application has to start, and tells why the
 * connection cannot be offered. unavailable() looks at where the bundle runs from first, then
 * relies on entry() having found both files.
 */
#include "aiconnect/AIConnect.h"

#include "core/AppPaths.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

std::optional<AIConnect::Entry> AIConnect::entry()
{
    if (overrideEntry)
        return overrideEntry;
    const std::optional<QString> python = AppPaths::embeddedPythonPath();
    if (!python)
        return std::nullopt;
    const std::optional<QString> server = AppPaths::embeddedServerPath();
    if (!server)
        return std::nullopt;
    const QString script = QFileInfo(*server).dir().filePath(mcpScriptName.toString());
    const QFileInfo interpreter(*python);
    // Both are tested on disk, as a path alone does not prove that the file is there or can run.
    if (!interpreter.isFile() || !interpreter.isExecutable() || !QFileInfo(script).isFile())
        return std::nullopt;
    return Entry{*python, script};
}

std::optional<AIConnect::Unavailable> AIConnect::unavailable()
{
    if (overrideUnavailable)
        return overrideUnavailable;
    // A copy run from a translocated place would name a path that is gone at the next start.
    if (!overrideEntry && AppPaths::mainBundle().dir().contains(u"/AppTranslocation/"_s))
        return Unavailable::Translocated;
    if (!entry())
        return Unavailable::NoEntry;
    return std::nullopt;
}
