#include "engine/Backend.h"

#include "engine/APIError.h"
#include "engine/ProcessError.h"
#include "engine/stubs/StubRegistry.h"
#include "support/EngineFixture.h"
#include "support/HeldSweep.h"
#include "support/LogTail.h"
#include "support/PipeRead.h"
#include "support/TestSupport.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace Qt::StringLiterals;
using TestSupport::runTask;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void setMode(const QString& path, int mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
}

// The conventional unprivileged owner, for a file that is not ours.
constexpr uid_t nobodyUid = 65534;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A development layout whose "interpreter" is the shell and whose script is `body`.
ServerLayout shellLayout(const QString& root, const QByteArray& body)
{
    ServerLayout layout;
    layout.kind = ServerLayout::Kind::Development;
    layout.python = u"/bin/sh"_s;
    layout.script = QDir(root).filePath(u"server.sh"_s);
    layout.workingDir = root;
    layout.stateDir = QDir(root).filePath(u"state"_s);
    writeFile(layout.script, body);
    return layout;
}

// Finds the engine's port by asking again every 100 ms, for at most 15 s.
QCoro::Task<std::optional<int>> waitForPort(Backend* backend)
{
    for (int i = 0; i < 150; ++i) {
        if (std::optional<int> port = co_await backend->findRunning())
            co_return port;
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    }
    co_return std::nullopt;
}

// How a spawn ended (a task cannot hold an exception as its value).
struct SpawnEnd
{
    std::exception_ptr failure;
};

// Runs a spawn to its end: nothing when it started the child, else what it threw.
std::exception_ptr spawnOf(Backend& backend)
{
    const auto run = [](Backend* b) -> QCoro::Task<SpawnEnd> {
        try {
            co_await b->spawn();
        } catch (...) {
            co_return SpawnEnd{std::current_exception()};
        }
        co_return SpawnEnd{};
    };
    const std::optional<SpawnEnd> ended = runTask(run(&backend), std::chrono::seconds(40));
    if (!ended)
        return std::make_exception_ptr(std::runtime_error("the spawn did not end"));
    return ended->failure;
}

void spawnOrFail(Backend& backend)
{
    if (const std::exception_ptr failure = spawnOf(backend)) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "spawn failed: " << error.what();
        }
    }
}

QCoro::Task<bool> waitForExit(Backend* backend)
{
    for (int i = 0; i < 150 && backend->childRunning(); ++i)
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    co_return !backend->childRunning();
}

StubResponse statusAnswer(std::optional<QString> engine, std::optional<QString> tokenStore)
{
    QJsonObject status{{u"model_ok"_s, true}, {u"state"_s, u"ready"_s}};
    if (engine)
        status.insert(u"engine"_s, *engine);
    if (tokenStore)
        status.insert(u"token_store"_s, *tokenStore);
    return StubResponse::json(200, status);
}

// Stub ports far from any engine; each test takes its own block of a sweep's width.
int g_nextStubBase = 47000;
int stubBase()
{
    g_nextStubBase += Backend::sweepWidth;
    return g_nextStubBase;
}

class StubPorts
{
public:
    ~StubPorts()
    {
        for (int port : m_ports)
            StubRegistry::shared().remove(port);
    }
    void install(int port, StubRegistry::Answer answer)
    {
        StubRegistry::shared().install(port, std::move(answer));
        m_ports << port;
    }
    // Every port of a sweep from `first` answers as no engine does, until a later install takes
    // it: an engine of a parallel test (or the person's own) that took one of these ports from
    // the system is then never found.
    void fence(int first)
    {
        for (int port = first; port < first + Backend::sweepWidth; ++port)
            install(port, [](const StubRequest&) { return StubResponse::json(404, {}); });
    }

private:
    QList<int> m_ports;
};

AppConfig sweepConfig(int first)
{
    AppConfig config;
    config.portStart = first;
    return config;
}

ServerLayout noEngineLayout(const QString& root)
{
    return shellLayout(root, "exit 0\n");
}

} // namespace

