// The engine process as the client sees it: finding a running engine, spawning the own child,
// forgetting a dead one, and stopping it at quit.
#include "engine/Backend.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "core/PrivateFolder.h"
#include "engine/EngineNetwork.h"
#include "engine/ProcessError.h"
#include "platform/LocalListener.h"
#include "platform/OpenedFolder.h"
#include "platform/OwnFolder.h"
#include "platform/OwnFiles.h"
#include "platform/PrivateFile.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <system_error>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int lowestPort = 1024;
constexpr int highestPort = 65535;
// A port with white space around it is a few bytes; a longer file is not a port file.
constexpr qsizetype portFileLimit = 256;

struct DeleteLater
{
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

QString kindText(const ServerLayout& layout)
{
    return ServerLayout::toText(layout.kind);
}

// Seconds as a decimal number with at least one digit after the point ("3.0", "2.5").
QString secondsText(double seconds)
{
    QString text = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf"_s) && !text.contains(u"nan"_s))
        text += u".0"_s;
    return text;
}

// Only the child's end or the deadline ends the wait; the client going ends it too.
QCoro::Task<void> waitWhileRunning(QPointer<Backend> client, QDeadlineTimer deadline)
{
    while (client && client->childRunning() && !deadline.hasExpired())
        co_await QCoro::sleepFor(Backend::exitLookInterval);
}

// Starts the child and waits, without blocking the event loop, until it runs, fails to start
// or the limit passes; true when it runs.
QCoro::Task<bool> startedWithin(QProcess* child, std::chrono::milliseconds limit)
{
    // One timer carries every outcome: armed with the limit, cut to zero by either signal. A
    // child that started counts even when it has ended again by the time this resumes.
    QTimer decided;
    decided.setSingleShot(true);
    bool started = false;
    QObject::connect(child, &QProcess::started, &decided, [&] {
        started = true;
        decided.start(0);
    });
    QObject::connect(child, &QProcess::errorOccurred, &decided, [&] { decided.start(0); });
    child->start();
    if (child->state() == QProcess::Starting) {
        decided.start(limit);
        co_await qCoro(decided).waitForTimeout();
    }
    co_return started || child->state() == QProcess::Running;
}

// The port a port file's content names.
std::optional<int> portIn(const std::optional<PrivateFile::Content>& content)
{
    // Another user able to write the file could point us at a server of theirs.
    if (!content || !content->ownWritable || content->overLimit)
        return std::nullopt;
    const QByteArray& bytes = content->bytes;
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) > 0x7F)
            return std::nullopt;
    }
    const QString text = QString::fromLatin1(bytes).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < lowestPort || value > highestPort)
        return std::nullopt;
    return static_cast<int>(value);
}

// Removes the port file at `path` through its folder, opened without following a link at the
// folder's name: a link put there would have the file of that name removed wherever it leads.
void removePortFile(const QString& path)
{
    const QFileInfo file(path);
    if (const std::optional<OpenedFolder> run = OpenedFolder::open(file.absolutePath()))
        run->remove(file.fileName());
}

} // namespace

bool Backend::childRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool Backend::childOverdue() const
{
    return childRunning() && !m_port && m_childStarted.isValid() && m_childStarted.hasExpired(firstPortLimit.count());
}

void Backend::killChild()
{
    if (childRunning())
        m_process->kill();
}

QString Backend::serverOutPath() const
{
    return QDir(m_layout.stateDir).filePath(u"server.out"_s);
}

std::optional<int> Backend::readPortFile(const QString& path)
{
    return portIn(PrivateFile::read(path, portFileLimit));
}

void Backend::cancelSearch()
{
    ++m_searchGeneration;
    delete std::exchange(m_searchStop, new QObject(this));
}

QCoro::Task<std::optional<Backend::Found>> Backend::probe(int port, std::optional<QString> key, QObject* stop)
{
    // Only the development layout sweeps, and it holds no key: a keyed client never probes.
    if (key)
        co_return std::nullopt;

    QNetworkRequest request(QUrl(u"http://127.0.0.1:"_s + QString::number(port) + u"/api/status"_s));
    request.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(probeTimeout).count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(EngineNetwork::shared().get(request));
    if (stop)
        QObject::connect(stop, &QObject::destroyed, reply.get(), &QNetworkReply::abort);
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError || !status.isValid() || status.toInt() != 200)
        co_return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        co_return std::nullopt;
    const std::optional<StatusSnapshot> snapshot = StatusSnapshot::fromJson(document.object());
    if (!snapshot)
        co_return std::nullopt;
    co_return Found{port, snapshot->tokenStore, snapshot->engine};
}

