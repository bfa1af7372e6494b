// The model with a real engine child: the reference engine in both layouts, and children that
// die. Every child is killed when its client goes at the end of the test.
#include "model/AppModelAccess.h"

#include "support/EngineFixture.h"
#include "support/HeldSweep.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using A = AppModelTestAccess;
using TestSupport::waitUntil;

namespace {

void writeScript(const QString& path, const QByteArray& body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(body);
}

// No engine answers on the ports of a sweep from `first`; a test that quits its engine must
// never quit somebody else's.
bool sweepIsEmpty(int first)
{
    for (const int port : Backend::sweepPorts(first)) {
        if (TestSupport::runTask(Backend::probe(port, std::nullopt)).value_or(std::nullopt))
            return false;
    }
    return true;
}

} // namespace

TEST(AppModelEngine, DevelopmentLayoutSpawnsPollsAndQuitsThenASecondRunAttaches)
{
    // A mock run: the development engine gets its port on the command line.
    QTemporaryDir dir;
    const AppConfig config = EngineFixture::developmentConfig(dir.path(), 47800);
    const ServerLayout layout = EngineFixture::developmentLayout(dir.path(), config);
    auto first = A::make(true);
    if (!sweepIsEmpty(Backend(config, true, layout).resolvedMockPort()))
        GTEST_SKIP() << "an engine already runs on the mock ports";
    LogTail log;
    Backend& backend = A::connect(*first, config, layout, true);
    ASSERT_TRUE(waitUntil([&] { return first->status() != nullptr; })) << log.lines().join(u'\n').toStdString();
    ASSERT_TRUE(backend.port().has_value());
    const int port = *backend.port();
    EXPECT_EQ(log.starting(u"attached to port "_s), QStringList{u"attached to port "_s + QString::number(port)
                                                                + u" (spawned=true)"_s});
    const QStringList state = log.starting(u"state="_s);
    ASSERT_FALSE(state.isEmpty());
    EXPECT_TRUE(state[0].contains(u" port="_s + QString::number(port) + u" | statusLine=\""_s)) << state[0].toStdString();
    EXPECT_TRUE(first->polling());

    // Started again while the engine runs, the application attaches instead of spawning.
    auto second = A::make(true);
    LogTail again;
    Backend& other = A::connect(*second, config, layout, true);
    ASSERT_TRUE(waitUntil([&] { return second->status() != nullptr; }));
    EXPECT_EQ(other.port(), port);
    EXPECT_EQ(other.process(), nullptr);
    EXPECT_EQ(again.starting(u"attached to port "_s), QStringList{u"attached to port "_s + QString::number(port)
                                                                  + u" (spawned=false)"_s});
    EXPECT_TRUE(again.starting(u"spawn: "_s).isEmpty());
    A::stop(*second);

    LogTail quit;
    EXPECT_TRUE(TestSupport::runTask(first->shutdown(), std::chrono::seconds(15)));
    // Asked to quit, the engine ends. On a loaded machine it may outlast the quit's wait and be
    // ended by the SIGTERM that follows; that it ends at the request alone, the engine's own
    // tests hold.
    QStringList said = quit.starting(u"quit: "_s);
    said.removeIf([](const QString& line) {
        return line.contains(u" still up after "_s) && line.endsWith(u" -> terminate()"_s);
    });
    EXPECT_EQ(said, (QStringList{u"quit: POST /api/quit -> 200"_s, u"quit: spawned server running=false"_s}));
    EXPECT_FALSE(first->polling());
}

TEST(AppModelEngine, BundleEngineKilledFourTimesGivesUpAfterThreeRestarts)
{
    QTemporaryDir dir;
    const AppConfig config = EngineFixture::embeddedConfig(dir.path());
    const ServerLayout layout = EngineFixture::embeddedLayout(dir.path(), config);
    auto model = A::make(true);
    LogTail log;
    Backend& backend = A::connect(*model, config, layout);

    for (int kill = 1; kill <= 4; ++kill) {
        ASSERT_TRUE(waitUntil([&] { return model->status() != nullptr && backend.childRunning(); }))
            << "kill " << kill << "\n" << log.lines().join(u'\n').toStdString();
        backend.process()->kill();
        ASSERT_TRUE(waitUntil([&] { return model->status() == nullptr; })) << "kill " << kill;
    }
    ASSERT_TRUE(waitUntil([&] { return !model->polling(); }));

    const QString serverOut = QDir(layout.stateDir).filePath(u"server.out"_s);
    EXPECT_EQ(log.starting(u"server: restarted"_s),
              (QStringList{u"server: restarted (1/3)"_s, u"server: restarted (2/3)"_s, u"server: restarted (3/3)"_s}));
    EXPECT_EQ(log.starting(u"server: gave up"_s),
              QStringList{u"server: gave up after 3 restarts; see "_s + serverOut});
    EXPECT_EQ(log.starting(u"server: child pid="_s).size(), 4);
    EXPECT_EQ(model->fatalKey(), u"status_error_generic"_s);
    EXPECT_EQ(backend.serverGeneration(), 4u);
    EXPECT_EQ(backend.process(), nullptr);
    // Every run's output stays in the one file.
    QFile out(serverOut);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_GE(QString::fromUtf8(out.readAll()).count(u"[server] start"_s), 4);
}