TEST(BackendPortFile, ReadsOnlyAPortInRange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"server-1.port"_s);
    const struct
    {
        QByteArray content;
        std::optional<int> port;
    } cases[] = {
        {"8899\n", 8899}, {"  1024 \r\n", 1024}, {"65535", 65535}, {"80", std::nullopt},
        {"65536", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"88 99", std::nullopt},
        {"+8899", std::nullopt}, {"8899\xff", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        writeFile(path, c.content);
        setMode(path, 0644);
        EXPECT_EQ(Backend::readPortFile(path), c.port) << c.content.constData();
    }
    EXPECT_EQ(Backend::readPortFile(dir.filePath(u"missing.port"_s)), std::nullopt);
}

// Whoever can write the port file decides which server gets the key: only a regular file of
// ours that nobody else may write is trusted.
TEST(BackendPortFile, TrustsOnlyARegularFileOnlyWeCanWrite)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(u"good.port"_s);
    writeFile(good, "8899\n");
    setMode(good, 0644);
    ASSERT_EQ(Backend::readPortFile(good), 8899);

    using Plant = std::function<void(const QString&)>;
    const auto withMode = [](int mode) {
        return [mode](const QString& p) {
            writeFile(p, "8899\n");
            setMode(p, mode);
        };
    };
    const struct
    {
        const char* what;
        Plant plant;
        std::optional<int> port;
    } cases[] = {
        {"mode 0600", withMode(0600), 8899},
        {"mode 0444", withMode(0444), 8899},
        {"group may write", withMode(0664), std::nullopt},
        {"others may write", withMode(0646), std::nullopt},
        {"link to a good file", [&](const QString& p) { ::symlink(QFile::encodeName(good).constData(), QFile::encodeName(p).constData()); }, std::nullopt},
        {"folder", [](const QString& p) { QDir().mkpath(p); }, std::nullopt},
        {"pipe", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }, std::nullopt},
        {"over-long", [](const QString& p) { writeFile(p, QByteArray(300, ' ') + "8899"); setMode(p, 0600); }, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(u"case-"_s + QString::number(++n) + u".port"_s);
        c.plant(path);
        EXPECT_EQ(TestSupport::readWithin(path, [path] { return Backend::readPortFile(path); }), c.port);
    }
}

TEST(BackendPortFile, TrustsNoFileOfAnotherUserHoweverItsModeReads)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user can only be made as root";
    QTemporaryDir dir;
    const QString foreign = dir.filePath(u"foreign.port"_s);
    writeFile(foreign, "8899\n");
    setMode(foreign, 0644);
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), nobodyUid, nobodyUid), 0);
    EXPECT_EQ(Backend::readPortFile(foreign), std::nullopt);
}

TEST(BackendChoose, LowestAcceptablePortWhateverTheOrder)
{
    using F = Backend::Found;
    const std::optional<QString> none;
    const struct
    {
        QList<F> found;
        bool testBuild;
        bool mock;
        std::optional<int> port;
    } cases[] = {
        {{F{8902, none, none}, F{8900, none, none}}, true, false, 8900},
        {{F{8900, u"keychain"_s, u"cloud"_s}, F{8903, u"file"_s, u"cloud"_s}}, true, false, 8903},
        {{F{8900, u"keychain"_s, u"cloud"_s}}, true, false, std::nullopt},
        {{F{8900, u"keychain"_s, u"cloud"_s}}, false, false, 8900},
        {{F{8900, none, u"cloud"_s}}, true, false, std::nullopt},
        {{F{8900, none, u"cloud"_s}}, true, true, 8900},
        {{F{8901, u"test"_s, u"cloud"_s}, F{8900, u"keychain"_s, u"local"_s}}, true, false, 8900},
        {{}, false, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Backend::choose(c.found, c.testBuild, c.mock), c.port);
}

TEST(BackendProbe, OnlyAStatusWithModelOkIsAnEngine)
{
    StubPorts stubs;
    const int base = stubBase();
    stubs.install(base, [](const StubRequest&) { return statusAnswer(u"cloud"_s, u"file"_s); });
    stubs.install(base + 1, [](const StubRequest&) { return StubResponse::json(200, {{u"state"_s, u"ready"_s}}); });
    stubs.install(base + 2, [](const StubRequest&) { return StubResponse{200, {}, "<html>hello</html>"}; });
    stubs.install(base + 3, [](const StubRequest&) { return StubResponse::json(500, {{u"model_ok"_s, true}}); });

    const auto found = runTask(Backend::probe(base, std::nullopt));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (Backend::Found{base, u"file"_s, u"cloud"_s}));
    const QList<StubRequest> sent = StubRegistry::shared().requests(base);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].path, u"/api/status"_s);
    EXPECT_TRUE(sent[0].rawQuery.isEmpty());
    EXPECT_FALSE(sent[0].hasHeader("X-KIVO-Vavad-Key"));
    EXPECT_EQ(sent[0].timeoutMs, 1000);

    for (int port : {base + 1, base + 2, base + 3}) {
        const auto other = runTask(Backend::probe(port, std::nullopt));
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(*other, std::nullopt) << port;
    }

    // A keyed client never probes.
    StubRegistry::shared().clearRequests(base);
    const auto keyed = runTask(Backend::probe(base, u"k"_s));
    ASSERT_TRUE(keyed.has_value());
    EXPECT_EQ(*keyed, std::nullopt);
    EXPECT_TRUE(StubRegistry::shared().requests(base).isEmpty());
}

