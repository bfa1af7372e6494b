/*
 * Presses the connect button of the application model in three situations and checks the outcome
 * and what would have been opened: no Claude found, a Claude found, and an interpreter that is not
 * there. Hooks in AIConnect replace the search for the application and the opener, so no real
 * application is launched, while the extension file is really written and read back. The opener's
 * record is shared by the three rounds, so their order matters and it is emptied before the last
 * one. The checks are skipped unless the run has a support folder of its own.
 */
#include "selfcheck/onboarding/V3Selftest.h"

#include "aiconnect/AIConnect.h"
#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "model/AppModel.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Outcome = AppModel::ClaudeOutcome;

// Handed out by the replaced search and compared with what the opener receives; the path itself is
// not opened.
const QString standInApp = u"/Applications/Claude stand-in.app"_s;
// Stands in for the interpreter in the last round, where the extension must fail to be written.
const QString missingPython = u"/nonexistent/kivo-style-check/python3"_s;

// What the stand-in opener was asked to open.
struct OpenedBox
{
    // No value means that the opener was not called, which two of the rounds require.
    std::optional<QString> bundle;
    std::optional<QString> app;
};

QString outcomeText(const std::optional<Outcome>& outcome)
{
    if (!outcome)
        return u"nil"_s;
    switch (*outcome) {
    case Outcome::Opened:
        return u"opened"_s;
    case Outcome::Missing:
        return u"missing"_s;
    case Outcome::Failed:
        return u"failed"_s;
    }
    // Reached for a value outside the listed cases. With no default in the switch, a compiler can
    // warn when a new outcome is added.
    return u"nil"_s;
}

// The file lies inside the folder, both taken as cleaned absolute paths: a text prefix would
// pass "/x/ab/…" for "/x/a" and fail a relative folder.
bool liesInside(const QString& file, const QString& folder)
{
    // Cleaning resolves ".." before the comparison: "/x/a/../b/f" becomes "/x/b/f", which does not
    // lie in "/x/a".
    const QString cleanFile = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    QString cleanFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The root folder "/" already ends with a slash, and a second one would match no cleaned path.
    if (!cleanFolder.endsWith(u'/'))
        cleanFolder += u'/';
    // The length test keeps a folder from lying inside itself: for the root, the file "/" starts
    // with "/" but is not longer.
    return cleanFile.startsWith(cleanFolder) && cleanFile.size() > cleanFolder.size();
}

// Clears the three hooks on every path once they are set: cleared, not set back.
struct HookReset
{
    ~HookReset()
    {
        AIConnect::overrideEntry.reset();
        AIConnect::overrideClaudeApp = nullptr;
        AIConnect::overrideOpener = nullptr;
    }
};

} // namespace

