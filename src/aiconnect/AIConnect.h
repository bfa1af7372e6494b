#pragma once

#include "model/AppModel.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// Connecting an AI desktop application: it is handed an MCP extension that runs the bundle's
// interpreter with the bundle's MCP script, whose one tool puts a text into the input box
// through the engine's inbox. The extension file is packed and read by the bundle's tool script
// "mcp_bundle.py"; this side only builds its JSON order and reads its JSON answer.
//
// Everything is static and works from the bundle, environment and files as they are at the
// call; the four hooks are set by self-check runs before they call in.
class AIConnect
{
public:
    AIConnect() = delete;

    // How the AI application starts the MCP server: the interpreter and the MCP script.
    struct Entry
    {
        QString python;
        QString script;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Why the connection is not offered.
    enum class Unavailable { Translocated, NoEntry };

    using ClaudeOutcome = AppModel::ClaudeOutcome;

    // How a written extension starts the MCP server, as read back.
    struct Launch
    {
        QString command;
        QStringList args;
        QMap<QString, QString> env;
        friend bool operator==(const Launch&, const Launch&) = default;
    };

    // What `checkWrittenBundle` found: the problems in check order, and the launch when read.
    struct BundleCheck
    {
        QStringList problems;
        std::optional<Launch> launch;
    };

    // --- Hooks for the self-check runs -------------------------------------------------------

    static inline std::optional<Entry> overrideEntry;
    // Can only make the connection unavailable.
    static inline std::optional<Unavailable> overrideUnavailable;
    // Stands in for the look-up of the AI application (none: not installed); no type check.
    static inline std::function<std::optional<QString>()> overrideClaudeApp;
    // Stands in for opening the extension with the application (extension, application).
    static inline std::function<QCoro::Task<bool>(QString bundle, QString app)> overrideOpener;

    // --- Entry, order and tool run ------------------------------------------------------------

    static constexpr QStringView mcpScriptName = u"kivostyle_mcp.py";
    static constexpr QStringView toolScriptName = u"mcp_bundle.py";
    static constexpr QStringView bundleFileName = u"KIVO Vavad.mcpb";
    static constexpr QStringView iconFileName = u"icon.png";
    static constexpr QStringView claudeFolderName = u"claude";
    // The platform the extension declares: the AI application refuses one made for another.
    static constexpr QStringView platform = u"linux";
    // Both tool runs are given this long.
    static constexpr double toolSeconds = 30.0;

    // The bundle's interpreter and MCP script, when the interpreter is an executable file and
    // the script exists.
    static std::optional<Entry> entry();
    static std::optional<Unavailable> unavailable();

    // Runs `python -I -B -X utf8 tool args…` off the GUI thread with `input` on its standard
    // input; the answer is the JSON object on the last non-empty line of its output. A child
    // still running at the limit is terminated, and killed after a short grace; a grandchild
    // holding the output open does not hold the run. None when there is no such answer.
    static QCoro::Task<std::optional<QJsonObject>> runTool(QString python, QString tool, QStringList args,
                                                           std::optional<QByteArray> input, double seconds);
    // The answer object in a tool's output, as `runTool` reads it.
    static std::optional<QJsonObject> answerIn(const QByteArray& output);

    // The order for the tool script; "icon" only with an icon, "env" only for a separate
    // support folder.
    static QJsonObject order(const Entry& entry, const QString& out, const std::optional<QString>& icon,
                             const QString& description, const QString& code);
    // The five arguments after the interpreter.
    static QStringList launchArgs(const Entry& entry);
    // The text as a JSON string literal, quotes included, slashes unescaped.
    static QString jsonString(const QString& text);
    // The manual configuration text the sheet shows for copying (one object member, ten lines),
    // with the state folder of a separate support folder as its "env", as the order has it.
    static QString snippet(const Entry& entry);
    // The same for a given state folder; none gives the ten lines alone.
    static QString snippet(const Entry& entry, const std::optional<QString>& stateDir);
    // The engine's state folder the extension must name: that of a separate support folder only.
    static std::optional<QString> extensionStateDir();
    // The bundle's version when it is three dot-separated numbers, else "1.0.0".
    static QString appVersion();
    static QString appVersion(const std::optional<QString>& bundleVersion);
    static QString homepage(const QString& code);
    static QString privacyPolicy(const QString& code);
    // Writes the application icon as a 512 × 512 PNG picture; false when it cannot.
    static bool writeIcon(const QString& path);

    // --- Connecting the AI application ---------------------------------------------------------

    // The desktop-file id the AI application installs.
    static constexpr QStringView claudeDesktopId = u"claude-desktop.desktop";

    // The folder "claude" in the support folder, and the extension file in it.
    static QString claudeFolder();
    static QString bundlePath();
    // The engine's state folder: "state" in the support folder.
    static QString stateDir();

    // The extension of the user's own application carries no environment, and the AI
    // application starts the MCP script without the user's XDG settings; so the application
    // names its state folder in a fixed place of the home folder, where the script looks.
    static constexpr QStringView statePointerName = u"state-folder";
    static QString statePointerPath();
    // Writes `folder` into the pointer, a file of this user's that no one else may read or
    // write, replaced in one step; false when it cannot.
    static bool writeStatePointer(const QString& folder);
    // Before an extension or a hand-made configuration without the state folder is handed out:
    // points to it (logged when that fails). Nothing for a run that names its folder.
    static void pointToStateWhenUnnamed();

    // The AI application's desktop entry, when it is installed and opens extensions.
    static std::optional<QString> claudeApp();
    // The application's entry lists a file type ending in "mcpb".
    static bool opensExtensions(const QString& app);
    // Writes the icon and the extension into the "claude" folder and asks the AI application
    // to open the extension. Never throws.
    static QCoro::Task<ClaudeOutcome> connectClaude(QString description, QString code);
    // Asks the application to open the extension; true when the request was accepted.
    static QCoro::Task<bool> open(QString bundle, QString app);

    // --- Checking a written extension -----------------------------------------------------------

    // Reads the written extension back through the tool script and lists what differs from
    // what this build writes.
    static QCoro::Task<BundleCheck> checkWrittenBundle(Entry entry, QString description);

    // The checks on a read-mode answer (none: no answer), for a support folder that is separate
    // or not, whose "state" folder is `stateDir`.
    struct Expected
    {
        Entry entry;
        QString description;
        QString version;
        bool supportIsSeparate = false;
        QString stateDir;
    };
    static BundleCheck checkAnswer(const std::optional<QJsonObject>& answer, const Expected& expected);
};

// Filled by a replacement opener with what it was asked to open.
class AIConnectOpenedBox
{
public:
    std::optional<QString> bundle;
    std::optional<QString> app;
};