TEST(BackendSweep, TakesTheLowestAnsweringPort)
{
    QTemporaryDir dir;
    StubPorts stubs;
    const int first = stubBase();
    stubs.fence(first);
    stubs.install(first + 3, [](const StubRequest&) { return statusAnswer(std::nullopt, std::nullopt); });
    stubs.install(first + 1, [](const StubRequest&) {
        QThread::msleep(200);   // answers later than first + 3
        return statusAnswer(std::nullopt, std::nullopt);
    });
    Backend backend(sweepConfig(first), false, noEngineLayout(dir.path()));
    const auto port = runTask(backend.findRunning());
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(*port, first + 1);
    EXPECT_FALSE(backend.refusedSome());
}

TEST(BackendSweep, PassesOverACloudEngineThatMayKeepTheSignInOnce)
{
    QTemporaryDir dir;
    StubPorts stubs;
    const int first = stubBase();
    stubs.fence(first);
    stubs.install(first + 2, [](const StubRequest&) { return statusAnswer(u"cloud"_s, u"keychain"_s); });
    Backend backend(sweepConfig(first), false, shellLayout(dir.path(), "exit 0\n"));
    LogTail log;
    for (int pass = 0; pass < 2; ++pass) {
        const auto port = runTask(backend.findRunning());
        ASSERT_TRUE(port.has_value());
        EXPECT_EQ(*port, std::nullopt);
    }
    EXPECT_TRUE(backend.refusedSome());
    const QStringList sweep = log.starting(u"sweep: "_s);
    ASSERT_EQ(sweep.size(), 1);
    EXPECT_EQ(sweep[0], u"sweep: not using the server on port "_s + QString::number(first + 2)
                            + u" (engine=cloud, token_store=keychain): it may keep the person's sign-in; this test build "
                              u"starts its own, with a state folder of its own"_s);

    // The next development engine keeps a state folder of its own.
    spawnOrFail(backend);
    EXPECT_EQ(log.starting(u"spawn: a server was passed over"_s).size(), 1);
    EXPECT_TRUE(runTask(waitForExit(&backend)).value_or(false));
}

TEST(BackendSweep, ACloudEngineWithoutTokenStoreIsTakenOnlyInMockRuns)
{
    QTemporaryDir dir;
    StubPorts stubs;
    const int first = stubBase();
    stubs.fence(first);
    stubs.install(first, [](const StubRequest&) { return statusAnswer(u"cloud"_s, std::nullopt); });
    {
        Backend backend(sweepConfig(first), false, noEngineLayout(dir.path()));
        LogTail log;
        EXPECT_EQ(runTask(backend.findRunning()).value_or(0), std::nullopt);
        const QStringList sweep = log.starting(u"sweep: "_s);
        ASSERT_EQ(sweep.size(), 1);
        EXPECT_TRUE(sweep[0].contains(u"token_store=absent)"_s)) << sweep[0].toStdString();
    }
    // A mock run sweeps from its mock port; put the mock port on the stub.
    ServerLayout layout = noEngineLayout(dir.path());
    Backend mock(sweepConfig(first - 100), true, layout);
    if (mock.resolvedMockPort() != Backend::defaultMockPort)
        GTEST_SKIP() << "a --port override is in this process's arguments";
    stubs.fence(Backend::defaultMockPort);
    stubs.install(Backend::defaultMockPort, [](const StubRequest&) { return statusAnswer(u"cloud"_s, std::nullopt); });
    EXPECT_EQ(runTask(mock.findRunning()).value_or(0), Backend::defaultMockPort);
}

