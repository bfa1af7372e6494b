#pragma once

#include "core/AppConfig.h"
#include "engine/ServerLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTcpServer>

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

} // namespace EngineFixture