TEST(AppModelEngine, AChildThatNeverAnswersStopsDevelopmentAndRespawnsInTheBundle)
{
    // Development layout: the poll stops at once with the fatal key.
    {
        QTemporaryDir dir;
        const AppConfig config = EngineFixture::developmentConfig(dir.path(), 47950);
        ServerLayout layout = EngineFixture::developmentLayout(dir.path(), config);
        writeScript(layout.script, "import sys\nsys.exit(3)\n");
        auto model = A::make(true);
        LogTail log;
        A::connect(*model, config, layout);
        ASSERT_TRUE(waitUntil([&] { return model->fatalKey().has_value(); }));
        EXPECT_EQ(model->fatalKey(), u"status_error_generic"_s);
        EXPECT_EQ(log.starting(u"spawned server exited before it answered; see "_s),
                  QStringList{u"spawned server exited before it answered; see "_s
                              + QDir(layout.stateDir).filePath(u"server.out"_s)});
        EXPECT_TRUE(waitUntil([&] { return !model->polling(); }));
        EXPECT_TRUE(log.starting(u"server: restarted"_s).isEmpty());
    }
    // Bundle layout: the dead child is forgotten and spawned again, within the limit.
    {
        QTemporaryDir dir;
        const AppConfig config = EngineFixture::embeddedConfig(dir.path());
        const ServerLayout layout = EngineFixture::embeddedLayout(dir.path(), config);
        writeScript(layout.script, "import sys\nsys.exit(3)\n");
        auto model = A::make(true);
        LogTail log;
        A::connect(*model, config, layout);
        ASSERT_TRUE(waitUntil([&] { return !model->polling() && model->fatalKey().has_value(); }));
        EXPECT_EQ(log.starting(u"server: restarted"_s).size(), 3);
        EXPECT_EQ(log.starting(u"server: gave up after 3 restarts; see "_s).size(), 1);
        EXPECT_TRUE(log.starting(u"spawned server exited before it answered"_s).isEmpty());
    }
}

// A child that waits for good at its start (on a pipe planted where it reads, say) holds no
// start: past the limit it is ended and dealt with as one that crashed before it answered.
TEST(AppModelEngine, AChildThatNeverNamesItsPortIsEndedPastTheLimit)
{
    using namespace std::chrono_literals;
    const QByteArray waitsForGood = "import time\ntime.sleep(600)\n";
    // Development layout: no port file to wait for, so the poll stops with the fatal key.
    {
        QTemporaryDir dir;
        const AppConfig config = EngineFixture::developmentConfig(dir.path(), 48200);
        ServerLayout layout = EngineFixture::developmentLayout(dir.path(), config);
        writeScript(layout.script, waitsForGood);
        auto model = A::make(true);
        LogTail log;
        Backend& backend = A::connect(*model, config, layout);
        backend.firstPortLimit = 1500ms;
        ASSERT_TRUE(waitUntil([&] { return !model->polling() && model->fatalKey().has_value(); }, 30s))
            << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(log.starting(u"server: the spawned server named no port within "_s),
                  QStringList{u"server: the spawned server named no port within 1.5 s; ending it; see "_s
                              + QDir(layout.stateDir).filePath(u"server.out"_s)});
        EXPECT_EQ(log.starting(u"spawned server exited before it answered"_s).size(), 1);
        EXPECT_FALSE(backend.childRunning());
    }
    // Bundle layout: started again as after a crash, within the limit of restarts.
    {
        QTemporaryDir dir;
        const AppConfig config = EngineFixture::embeddedConfig(dir.path());
        const ServerLayout layout = EngineFixture::embeddedLayout(dir.path(), config);
        writeScript(layout.script, waitsForGood);
        auto model = A::make(true);
        LogTail log;
        Backend& backend = A::connect(*model, config, layout);
        backend.firstPortLimit = 1500ms;
        ASSERT_TRUE(waitUntil([&] { return !model->polling() && model->fatalKey().has_value(); }, 60s))
            << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(log.starting(u"server: the spawned server named no port within 1.5 s"_s).size(), 4);
        EXPECT_EQ(log.starting(u"server: restarted"_s).size(), 3);
        EXPECT_EQ(log.starting(u"server: gave up after 3 restarts; see "_s).size(), 1);
        EXPECT_EQ(model->fatalKey(), u"status_error_generic"_s);
        EXPECT_FALSE(backend.childRunning());
    }
}