// The quit cancels a search: its probes end unanswered at once, so that none is left waiting when
// the event loop stops, and the search finds nothing even where an answer was on its way. Whether
// the search's end comes inside the cancel or from the turns of the event loop just after it is
// the toolkit's; either way it comes before any probe's time-out could end it.
TEST(BackendSweep, ACancelledSearchEndsAtOnceAndFindsNothing)
{
    constexpr int cancelTurns = 100;
    QTemporaryDir dir;
    const int first = stubBase();
    std::optional<HeldSweep> sweep(std::in_place, first);
    Backend backend(sweepConfig(first), false, noEngineLayout(dir.path()));
    std::optional<std::optional<int>> found;
    QObject context;
    QCoro::connect(backend.findRunning(), &context, [&](std::optional<int> port) { found = port; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sweep->held() == Backend::sweepWidth; }));
    EXPECT_FALSE(found.has_value());

    backend.cancelSearch();
    // Turns of the event loop that wait for nothing: what they deliver was already posted.
    for (int turn = 0; turn < cancelTurns && !found; ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(found.has_value()) << "the cancelled search did not end within the event loop's next turns";
    EXPECT_EQ(*found, std::nullopt);
    EXPECT_TRUE(sweep->allStopped());
    sweep->answerAll(statusAnswer(std::nullopt, std::nullopt));   // too late: dropped
    sweep.reset();

    // The next search runs as usual.
    StubPorts stubs;
    stubs.fence(first);
    stubs.install(first + 4, [](const StubRequest&) { return statusAnswer(std::nullopt, std::nullopt); });
    EXPECT_EQ(runTask(backend.findRunning()).value_or(std::nullopt), first + 4);
}