std::optional<int> Backend::choose(const QList<Found>& found, bool testBuild, bool mock)
{
    std::optional<int> lowest;
    for (const Found& engine : found) {
        if (!uses(engine.tokenStore, engine.engine, testBuild, mock))
            continue;
        if (!lowest || engine.port < *lowest)
            lowest = engine.port;
    }
    return lowest;
}

QCoro::Task<std::optional<int>> Backend::findRunning()
{
    if (m_layout.authFile && !m_authKey)
        co_return std::nullopt;

    // The embedded engine is only ever our own child; its port file is taken untested.
    if (m_layout.portFile) {
        if (!childRunning())
            co_return std::nullopt;
        co_return readPortFile(*m_layout.portFile);
    }

    const qint64 first = m_mock ? m_resolvedMockPort : m_config.portStart;
    const bool mock = m_mock;
    // All probes start here and run at once; each ends within its own 1 s time-out.
    std::vector<QCoro::Task<std::optional<Found>>> probes;
    for (const int port : sweepPorts(first))
        probes.push_back(probe(port, m_authKey, m_searchStop));

    QPointer<Backend> self(this);
    const quint64 generation = m_searchGeneration;
    QList<Found> found;
    for (auto& running : probes) {
        if (std::optional<Found> engine = co_await std::move(running))
            found.append(*engine);
    }
    if (!self || self->m_searchGeneration != generation)
        co_return std::nullopt;

    const bool testBuild = !AppPaths::isPersonsApp();
    if (testBuild) {
        for (const Found& engine : std::as_const(found)) {
            if (!engine.engine || uses(engine.tokenStore, engine.engine, true, mock))
                continue;
            self->m_refusedSome = true;
            if (self->m_refusedPorts.contains(engine.port))
                continue;
            self->m_refusedPorts.insert(engine.port);
            NativeLog::write(u"sweep: not using the server on port "_s + QString::number(engine.port) + u" (engine="_s
                             + *engine.engine + u", token_store="_s + engine.tokenStore.value_or(u"absent"_s)
                             + u"): it may keep the person's sign-in; this test build "_s
                             + u"starts its own, with a state folder of its own"_s);
        }
    }
    co_return choose(found, testBuild, mock);
}

QStringList Backend::removeStalePortFiles(const QString& ownPortFile)
{
    const QFileInfo own(ownPortFile);
    // Read and removed in the folder as it was opened: a link at its name is never followed.
    const std::optional<OpenedFolder> run = OpenedFolder::open(own.absolutePath());
    if (!run)
        return {};
    const QRegularExpression portName(QRegularExpression::wildcardToRegularExpression(u"server-*.port"_s));
    QStringList removed;
    const QStringList names = run->names();
    for (const QString& name : names) {
        if (name == own.fileName() || !portName.match(name).hasMatch())
            continue;
        bool named = false;
        constexpr qsizetype head = std::char_traits<char>::length("server-");
        constexpr qsizetype tail = std::char_traits<char>::length(".port");
        const qint64 pid = name.mid(head, name.size() - head - tail).toLongLong(&named);
        const std::optional<int> port = portIn(run->read(name, portFileLimit));
        if (named && port && LocalListener::heldBy(*port, pid))
            continue;
        if (run->remove(name))
            removed.append(name);
    }
    return removed;
}

