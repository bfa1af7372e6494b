/*
 * Checks the rules for starting the server process: which layout applies, which arguments and
 * environment follow from it, and how Backend picks a keychain service, engines, a state folder
 * and ports. The layout tests resolve an AppConfig and a set of places into a ServerLayout, then
 * compare its fields and what it derives from them. The Backend rules are called directly, with
 * tables of inputs and expected results where many combinations matter. No server is started.
 */
#include "EngineTestSupport.h"

#include "engine/Backend.h"
#include "engine/ServerLayout.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

// A temporary resources folder that at first does not even exist. addServer creates an empty
// server.py, which is enough because resolving needs the script to be present, not to run. The
// folder goes away with this object, so it must outlive the calls to resolve.
struct Bundle
{
    QTemporaryDir root{TestSupport::tempRoot() + u"/bundle-XXXXXX"_s};
    QString resources() const { return root.filePath(u"resources"_s); }
    void addServer() const
    {
        QDir().mkpath(resources() + u"/engine"_s);
        QFile f(resources() + u"/engine/server.py"_s);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

// An empty source stands for a settings file whose path is not known. The research root is set so
// that a wrong use of it in the embedded layout would show in the paths.
AppConfig bundledConfig(std::optional<QString> source)
{
    AppConfig config;
    config.isBundled = true;
    config.sourcePath = std::move(source);
    config.researchRoot = u"/research"_s;
    return config;
}

} // namespace

TEST(ServerLayout, EmbeddedNeedsBundledSettingsAndTheServerScript)
{
    Bundle bundle;
    // The last value is the parent's process id; it returns below in --parent-pid and in the port
    // file's name.
    const ServerLayout::Places places{bundle.resources(), u"/apps"_s, u"/support"_s, 4242};

    // No server script yet.
    EXPECT_EQ(ServerLayout::resolve(bundledConfig(u"/b/config.default.json"_s), places).kind,
              ServerLayout::Kind::Development);
    // From here on the script exists, so each of the next two refusals has a single cause: first
    // settings that are not bundled, then no resources folder.
    bundle.addServer();
    AppConfig beside = bundledConfig(u"/apps/config.json"_s);
    beside.isBundled = false;
    EXPECT_EQ(ServerLayout::resolve(beside, places).kind, ServerLayout::Kind::Development);
    ServerLayout::Places noResources = places;
    noResources.resourcesDir = std::nullopt;
    EXPECT_EQ(ServerLayout::resolve(bundledConfig(std::nullopt), noResources).kind, ServerLayout::Kind::Development);

    const ServerLayout e = ServerLayout::resolve(bundledConfig(u"/b/config.default.json"_s), places);
    const QString r = bundle.resources();
    EXPECT_EQ(e.kind, ServerLayout::Kind::Embedded);
    EXPECT_EQ(e.python, r + u"/python/bin/python3.14"_s);
    EXPECT_EQ(e.pythonFlags, (QStringList{u"-I"_s, u"-B"_s, u"-X"_s, u"utf8"_s}));
    EXPECT_EQ(e.script, r + u"/engine/server.py"_s);
    // The order is part of the check. With the process id in the port file's name, parents with
    // different ids get different files.
    EXPECT_EQ(e.configArgs, (QStringList{u"--config"_s, u"/b/config.default.json"_s, u"--parent-pid"_s, u"4242"_s,
                                         u"--port-file"_s, u"/support/state/run/server-4242.port"_s}));
    EXPECT_EQ(e.workingDir, u"/support"_s);
    EXPECT_EQ(e.stateDir, u"/support/state"_s);
    EXPECT_EQ(e.authFile, u"/support/state/server.key"_s);
    EXPECT_EQ(e.portFile, u"/support/state/run/server-4242.port"_s);
    const QMap<QString, QString> env{{u"KIVO_VAVAD_STATE_DIR"_s, u"/support/state"_s},
                                     {u"KIVO_VAVAD_AUTH_FILE"_s, u"/support/state/server.key"_s},
                                     {u"KIVO_VAVAD_COPY_DIR"_s, r}};
    EXPECT_EQ(e.env, env);

    // Without a known settings file the layout arguments begin with the parent pid.
    const ServerLayout unknown = ServerLayout::resolve(bundledConfig(std::nullopt), places);
    // value(0) gives an empty string for an empty list, so a missing argument fails the comparison
    // instead of stopping the test run.
    EXPECT_EQ(unknown.configArgs.value(0), u"--parent-pid"_s);
}

TEST(ServerLayout, DevelopmentLayout)
{
    AppConfig config;
    config.researchRoot = u"/research"_s;
    // The support folder and process id are supplied but must leave no trace: in development the
    // state sits beside the script, and there is neither a key file nor a port file.
    const ServerLayout d = ServerLayout::resolve(config, {std::nullopt, u"/apps"_s, u"/support"_s, 7});
    EXPECT_EQ(d.kind, ServerLayout::Kind::Development);
    EXPECT_EQ(d.python, u"/research/.venv/bin/python"_s);
    EXPECT_TRUE(d.pythonFlags.isEmpty());
    EXPECT_EQ(d.script, u"/apps/server.py"_s);
    EXPECT_TRUE(d.configArgs.isEmpty());
    EXPECT_EQ(d.workingDir, u"/apps"_s);
    EXPECT_EQ(d.stateDir, u"/apps/state"_s);
    EXPECT_TRUE(d.env.isEmpty());
    EXPECT_FALSE(d.authFile || d.portFile);
}

TEST(ServerLayout, ArgumentsAndEnvironment)
{
    Bundle bundle;
    bundle.addServer();
    const ServerLayout e = ServerLayout::resolve(bundledConfig(u"/c.json"_s), {bundle.resources(), u"/a"_s, u"/s"_s, 9});
    const QStringList args = e.processArguments(true, 9000);
    // Python takes options before the script name as its own and passes later ones to the script,
    // so the order is flags, script, layout arguments, then those of this call. The 5 is four
    // flags plus the script.
    EXPECT_EQ(args.mid(0, 5), (QStringList{u"-I"_s, u"-B"_s, u"-X"_s, u"utf8"_s, e.script}));
    EXPECT_EQ(args.mid(5, e.configArgs.size()), e.configArgs);
    EXPECT_EQ(args.mid(5 + e.configArgs.size()), (QStringList{u"--mock"_s, u"--port"_s, u"9000"_s}));
    // Without mock the port is not passed on, even though one is given: 11 arguments here against
    // 14 above.
    EXPECT_EQ(e.processArguments(false, 9000).size(), 5 + e.configArgs.size());

    const ServerLayout d = ServerLayout::resolve(AppConfig(), {std::nullopt, u"/a"_s, u"/s"_s, 9});
    EXPECT_EQ(d.processArguments(true, 8951), (QStringList{u"/a/server.py"_s, u"--mock"_s, u"--port"_s, u"8951"_s}));

    // One variable of each sort: PATH passes through, the inherited state folder gives way to the
    // layout's, and the limit is replaced by the number in the call.
    QProcessEnvironment inherited;
    inherited.insert(u"PATH"_s, u"/bin"_s);
    inherited.insert(u"KIVO_VAVAD_STATE_DIR"_s, u"/elsewhere"_s);
    inherited.insert(u"KIVO_MLX_LIMIT_GB"_s, u"1"_s);
    const QProcessEnvironment env = e.processEnvironment(inherited, 44);
    EXPECT_EQ(env.value(u"PATH"_s), u"/bin"_s);
    EXPECT_EQ(env.value(u"KIVO_MLX_LIMIT_GB"_s), u"44"_s);
    EXPECT_EQ(env.value(u"KIVO_VAVAD_STATE_DIR"_s), u"/s/state"_s);
    EXPECT_EQ(env.value(u"KIVO_VAVAD_AUTH_FILE"_s), u"/s/state/server.key"_s);
}

TEST(ServerLayout, KindText)
{
    for (const ServerLayout::Kind kind : {ServerLayout::Kind::Development, ServerLayout::Kind::Embedded})
        EXPECT_EQ(ServerLayout::fromText(ServerLayout::toText(kind)), kind);
    EXPECT_EQ(ServerLayout::toText(ServerLayout::Kind::Embedded), u"embedded"_s);
    // Reading the text back is case-sensitive.
    EXPECT_EQ(ServerLayout::fromText(u"Embedded"), std::nullopt);
}

TEST(BackendRules, KeychainService)
{
    // The person's app drops any inherited name. Otherwise a name survives only with the full
    // prefix, its final dot and a suffix like ci-7.x; an empty suffix, capitals or an underscore
    // lead to the test name.
    struct Case { bool personsApp; std::optional<QString> inherited; std::optional<QString> passed; };
    const QString test = u"rariz.kivo.vavad.api.test"_s;
    const Case cases[] = {
        {true, u"rariz.kivo.vavad.api.ci"_s, std::nullopt},
        {true, std::nullopt, std::nullopt},
        {false, u"rariz.kivo.vavad.api.ci-7.x"_s, u"rariz.kivo.vavad.api.ci-7.x"_s},
        {false, u"rariz.kivo.vavad.api."_s, test},
        {false, u"rariz.kivo.vavad.api.CI"_s, test},
        {false, u"rariz.kivo.vavad.api.c_i"_s, test},
        {false, u"rariz.kivo.vavad.apix"_s, test},
        {false, u"rariz.kivo.vavad.api"_s, test},
        {false, std::nullopt, test},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env;
        if (c.inherited)
            env.insert(u"KIVO_KEYCHAIN_SERVICE"_s, *c.inherited);
        EXPECT_EQ(Backend::applyKeychainService(env, c.personsApp), c.passed) << c.inherited.value_or(u"-"_s).toStdString();
        // value() gives an empty string both for a removed variable and for an empty one, so
        // contains() is needed to tell them apart.
        EXPECT_EQ(env.contains(u"KIVO_KEYCHAIN_SERVICE"_s), c.passed.has_value());
        EXPECT_EQ(env.value(u"KIVO_KEYCHAIN_SERVICE"_s), c.passed.value_or(QString()));
    }
}

TEST(BackendRules, WhichEnginesATestBuildUses)
{
    // Only a test build with the engine "cloud" is restricted. It then needs the store "file" or
    // "test", or no store named together with mock; a named keychain is refused even with mock.
    // Both texts are compared with their case, so "File" does not count as "file" and "CLOUD" is
    // not restricted.
    struct Case { std::optional<QString> store; std::optional<QString> engine; bool testBuild; bool mock; bool uses; };
    const auto s = [](const char* t) { return std::optional<QString>(QString::fromLatin1(t)); };
    const Case cases[] = {
        {std::nullopt, s("cloud"), true, true, true},
        {std::nullopt, s("cloud"), true, false, false},
        {s("file"), s("cloud"), true, false, true},
        {s("test"), s("cloud"), true, false, true},
        {s("keychain"), s("cloud"), true, true, false},
        {s("File"), s("cloud"), true, false, false},
        {s("keychain"), s("local"), true, false, true},
        {s("keychain"), std::nullopt, true, false, true},
        {s("keychain"), s("CLOUD"), true, false, true},
        {s("keychain"), s("cloud"), false, false, true},
        {std::nullopt, s("cloud"), false, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Backend::uses(c.store, c.engine, c.testBuild, c.mock), c.uses)
            << c.store.value_or(u"-"_s).toStdString() << " " << c.engine.value_or(u"-"_s).toStdString();
}

TEST(BackendRules, OwnStateFolder)
{
    const QString folder = TestSupport::tempRoot() + u"/support/state-own"_s;
    // Each pair lacks at least one of the two conditions, so the variable must keep its old value
    // and no folder is returned.
    for (const auto& [refused, development] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        QProcessEnvironment env;
        env.insert(u"KIVO_VAVAD_STATE_DIR"_s, u"/kept"_s);
        EXPECT_EQ(Backend::ownStateEnv(env, refused, development, folder), std::nullopt);
        EXPECT_EQ(env.value(u"KIVO_VAVAD_STATE_DIR"_s), u"/kept"_s);
    }
    QProcessEnvironment env;
    env.insert(u"KIVO_VAVAD_STATE_DIR"_s, u"/kept"_s);
    // With both conditions met, the call returns the folder, points the variable at it and makes
    // sure that it exists.
    EXPECT_EQ(Backend::ownStateEnv(env, true, true, folder), folder);
    EXPECT_EQ(env.value(u"KIVO_VAVAD_STATE_DIR"_s), folder);
    EXPECT_TRUE(QDir(folder).exists());
}

TEST(BackendRules, MockPortOverride)
{
    // The override is wider than a port so that extreme input can be tried. Accepted values lie
    // from 1024 to 65500 and keep clear of the first port: from 8899, 8910 and 8880 are too close,
    // while 8919, at a distance of 20, passes. A refused value gives 8951 and a log line; an
    // absent one gives 8951 silently.
    struct Case { std::optional<qint64> override; int portStart; int port; bool logged; };
    const Case cases[] = {
        {std::nullopt, 8899, 8951, false},
        {9000, 8899, 9000, false},
        {8910, 8899, 8951, true},
        {8919, 8899, 8919, false},
        {8880, 8899, 8951, true},
        {1023, 8899, 8951, true},
        {65501, 8899, 8951, true},
        {1024, 8899, 1024, false},
        {65500, 8899, 65500, false},
        {LLONG_MIN, 8899, 8951, true},
        {LLONG_MAX, 8899, 8951, true},
        // A first port far outside the port range must not wrap the distance.
        {9000, INT_MIN, 9000, false},
        {9000, INT_MAX, 9000, false},
        {9010, 9000, 8951, true},
    };
    for (const Case& c : cases) {
        QStringList lines;
        const int port = Backend::resolveMockPort(c.override, c.portStart, [&](const QString& l) { lines << l; });
        EXPECT_EQ(port, c.port) << c.override.value_or(-1) << " from " << c.portStart;
        EXPECT_EQ(!lines.isEmpty(), c.logged);
    }
    QStringList lines;
    Backend::resolveMockPort(8910, 8899, [&](const QString& l) { lines << l; });
    // Comparing the whole list also shows that a refusal logs exactly one line.
    EXPECT_EQ(lines, QStringList{u"--port 8910 refused; staying on 8951"_s});
}

TEST(BackendRules, SweepStaysOnRealPorts)
{
    // A sweep covers 20 ports from the first one, cut to the range 1 to 65535. Starting at -5 it
    // would span -5 to 14, which leaves 1 to 14; from 65530 only six remain.
    EXPECT_EQ(Backend::sweepPorts(8899).size(), 20);
    EXPECT_EQ(Backend::sweepPorts(8899).front(), 8899);
    EXPECT_EQ(Backend::sweepPorts(8899).back(), 8918);
    EXPECT_EQ(Backend::sweepPorts(65530), (QList<int>{65530, 65531, 65532, 65533, 65534, 65535}));
    EXPECT_EQ(Backend::sweepPorts(-5), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // At the ends of int, working out the last port must not overflow and wrap round into the real
    // range.
    EXPECT_TRUE(Backend::sweepPorts(INT_MAX).isEmpty());
    EXPECT_TRUE(Backend::sweepPorts(INT_MIN).isEmpty());
}