TEST(BackendSpawn, RefusesWithoutInterpreterOrScriptBeforeTouchingTheDisk)
{
    QTemporaryDir dir;
    ServerLayout noPython = shellLayout(dir.path(), "exit 0\n");
    noPython.python = dir.filePath(u"nothing/python"_s);
    ServerLayout noScript = shellLayout(dir.path(), "exit 0\n");
    noScript.script = dir.filePath(u"missing/server.py"_s);

    const struct
    {
        ServerLayout layout;
        QString line;
    } cases[] = {
        {noPython, u"spawn: python not executable at "_s + noPython.python + u" (layout=development)"_s},
        {noScript, u"spawn: server.py missing at "_s + noScript.script + u" (layout=development)"_s},
    };
    for (const auto& c : cases) {
        Backend backend(AppConfig(), false, c.layout);
        LogTail log;
        try {
            if (const std::exception_ptr failure = spawnOf(backend))
                std::rethrow_exception(failure);
            ADD_FAILURE() << "spawn went ahead";
        } catch (const APIError& error) {
            EXPECT_EQ(error.key, u"status_error_model_missing"_s);
            EXPECT_EQ(error.code, 0);
        }
        EXPECT_EQ(log.starting(u"spawn: "_s), QStringList{c.line});
        EXPECT_EQ(backend.process(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(c.layout.stateDir));
    }
}

TEST(BackendSpawn, TheStateFolderAndServerOutArePrivateWhateverTheUmask)
{
    const struct
    {
        const char* name;
        bool earlierRun;   // an older build left both open
    } cases[] = {{"made anew", false}, {"left open", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const ServerLayout layout = shellLayout(dir.path(), "echo out-line\n");
        const QString out = QDir(layout.stateDir).filePath(u"server.out"_s);
        if (c.earlierRun) {
            writeFile(out, "earlier run\n");
            setMode(layout.stateDir, 0777);
            setMode(out, 0666);
        }
        const mode_t old = ::umask(0);
        Backend backend(AppConfig(), false, layout);
        spawnOrFail(backend);
        ::umask(old);
        ASSERT_NE(backend.process(), nullptr);
        ASSERT_TRUE(runTask(waitForExit(&backend)).value_or(false));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(layout.stateDir).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_TRUE(readFile(out).endsWith("out-line\n"));
    }
}

TEST(BackendSpawn, AppendsToServerOutAndLogsTheLaunch)
{
    QTemporaryDir dir;
    const ServerLayout layout = shellLayout(dir.path(), "echo out-line; echo err-line 1>&2\n");
    // An earlier run's output, private as every run leaves it.
    const QString earlier = QDir(layout.stateDir).filePath(u"server.out"_s);
    writeFile(earlier, "earlier run\n");
    setMode(earlier, 0600);
    Backend backend(AppConfig(), false, layout);
    LogTail log;
    spawnOrFail(backend);
    ASSERT_NE(backend.process(), nullptr);
    EXPECT_EQ(backend.port(), std::nullopt);
    ASSERT_TRUE(runTask(waitForExit(&backend)).value_or(false));

    const QByteArray out = readFile(backend.serverOutPath());
    EXPECT_TRUE(out.startsWith("earlier run\n")) << out.constData();
    EXPECT_TRUE(out.contains("out-line\n"));
    EXPECT_TRUE(out.contains("err-line\n"));

    const QStringList lines = log.starting(u"spawn: "_s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(u"spawn: pid="_s));
    EXPECT_TRUE(lines[0].endsWith(u" layout=development python=/bin/sh args="_s + layout.script)) << lines[0].toStdString();
    // Tests are a test build: the engine gets the test keychain service.
    EXPECT_EQ(lines[1], u"spawn: KIVO_KEYCHAIN_SERVICE=rariz.kivo.vavad.api.test"_s);
}

// Starting the child never holds the event loop up: events are handled while it starts. A
// child that cannot start ends the spawn with the launch failure, at once and without launch
// lines.
TEST(BackendSpawn, TheEventLoopRunsWhileTheChildStarts)
{
    QTemporaryDir dir;
    Backend backend(AppConfig(), false, shellLayout(dir.path(), "exit 0\n"));
    int turns = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++turns; });
    tick.start();
    const std::optional<int> turnsAtStart = runTask([](Backend* b, const int* counted) -> QCoro::Task<int> {
        co_await b->spawn();
        co_return *counted;
    }(&backend, &turns));
    tick.stop();
    ASSERT_TRUE(turnsAtStart.has_value());
    EXPECT_GT(*turnsAtStart, 0);
    ASSERT_NE(backend.process(), nullptr);
    EXPECT_TRUE(runTask(waitForExit(&backend)).value_or(false));

    ServerLayout unrunnable = shellLayout(dir.path(), "exit 0\n");
    unrunnable.python = dir.filePath(u"not-a-program"_s);
    writeFile(unrunnable.python, QByteArray("\x7f" "ELF garbage", 12));
    setMode(unrunnable.python, 0700);
    Backend failing(AppConfig(), false, unrunnable);
    LogTail log;
    const std::exception_ptr failure = spawnOf(failing);
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const ProcessError& error) {
        EXPECT_FALSE(error.description.isEmpty());
        EXPECT_NE(error.description, u"Process operation timed out"_s);
    } catch (...) {
        ADD_FAILURE() << "not a launch failure";
    }
    EXPECT_EQ(failing.process(), nullptr);
    EXPECT_TRUE(log.starting(u"spawn: pid="_s).isEmpty());
}

TEST(BackendLifecycle, AdoptForgetQuitAndWaitWithoutAnEngine)
{
    QTemporaryDir dir;
    Backend backend(AppConfig(), false, noEngineLayout(dir.path()));
    LogTail log;
    backend.adopt(9123);
    EXPECT_TRUE(runTask(backend.waitForSpawnedExit(3.0)));
    EXPECT_EQ(log.lines(), (QStringList{u"attached to port 9123 (spawned=false)"_s,
                                        u"quit: nothing was spawned by this app"_s}));

    Backend detached(AppConfig(), false, noEngineLayout(dir.path()));
    LogTail quiet;
    EXPECT_TRUE(runTask(detached.sendQuit()));
    EXPECT_TRUE(quiet.lines().isEmpty());
}

