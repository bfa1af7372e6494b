// Every test process runs with a temporary HOME, XDG folders and support folder, and the
// offscreen platform, so no test touches a real user's files or needs a display.
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
QString g_root;
}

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
    for (const char* sub : {"home", "config", "data", "cache", "support"})
        dir.mkpath(QString::fromLatin1(sub));
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("KIVO_VAVAD_SUPPORT_DIR", dir.filePath(QStringLiteral("support")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return root;
}
