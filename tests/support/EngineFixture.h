#pragma once

#include "core/AppConfig.h"
#include "engine/Backend.h"
#include "engine/ServerLayout.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTcpServer>

#include <csignal>
#include <optional>
#include <sys/prctl.h>

// Temporary engine layouts around the reference engine of this checkout.
namespace EngineFixture {

// The real interpreter behind "python3" (not a launcher shim), found once.
inline QString realPython()
{
    static const QString path = [] {
        QProcess probe;
        probe.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import sys; print(sys.executable)")});
        probe.waitForFinished(10000);
        return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    }();
    return path;
}

inline QString referenceServer()
{
    return QStringLiteral(KIVO_SOURCE_DIR "/refengine/server.py");
}

// A port that was free a moment ago; the engines bind the first free port from it.
inline int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The development layout: `root`/research/.venv/bin/python links to the interpreter and
// `root`/app/server.py runs the reference engine. Settings with that research root.
inline AppConfig developmentConfig(const QString& root, int portStart)
{
    const QDir dir(root);
    dir.mkpath(QStringLiteral("research/.venv/bin"));
    dir.mkpath(QStringLiteral("app"));
    QFile::link(realPython(), dir.filePath(QStringLiteral("research/.venv/bin/python")));
    QFile script(dir.filePath(QStringLiteral("app/server.py")));
    if (script.open(QIODevice::WriteOnly)) {
        // The engine keeps its state beside this script, never in the checkout.
        script.write("import os, runpy, sys\n"
                     "os.environ.setdefault('KIVO_VAVAD_STATE_DIR', os.path.join(os.path.dirname(os.path.abspath(__file__)), 'state'))\n"
                     "sys.argv[0] = '" + referenceServer().toUtf8() + "'\n"
                     "runpy.run_path(sys.argv[0], run_name='__main__')\n");
    }
    AppConfig config;
    config.researchRoot = dir.filePath(QStringLiteral("research"));
    config.portStart = portStart;
    return config;
}

inline ServerLayout developmentLayout(const QString& root, const AppConfig& config)
{
    return ServerLayout::resolve(config, ServerLayout::Places{std::nullopt, QDir(root).filePath(QStringLiteral("app")),
                                                              QDir(root).filePath(QStringLiteral("support")), 4242});
}

// The bundle layout: resources with "engine/server.py" (the reference engine) and
// "python/bin/python3.14" (the interpreter), settings from the bundle's default file.
inline AppConfig embeddedConfig(const QString& root)
{
    const QDir dir(root);
    dir.mkpath(QStringLiteral("resources/engine"));
    dir.mkpath(QStringLiteral("resources/python/bin"));
    dir.mkpath(QStringLiteral("support"));
    QFile::link(referenceServer(), dir.filePath(QStringLiteral("resources/engine/server.py")));
    QFile::link(realPython(), dir.filePath(QStringLiteral("resources/python/bin/python3.14")));
    AppConfig config;
    config.isBundled = true;
    config.portStart = freePort();
    QFile file(dir.filePath(QStringLiteral("resources/config.default.json")));
    if (file.open(QIODevice::WriteOnly))
        file.write("{\"port_start\": " + QByteArray::number(config.portStart) + "}\n");
    config.sourcePath = file.fileName();
    return config;
}

inline ServerLayout embeddedLayout(const QString& root, const AppConfig& config)
{
    const QDir dir(root);
    return ServerLayout::resolve(config, ServerLayout::Places{dir.filePath(QStringLiteral("resources")),
                                                              dir.filePath(QStringLiteral("app")),
                                                              dir.filePath(QStringLiteral("support")),
                                                              QCoreApplication::applicationPid()});
}

// The reference engine in `process`, its state in `stateDir` and its port file beside it, on a
// port of its own, in mock mode unless `mock` is false, with the engine settings given (such as
// "LOAD_SEC" to "0.1") and more variables of its environment; it ends with this program. The
// port it took, once it says; none when it did not start.
inline std::optional<int> startReferenceEngine(QProcess& process, const QString& stateDir, bool mock,
                                               const QHash<QString, QString>& settings,
                                               const QHash<QString, QString>& environment = {})
{
    const QDir root = QFileInfo(stateDir).dir();
    const QString portFile = root.filePath(QStringLiteral("engine.port"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KIVO_VAVAD_AUTH_FILE"));
    env.insert(QStringLiteral("KIVO_VAVAD_STATE_DIR"), stateDir);
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        env.insert(QStringLiteral("KIVO_REFENGINE_") + it.key(), it.value());
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(root.path());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QStringList args{referenceServer()};
    if (mock)
        args << QStringLiteral("--mock");
    args << QStringLiteral("--port") << QString::number(freePort()) << QStringLiteral("--port-file") << portFile
         << QStringLiteral("--parent-pid") << QString::number(QCoreApplication::applicationPid());
    process.start(realPython(), args);
    if (!process.waitForStarted())
        return std::nullopt;
    // The engine may move on to a higher port when the free one was taken meanwhile.
    std::optional<int> bound;
    TestSupport::waitUntil([&] {
        bound = Backend::readPortFile(portFile);
        return bound.has_value() || process.state() != QProcess::Running;
    });
    return bound;
}

// The reference engine's mock account.
inline const char* const mockAddress = "mock@kivo.invalid";

// The folder the reference engine keeps the files of the account of `address` in, under
// `stateDir`.
inline QString accountFolder(const QString& stateDir, const QByteArray& address = mockAddress)
{
    // The engine names an account's folder by its address's digest.
    const QByteArray account = QCryptographicHash::hash(address, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(stateDir).filePath(QStringLiteral("accounts/") + QString::fromLatin1(account));
}

// `count` rows in the history of the reference engine's mock account in `stateDir` ("Draft
// number 1" and so on), in the layout of an earlier version, which the engine takes in when it
// first reads them. False when they could not be written.
inline bool keepMockRewrites(const QString& stateDir, int count)
{
    const QDir folder(accountFolder(stateDir));
    if (!QDir().mkpath(folder.path()))
        return false;
    QJsonArray rows;
    for (int n = 1; n <= count; ++n) {
        const QString job = QStringLiteral("job-%1").arg(n);
        rows.append(QJsonObject{{QStringLiteral("key"), job}, {QStringLiteral("id"), job},
                                {QStringLiteral("at"), 1767225600.0 + 3600 * n},
                                {QStringLiteral("input"), QStringLiteral("Draft number %1").arg(n)},
                                {QStringLiteral("output"), QStringLiteral("Rewrite number %1").arg(n)},
                                {QStringLiteral("lang"), QStringLiteral("en")}, {QStringLiteral("form"), QStringLiteral("draft")},
                                {QStringLiteral("warns"), QJsonArray()}, {QStringLiteral("partial"), false}});
    }
    return TestSupport::writeFile(folder.filePath(QStringLiteral("history.json")),
                                  QString::fromUtf8(QJsonDocument(rows).toJson()));
}

// The person trained a style before: the reference engine keeps it for the account of
// `address` (its mock account unless named) in `stateDir`, so the account's guide says it has
// one. False when it could not be written.
inline bool keepAMockStyle(const QString& stateDir, const QByteArray& address = mockAddress)
{
    const QDir folder(accountFolder(stateDir, address));
    if (!QDir().mkpath(folder.path()))
        return false;
    const QJsonObject style{{QStringLiteral("sid"), QStringLiteral("blog-1")},
                            {QStringLiteral("date"), QStringLiteral("2026-12-01")},
                            {QStringLiteral("lang"), QStringLiteral("en")},
                            {QStringLiteral("use"), QStringLiteral("blog")},
                            {QStringLiteral("session"), QStringLiteral("earlier")}};
    return TestSupport::writeFile(folder.filePath(QStringLiteral("styles.json")),
                                  QString::fromUtf8(QJsonDocument(QJsonObject{
                                      {QStringLiteral("styles"), QJsonArray{style}}}).toJson()));
}

} // namespace EngineFixture