TEST(BackendLifecycle, TerminatesAChildThatOutlivesTheWait)
{
    QTemporaryDir dir;
    // Ignores the quit request (there is no port) but not the termination signal.
    Backend backend(AppConfig(), false, shellLayout(dir.path(), "exec sleep 30\n"));
    spawnOrFail(backend);
    LogTail log;
    EXPECT_TRUE(runTask(backend.waitForSpawnedExit(0.2)));
    const QStringList lines = log.starting(u"quit: "_s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(u"quit: pid "_s));
    EXPECT_TRUE(lines[0].endsWith(u" still up after 0.2s -> terminate()"_s)) << lines[0].toStdString();
    EXPECT_EQ(lines[1], u"quit: spawned server running=false"_s);
    EXPECT_NE(backend.process(), nullptr);
}

TEST(BackendEmbedded, FindsItsChildByThePortFileAndForgetsItWhenItDies)
{
    QTemporaryDir dir;
    const AppConfig config = EngineFixture::embeddedConfig(dir.path());
    const ServerLayout layout = EngineFixture::embeddedLayout(dir.path(), config);
    ASSERT_EQ(layout.kind, ServerLayout::Kind::Embedded);
    Backend backend(config, false, layout);
    ASSERT_TRUE(backend.authKey().has_value());

    EXPECT_EQ(runTask(backend.findRunning()).value_or(0), std::nullopt);   // no child yet
    spawnOrFail(backend);
    const std::optional<int> port = runTask(waitForPort(&backend)).value_or(std::nullopt);
    ASSERT_TRUE(port.has_value());
    backend.adopt(*port);
    const auto status = runTask(backend.status(u"ja"_s, false));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->modelOK);

    LogTail log;
    backend.process()->kill();
    ASSERT_TRUE(runTask(waitForExit(&backend)).value_or(false));
    // The port file may still be there; a dead child's file is never read.
    EXPECT_EQ(runTask(backend.findRunning()).value_or(0), std::nullopt);
    backend.forgetDeadChild();
    EXPECT_EQ(backend.port(), std::nullopt);
    EXPECT_EQ(backend.process(), nullptr);
    EXPECT_EQ(backend.serverGeneration(), 1u);
    EXPECT_FALSE(QFileInfo::exists(*layout.portFile));
    const QStringList lines = log.starting(u"server: "_s);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"server: child pid="_s));
    EXPECT_TRUE(lines[0].endsWith(u"); forgetting port "_s + QString::number(*port))) << lines[0].toStdString();
}

// A link put at the run folder while the engine ran names a folder of the user's elsewhere:
// forgetting the dead child removes no file of that name there.
TEST(BackendEmbedded, ForgettingTheChildRemovesNothingThroughALinkAtTheRunFolder)
{
    QTemporaryDir dir;
    const AppConfig config = EngineFixture::embeddedConfig(dir.path());
    const ServerLayout layout = EngineFixture::embeddedLayout(dir.path(), config);
    Backend backend(config, false, layout);
    spawnOrFail(backend);
    ASSERT_TRUE(runTask(waitForPort(&backend)).value_or(std::nullopt).has_value());
    backend.process()->kill();
    ASSERT_TRUE(runTask(waitForExit(&backend)).value_or(false));

    const QFileInfo portFile(*layout.portFile);
    const QString run = portFile.absolutePath();
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkdir(u"elsewhere"_s));
    const QString kept = root.filePath(u"elsewhere/"_s + portFile.fileName());
    writeFile(kept, "the user's own\n");
    ASSERT_TRUE(QDir().rename(run, run + u".moved"_s));
    ASSERT_TRUE(QFile::link(root.filePath(u"elsewhere"_s), run));

    backend.forgetDeadChild();
    EXPECT_EQ(backend.process(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(kept));
}