QCoro::Task<void> Backend::spawn()
{
    const QString kind = kindText(m_layout);
    if (m_layout.authFile && !m_authKey) {
        NativeLog::write(u"spawn: no usable key at "_s + *m_layout.authFile);
        throw APIError::generic(0);
    }
    if (const std::optional<QString> missing = m_layout.missingFile()) {
        const QString what = *missing == m_layout.python ? u"python not executable at "_s : u"server.py missing at "_s;
        NativeLog::write(u"spawn: "_s + what + *missing + u" (layout="_s + kind + u')');
        throw APIError(u"status_error_model_missing"_s, 0);
    }

    // The engine narrows its state folder too, but only once it runs: the output file comes first.
    if (!OwnFolder::ensure(m_layout.stateDir))
        throw ProcessError(m_layout.stateDir + u": the folder could not be made"_s);

    if (m_layout.portFile) {
        removePortFile(*m_layout.portFile);
        // The AI app's script passes such files over too; gone, they mislead nobody.
        for (const QString& name : removeStalePortFiles(*m_layout.portFile))
            NativeLog::write(u"spawn: removed "_s + name + u": no engine of this user listens on the port it names"_s);
    }

    // Appended to, never truncated: the output of every engine run stays in one file, and the
    // one before it once it grew past the log's bound (the engine bounds it as it writes too).
    const QString outPath = serverOutPath();
    // The state folder was open to others in an older build: a file of theirs at either name,
    // a second name of ours in a folder of theirs, or a file of ours that they opened while it
    // was open to them, would get the engine's output.
    for (const QString& name : {outPath, outPath + PrivateFolder::olderLogSuffix.toString()}) {
        if (!OwnFiles::clear(name, OwnFiles::Use::Appended))
            throw ProcessError(name + u": what another user could reach there could not be set aside"_s);
    }
    auto out = std::make_unique<QFile>(outPath);
    if (!PrivateFolder::openLog(*out, 0))
        throw ProcessError(outPath + u": "_s + out->errorString());

    const QStringList arguments = m_layout.processArguments(m_mock, m_resolvedMockPort);
    QProcessEnvironment environment =
        m_layout.processEnvironment(QProcessEnvironment::systemEnvironment(), m_config.gpuLimitGB);
    const std::optional<QString> keychain = applyKeychainService(environment, AppPaths::isPersonsApp());
    const std::optional<QString> ownState =
        ownStateEnv(environment, m_refusedSome, m_layout.kind == ServerLayout::Kind::Development,
                    QDir(AppPaths::supportDir()).filePath(u"state-own"_s));
    if (ownState)
        NativeLog::write(u"spawn: a server was passed over (it may keep the person's sign-in); this one keeps its state in "_s
                         + *ownState);

    auto child = std::make_unique<QProcess>();
    child->setProgram(m_layout.python);
    child->setArguments(arguments);
    child->setProcessEnvironment(environment);
    child->setWorkingDirectory(m_layout.workingDir);
    // Both streams go to the end of the output file, as the handle opened above would.
    child->setStandardOutputFile(outPath, QIODevice::Append);
    child->setStandardErrorFile(outPath, QIODevice::Append);
    QPointer<Backend> self(this);
    const bool started = co_await startedWithin(child.get(), spawnStartLimit);
    if (!started) {
        const QString reason =
            child->error() == QProcess::UnknownError ? u"Process operation timed out"_s : child->errorString();
        out->close();
        throw ProcessError(reason);
    }
    // A client that went meanwhile takes nothing over; the child ends with this frame.
    if (!self)
        co_return;

    m_childPid = child->processId();
    m_childStarted.start();
    m_process = std::move(child);
    m_outHandle = std::move(out);
    NativeLog::write(u"spawn: pid="_s + QString::number(m_childPid) + u" layout="_s + kind + u" python="_s
                     + m_layout.python + u" args="_s + arguments.join(u' '));
    NativeLog::write(u"spawn: KIVO_KEYCHAIN_SERVICE="_s + keychain.value_or(u"(not passed: the real name)"_s));
}

void Backend::forgetDeadChild()
{
    if (!m_layout.portFile || !m_process || childRunning())
        return;
    NativeLog::write(u"server: child pid="_s + QString::number(m_childPid) + u" exited (status="_s
                     + QString::number(m_process->exitCode()) + u"); forgetting port "_s
                     + QString::number(m_port.value_or(-1)));
    m_port.reset();
    m_process.reset();
    m_childPid = 0;
    ++m_serverGeneration;
    if (m_outHandle) {
        m_outHandle->close();
        m_outHandle.reset();
    }
    removePortFile(*m_layout.portFile);
}

QCoro::Task<void> Backend::sendQuit()
{
    if (!m_port)
        co_return;
    try {
        const EngineAnswer answer = co_await post(u"/api/quit"_s, QJsonObject(), quitTimeout);
        NativeLog::write(u"quit: POST /api/quit -> "_s + QString::number(answer.status));
    } catch (const TransportError& error) {
        NativeLog::write(u"quit: POST /api/quit failed (server may already be gone): "_s + error.description);
    } catch (const std::exception& error) {
        NativeLog::write(u"quit: POST /api/quit failed (server may already be gone): "_s
                         + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> Backend::waitForSpawnedExit(double seconds)
{
    if (!m_process) {
        NativeLog::write(u"quit: nothing was spawned by this app"_s);
        co_return;
    }
    QPointer<Backend> self(this);
    co_await waitWhileRunning(self, QDeadlineTimer(static_cast<qint64>(seconds * 1000.0)));
    if (!self)
        co_return;
    if (childRunning()) {
        NativeLog::write(u"quit: pid "_s + QString::number(m_childPid) + u" still up after "_s + secondsText(seconds)
                         + u"s -> terminate()"_s);
        m_process->terminate();
        co_await waitWhileRunning(self, QDeadlineTimer(std::chrono::milliseconds(terminateGrace).count()));
        if (!self)
            co_return;
    }
    NativeLog::write(u"quit: spawned server running="_s + (childRunning() ? u"true"_s : u"false"_s));
    if (m_outHandle) {
        m_outHandle->close();
        m_outHandle.reset();
    }
    if (m_layout.portFile)
        removePortFile(*m_layout.portFile);
}