// Answers an empty list both when it is skipped and when the checks hold, so the log line is what
// tells the two apart.
QCoro::Task<QStringList> V3Selftest::claudeButtonChecks(AppModel& app)
{
    const QString supportDir = qEnvironmentVariable("KIVO_VAVAD_SUPPORT_DIR");
    // The button writes an extension into the support folder; without a separate one it would land
    // in the user's own.
    if (supportDir.isEmpty()) {
        NativeLog::write(prefix + u"claude button skipped (no KIVO_VAVAD_SUPPORT_DIR)"_s);
        co_return QStringList{};
    }
    // The layout is read from the backend, so its absence is a failure and not a skip.
    if (!app.backend())
        co_return QStringList{u"claude: the app has no server layout"_s};

    QStringList failures;
    const ServerLayout& layout = app.backend()->layout();
    // The script is looked for in the same folder as the engine's script, with the engine's own
    // interpreter.
    const AIConnect::Entry entry{layout.python,
                                 QFileInfo(layout.script).dir().filePath(AIConnect::mcpScriptName.toString())};
    const auto box = std::make_shared<OpenedBox>();
    // Declared before the first hook is set, so an exception or any later return clears them
    // through the destructor.
    const HookReset reset;
    AIConnect::overrideEntry = entry;
    // Records the request and answers true, which the application takes as a successful opening.
    // The box is shared, so the record is kept for as long as the hook or this coroutine needs it.
    AIConnect::overrideOpener = [box](QString bundle, QString application) -> QCoro::Task<bool> {
        box->bundle = bundle;
        box->app = application;
        co_return true;
    };
    // A set hook that answers no value means that no Claude is found; clearing the hook instead
    // would leave the search to the application.
    AIConnect::overrideClaudeApp = [] { return std::optional<QString>(); };

    co_await app.connectClaude();
    const QString none = outcomeText(app.claudeConnect());
    NativeLog::write(prefix + u"claude button with no Claude -> "_s + none);
    if (app.claudeConnect() != Outcome::Missing)
        failures.append(u"claude: no Claude gave "_s + none);
    // The outcome alone does not show this, since a wrong call to the opener could still end in
    // the missing state.
    if (box->bundle)
        failures.append(u"claude: something was opened with no Claude"_s);

    // The same button with an application now found; the entry and the opener stay as set above.
    AIConnect::overrideClaudeApp = [] { return std::optional<QString>(standInApp); };
    co_await app.connectClaude();
    // Built here from the support folder and the shared names, to compare with the path that the
    // opener was given.
    const QString extension = QDir(AppPaths::supportDir()).filePath(AIConnect::claudeFolderName.toString() + u"/"_s
                                                                     + AIConnect::bundleFileName.toString());
    const bool written = QFileInfo::exists(extension);
    const QString with = outcomeText(app.claudeConnect());
    NativeLog::write(prefix + u"claude button with a Claude -> "_s + with + u" written="_s + (written ? u"true"_s : u"false"_s)
                     + u" opened="_s + (box->bundle ? QFileInfo(*box->bundle).fileName() : u"-"_s));
    if (app.claudeConnect() != Outcome::Opened)
        failures.append(u"claude: a Claude gave "_s + with);
    // Existence is not enough: the folder from AppPaths must also agree with the one from the
    // environment.
    if (!written || !liesInside(extension, supportDir))
        failures.append(u"claude: the extension is not in this run's support folder"_s);
    // An optional without a value differs from any path, so an opener that was not called fails
    // here too and is printed as "-".
    if (box->bundle != extension || box->app != standInApp)
        failures.append(u"claude: the opener got "_s + box->bundle.value_or(u"-"_s) + u" with "_s
                        + box->app.value_or(u"-"_s));
    const QString description = app.strings().t(u"ai_connect_mcpb_description"_s);
    // Reads the written file back against the same entry and description. This must come before
    // the next round changes the entry.
    const AIConnect::BundleCheck check = co_await AIConnect::checkWrittenBundle(entry, description);
    NativeLog::write(prefix + u"claude extension read back: "_s
                     + (check.problems.isEmpty() ? u"ok"_s : check.problems.join(u"; "_s)));
    for (const QString& problem : check.problems)
        failures.append(u"claude: "_s + problem);

    *box = OpenedBox{};
    // The script stays the same, so the interpreter is the one thing that differs. The record was
    // emptied just above, as the second round's path would otherwise look like an opening in this
    // round.
    AIConnect::overrideEntry = AIConnect::Entry{missingPython, entry.script};
    co_await app.connectClaude();
    const QString noPython = outcomeText(app.claudeConnect());
    NativeLog::write(prefix + u"claude button with no interpreter -> "_s + noPython);
    if (app.claudeConnect() != Outcome::Failed)
        failures.append(u"claude: no interpreter gave "_s + noPython);
    // Shows that the failure stops the button before the opener is reached; the file from the
    // second round must not be offered in its place.
    if (box->bundle)
        failures.append(u"claude: something was opened when the extension was not written"_s);

    // Takes the last outcome out of the shared model, so that the failure is not left there after
    // these checks.
    app.clearClaudeConnect();
    co_return failures;
}
