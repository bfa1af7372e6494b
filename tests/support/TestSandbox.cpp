// Every test process runs with a temporary HOME, XDG folders, runtime folder and support folder,
// the offscreen platform and none of the caller's desktop session, so no test touches a real
// user's files or session, or needs a display.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
QString g_root;

// What ties a process to the caller's desktop session: its display, its session and
// accessibility buses, its session manager. None of it reaches a test or what the test starts.
constexpr const char* callersSession[] = {"DISPLAY",
                                          "WAYLAND_DISPLAY",
                                          "XAUTHORITY",
                                          "DBUS_SESSION_BUS_ADDRESS",
                                          "DBUS_STARTER_ADDRESS",
                                          "DBUS_STARTER_BUS_TYPE",
                                          "AT_SPI_BUS_ADDRESS",
                                          "SESSION_MANAGER"};
} // namespace

QString TestSupport::tempRoot()
{
    return g_root;
}

std::unique_ptr<QTemporaryDir> TestSupport::makeSandbox()
{
    auto root = std::make_unique<QTemporaryDir>();
    if (!root->isValid())
        return nullptr;
    g_root = root->path();
    const QDir dir(g_root);
    for (const char* sub : {"home", "config", "data", "cache", "support", "runtime"})
        dir.mkpath(QString::fromLatin1(sub));
    // A runtime folder of the process's own, private as a login's is: the accessibility bus
    // launcher puts its bus's socket in $XDG_RUNTIME_DIR/at-spi/, so walks sharing the caller's
    // folder took each other's bus and registry.
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    for (const char* name : callersSession)
        qunsetenv(name);
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("KIVO_VAVAD_SUPPORT_DIR", dir.filePath(QStringLiteral("support")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return root;
}
