/*
 * Works out which interpreter, script, arguments, folders and environment the engine is run with.
 * The one-argument resolve gathers the real places and the process id and passes them to the other
 * overload, which fills in either the bundled or the checkout layout. The other members read a
 * finished layout: missingFile checks it against the disk, while processArguments and
 * processEnvironment turn it into the form a process launch takes.
 */
#include "engine/ServerLayout.h"

#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString ServerLayout::toText(Kind kind)
{
    return kind == Kind::Embedded ? u"embedded"_s : u"development"_s;
}

std::optional<ServerLayout::Kind> ServerLayout::fromText(QStringView text)
{
    if (text == u"embedded")
        return Kind::Embedded;
    if (text == u"development")
        return Kind::Development;
    return std::nullopt;
}

ServerLayout ServerLayout::resolve(const AppConfig& config)
{
    return resolve(config, Places{AppPaths::resourcesDir(), AppPaths::appDir(), AppPaths::supportDir(),
                                  QCoreApplication::applicationPid()});
}

ServerLayout ServerLayout::resolve(const AppConfig& config, const Places& places)
{
    ServerLayout layout;
    const std::optional<QString>& resources = places.resourcesDir;
    // The test of resources comes before it is dereferenced, here and in the branch below, which
    // relies on embedded implying that it is set.
    const bool embedded = config.isBundled && resources
        && QFileInfo::exists(QDir(*resources).filePath(u"engine/server.py"_s));

    if (embedded) {
        const QDir r(*resources);
        const QDir s(places.supportDir);
        const QString pid = QString::number(places.pid);
        const QString state = s.filePath(u"state"_s);
        const QString key = QDir(state).filePath(u"server.key"_s);
        // The process id keeps instances apart: pid 812 gives "state/run/server-812.port" under
        // the support folder. The key file beside it has no pid, so instances share it.
        const QString portFile = QDir(state).filePath(u"run/server-"_s + pid + u".port"_s);
        layout.kind = Kind::Embedded;
        layout.python = r.filePath(u"python/bin/python3.14"_s);
        // Python's own switches: isolated from PYTHON* variables and user packages, no .pyc files
        // written, UTF-8 mode on.
        layout.pythonFlags = {u"-I"_s, u"-B"_s, u"-X"_s, u"utf8"_s};
        layout.script = r.filePath(u"engine/server.py"_s);
        if (config.sourcePath)
            layout.configArgs << u"--config"_s << *config.sourcePath;
        layout.configArgs << u"--parent-pid"_s << pid << u"--port-file"_s << portFile;
        layout.workingDir = places.supportDir;
        layout.stateDir = state;
        layout.env.insert(u"KIVO_VAVAD_STATE_DIR"_s, state);
        layout.env.insert(u"KIVO_VAVAD_AUTH_FILE"_s, key);
        layout.env.insert(u"KIVO_VAVAD_COPY_DIR"_s, *resources);
        layout.authFile = key;
        layout.portFile = portFile;
        return layout;
    }

    const QDir a(places.appDir);
    layout.kind = Kind::Development;
    // A relative research root is made absolute against the current directory, because the
    // layout's workingDir is a different setting.
    layout.python = QDir(QDir(config.researchRoot).absolutePath()).filePath(u".venv/bin/python"_s);
    layout.script = a.filePath(u"server.py"_s);
    layout.workingDir = places.appDir;
    layout.stateDir = a.filePath(u"state"_s);
    return layout;
}

std::optional<QString> ServerLayout::missingFile() const
{
    const QFileInfo interpreter(python);
    if (!interpreter.isFile() || !interpreter.isExecutable())
        return python;
    if (!QFileInfo::exists(script))
        return script;
    return std::nullopt;
}

QStringList ServerLayout::processArguments(bool mock, int mockPort) const
{
    // Python takes options before the script as its own and hands everything after it to the
    // script, so this order must stay.
    QStringList args = pythonFlags;
    args << script << configArgs;
    if (mock)
        args << u"--mock"_s << u"--port"_s << QString::number(mockPort);
    return args;
}

QProcessEnvironment ServerLayout::processEnvironment(const QProcessEnvironment& inherited, int gpuLimitGB) const
{
    QProcessEnvironment environment = inherited;
    environment.insert(u"KIVO_MLX_LIMIT_GB"_s, QString::number(gpuLimitGB));
    // Inserted last, so a layout entry replaces an inherited variable of the same name.
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}