TEST(BackendEmbedded, QuitStopsTheChild)
{
    QTemporaryDir dir;
    const AppConfig config = EngineFixture::embeddedConfig(dir.path());
    Backend backend(config, false, EngineFixture::embeddedLayout(dir.path(), config));
    spawnOrFail(backend);
    const std::optional<int> port = runTask(waitForPort(&backend)).value_or(std::nullopt);
    ASSERT_TRUE(port.has_value());
    backend.adopt(*port);

    LogTail log;
    EXPECT_TRUE(runTask(backend.sendQuit()));
    // Given as long as only a hang takes: asked to quit, the child ends by itself, however busy
    // the machine, and no termination follows.
    EXPECT_TRUE(runTask(backend.waitForSpawnedExit(60.0), std::chrono::seconds(90)));
    EXPECT_EQ(log.starting(u"quit: "_s),
              (QStringList{u"quit: POST /api/quit -> 200"_s, u"quit: spawned server running=false"_s}));
    EXPECT_FALSE(backend.childRunning());

    // With the child gone the request guard refuses before sending.
    LogTail after;
    EXPECT_TRUE(runTask(backend.sendQuit()));
    const QStringList failed = after.starting(u"quit: "_s);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith(u"quit: POST /api/quit failed (server may already be gone): "_s));
}

// A port file left by an application that died with its engine names a pid that a live program
// may have now and a port that another program may listen on: at start only the files whose port
// the process they are named after (or its child, the engine) holds are kept.
TEST(BackendProcess, StalePortFilesBesideTheOwnAreRemovedAtStart)
{
    QTemporaryDir dir;
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listening, 1), 0);
    ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const QByteArray port = QByteArray::number(ntohs(address.sin_port)) + '\n';
    QProcess stranger;
    stranger.start(u"/bin/sleep"_s, {u"30"_s});
    ASSERT_TRUE(stranger.waitForStarted());

    const QString own = dir.filePath(u"server-1.port"_s);
    const QString held = u"server-"_s + QString::number(::getpid()) + u".port"_s;
    const QString reused = u"server-"_s + QString::number(stranger.processId()) + u".port"_s;
    for (const QString& name : {own, dir.filePath(held), dir.filePath(reused), dir.filePath(u"server-x.port"_s)}) {
        writeFile(name, port);
        setMode(name, 0600);
    }
    QStringList removed = Backend::removeStalePortFiles(own);
    removed.sort();
    EXPECT_EQ(removed, (QStringList{reused, u"server-x.port"_s}));
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(held)));
    ::close(listening);
    stranger.kill();
    stranger.waitForFinished();
}

// The spawn is where that happens: a port file of the user's own beside the engine's, named
// after a live program that holds no port, is gone once the engine was started, and the log
// says why.
TEST(BackendSpawn, RemovesAStalePortFileBesideItsOwn)
{
    QTemporaryDir dir;
    ServerLayout layout = noEngineLayout(dir.path());
    const QString run = QDir(layout.stateDir).filePath(u"run"_s);
    layout.portFile = QDir(run).filePath(u"server-1.port"_s);
    QProcess stranger;
    stranger.start(u"/bin/sleep"_s, {u"30"_s});
    ASSERT_TRUE(stranger.waitForStarted());
    const QString stale = u"server-"_s + QString::number(stranger.processId()) + u".port"_s;
    writeFile(QDir(run).filePath(stale), "8899\n");
    setMode(QDir(run).filePath(stale), 0600);

    Backend backend(AppConfig{}, false, layout);
    LogTail log;
    spawnOrFail(backend);
    EXPECT_FALSE(QFileInfo::exists(QDir(run).filePath(stale)));
    EXPECT_EQ(log.starting(u"spawn: removed "_s),
              QStringList{u"spawn: removed "_s + stale + u": no engine of this user listens on the port it names"_s});
    EXPECT_TRUE(runTask(waitForExit(&backend)).value_or(false));
    stranger.kill();
    stranger.waitForFinished();
}

// The run folder of an older build's open state folder may be another user's link to a folder
// of the user's: the sweep of port files removes nothing through it.
TEST(BackendProcess, StalePortFilesAreNotRemovedThroughALinkAtTheRunFolder)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(u"elsewhere"_s));
    const QString kept = root.filePath(u"elsewhere/server-x.port"_s);
    writeFile(kept, "8899\n");
    setMode(kept, 0600);
    ASSERT_TRUE(QFile::link(root.filePath(u"elsewhere"_s), root.filePath(u"run"_s)));

    EXPECT_EQ(Backend::removeStalePortFiles(root.filePath(u"run/server-1.port"_s)), QStringList());
    EXPECT_TRUE(QFileInfo::exists(kept));
}