// The status line names what a development engine lacks (it is the developer's to put in
// place); a bundle without its engine asks for the app to be installed again.
TEST(AppModelEngine, SpawnFailureSetsTheFatalKeyStartsNoPollAndSaysWhatIsMissing)
{
    QTemporaryDir dir;
    const AppConfig development = EngineFixture::developmentConfig(dir.path(), 47980);
    ServerLayout noPython = EngineFixture::developmentLayout(dir.path(), development);
    noPython.python = dir.filePath(u"no-python"_s);
    ServerLayout noScript = EngineFixture::developmentLayout(dir.path(), development);
    noScript.script = dir.filePath(u"app/no-server.py"_s);
    const AppConfig embedded = EngineFixture::embeddedConfig(dir.path());
    ServerLayout noBundledPython = EngineFixture::embeddedLayout(dir.path(), embedded);
    noBundledPython.python = dir.filePath(u"resources/python/bin/no-python"_s);
    const QString reinstall = u"The rewriting engine is missing. Please reinstall the app."_s;
    const Strings strings({{u"status_error_model_missing"_s, reinstall},
                           {u"status_error_engine_file_missing_pattern"_s, u"The engine cannot start: {path} is missing."_s}},
                          u"test"_s, u"en"_s, Strings::required(), std::nullopt);
    const struct
    {
        const char* name;
        AppConfig config;
        ServerLayout layout;
        QString missing;
        QString line;
    } cases[] = {
        {"no interpreter", development, noPython, noPython.python,
         u"The engine cannot start: "_s + noPython.python + u" is missing."_s},
        {"no script", development, noScript, noScript.script,
         u"The engine cannot start: "_s + noScript.script + u" is missing."_s},
        {"a bundle without its interpreter", embedded, noBundledPython, noBundledPython.python, reinstall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = A::make(true);
        model->setStringsForSelftest(strings);
        LogTail log;
        A::connect(*model, c.config, c.layout);
        ASSERT_TRUE(waitUntil([&] { return model->fatalKey().has_value(); }));
        EXPECT_EQ(model->fatalKey(), u"status_error_model_missing"_s);
        EXPECT_EQ(model->fatalDetail(), c.missing);
        EXPECT_EQ(model->statusLine().toStdString(), c.line.toStdString());
        EXPECT_EQ(log.starting(u"spawn failed: "_s), QStringList{u"spawn failed: status_error_model_missing"_s});
        EXPECT_FALSE(model->polling());
    }
}

// A quit while the search for a running engine is on its way ends the search at once: no probe
// is left waiting when the event loop stops, and nothing is attached or started afterwards.
TEST(AppModelEngine, AQuitDuringTheSearchEndsItAndStartsNothing)
{
    QTemporaryDir dir;
    const int first = 47940;
    const AppConfig config = EngineFixture::developmentConfig(dir.path(), first);
    const ServerLayout layout = EngineFixture::developmentLayout(dir.path(), config);
    HeldSweep sweep(first);
    auto model = A::make(true);
    LogTail log;
    A::connect(*model, config, layout);
    ASSERT_TRUE(waitUntil([&] { return sweep.held() == Backend::sweepWidth; }));

    EXPECT_TRUE(TestSupport::runTask(model->shutdown()));
    EXPECT_TRUE(sweep.allStopped());
    EXPECT_TRUE(log.starting(u"spawn"_s).isEmpty());
    EXPECT_TRUE(log.starting(u"attached"_s).isEmpty());
    EXPECT_FALSE(model->polling());
}
