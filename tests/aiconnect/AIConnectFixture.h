#pragma once

// Tool scripts written into a temporary folder for a test, run by the system's interpreter, and
// the entry of this checkout's own scripts.
#include "aiconnect/AIConnect.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace AIConnectTesting {

inline QString systemPython()
{
    return QStringLiteral("/usr/bin/python3");
}

// The checkout's interpreter and MCP script, as a bundle would name them.
inline AIConnect::Entry checkoutEntry()
{
    return {systemPython(), QStringLiteral(KIVO_SOURCE_DIR "/refengine/kivostyle_mcp.py")};
}

inline QString outputFolder()
{
    const QString folder = QStringLiteral(KIVO_BINARY_DIR "/test-output/aiconnect");
    QDir().mkpath(folder);
    return folder;
}

// Sets the hooks for one test and puts them back at its end.
struct HookScope
{
    HookScope() = default;
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
    ~HookScope()
    {
        AIConnect::overrideEntry.reset();
        AIConnect::overrideUnavailable.reset();
        AIConnect::overrideClaudeApp = nullptr;
        AIConnect::overrideOpener = nullptr;
    }
};

// A folder of scripts; `write` puts a Python script in it and answers its path.
struct ScriptFolder
{
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& body) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(body);
        return path;
    }
};

} // namespace AIConnectTesting
