// The standalone run's checks of the engine the normal start spawned: layout, answer, key, port
// file and the replacement of a killed child.
#include "selfcheck/live/StandaloneSelftest.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "model/AppModel.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/WaitFor.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto look = 200ms;
constexpr auto answeredLimit = 45s;
constexpr auto replacementLimit = 30s;
constexpr auto keylessLimit = 3s;
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString portText(const Backend* client)
{
    return client && client->port() ? QString::number(*client->port()) : u"-1"_s;
}

// In the log, -1 means there is no process object, while 0 is what QProcess reports when its
// program is not running.
QString pidText(const QProcess* process)
{
    return process ? QString::number(process->processId()) : u"-1"_s;
}

// A status that carries no engine name does not count as an answer yet, so the polls go on
// waiting.
bool answeredWithEngine(const AppModel& model)
{
    return model.status() && model.status()->engine.has_value();
}

// The status request without the key: the HTTP status, 0 for an answer that is not HTTP, -1 for
// none at all.
QCoro::Task<int> keylessStatus(QUrl url)
{
    // Lives in the coroutine's frame across the wait. The reply is declared later and so is
    // destroyed first, while its manager still exists.
    QNetworkAccessManager manager;
    // The request goes to the loopback address and must reach the server directly, whatever proxy
    // the system has set.
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    manager.setTransferTimeout(int(std::chrono::milliseconds(keylessLimit).count()));
    QNetworkRequest request(url);
    // Only an answer from the server itself proves anything, so the cache is neither read nor
    // written.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    co_await reply.get();
    // Looked at before the error, because Qt also sets an error for HTTP statuses such as 403: a
    // refusal returns 403, a refused connection has no status and returns -1.
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (code.isValid())
        co_return code.toInt();
    co_return reply->error() == QNetworkReply::NoError ? 0 : -1;
}

// The key file's permission bits in octal ("600"), none when unreadable.
std::optional<int> permissionBits(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    // Qt may also set the User flags, which describe this process's own access; the table leaves
    // them out, so they don't affect the result.
    const QFileDevice::Permissions p = info.permissions();
    int bits = 0;
    // The values are octal: owner read and write give 0400 | 0200 = 0600, and group read on top
    // makes 0640.
    const std::pair<QFileDevice::Permission, int> table[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
        {QFileDevice::ReadGroup, 040},  {QFileDevice::WriteGroup, 020},  {QFileDevice::ExeGroup, 010},
        {QFileDevice::ReadOther, 04},   {QFileDevice::WriteOther, 02},   {QFileDevice::ExeOther, 01},
    };
    for (const auto& [flag, value] : table)
        if (p.testFlag(flag))
            bits |= value;
    return bits;
}

void checkLayout(const Backend& client, const ServerLayout& layout, QStringList* failures)
{
    NativeLog::write(StandaloneSelftest::line(u"layout="_s + (layout.kind == ServerLayout::Kind::Embedded ? u"embedded"_s : u"development"_s)
                              + u" python="_s + layout.python + u" script="_s + layout.script + u" state="_s
                              + layout.stateDir));
    if (!AppPaths::isEmbeddedBuild())
        failures->append(u"AppPaths.isEmbeddedBuild is false"_s);
    const std::optional<QString> source = client.config().sourcePath;
    const std::optional<QString> bundled = AppPaths::bundledConfigPath();
    // Neither path present counts as a match, just one does not. Two paths are compared as cleaned
    // text, so "/a/./b" equals "/a/b", but links are not resolved.
    const bool sameConfig = (!source && !bundled)
                            || (source && bundled && QDir::cleanPath(*source) == QDir::cleanPath(*bundled));
    if (!sameConfig)
        failures->append(u"the config did not come from the bundle: "_s + source.value_or(u"-"_s));
    if (layout.kind != ServerLayout::Kind::Embedded)
        failures->append(u"layout is development, not embedded "
                         u"(this build has no engine inside it — was KIVO_EMBED_ENGINE=YES?)"_s);
    // With no resources folder the two location checks are skipped; a layout that is not embedded
    // has already been recorded above.
    if (const std::optional<QString> resources = AppPaths::resourcesDir()) {
        if (!StandaloneSelftest::isInside(layout.python, *resources))
            failures->append(u"the interpreter is not the bundle's own"_s);
        if (!StandaloneSelftest::isInside(layout.script, *resources))
            failures->append(u"server.py is not the bundle's own"_s);
    }
}

void checkKeyFile(const Backend& client, const ServerLayout& layout, QStringList* failures)
{
    if (!layout.authFile) {
        failures->append(u"the embedded layout has no key file"_s);
        return;
    }
    const std::optional<int> bits = permissionBits(*layout.authFile);
    NativeLog::write(StandaloneSelftest::line(u"key file perms="_s + (bits ? QString::number(*bits, 8) : u"-"_s)));
    // An empty optional differs from every number, so a missing key file fails here as well. The
    // constant is octal, and the log line prints in base 8 to match it.
    if (bits != 0600)
        failures->append(u"the key file is not 0600"_s);
    if (!client.authKey())
        failures->append(u"the app holds no key"_s);
}

void checkPortFile(const Backend& client, const ServerLayout& layout, QStringList* failures)
{
    if (!layout.portFile) {
        failures->append(u"the embedded layout has no port file"_s);
        return;
    }
    // Stays empty when the file can't be opened, which differs from a file that opens and holds
    // nothing.
    std::optional<QString> text;
    QFile file(*layout.portFile);
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromLatin1(file.readAll()).trimmed();
    NativeLog::write(StandaloneSelftest::line(u"port file says "_s + text.value_or(u"-"_s) + u", backend.port="_s + portText(&client)));
    const std::optional<QString> inUse = client.port() ? std::optional(QString::number(*client.port())) : std::nullopt;
    // Compares optionals: a port on one side only is a failure, two absent ones are equal.
    // Trimming lets "50123\n" in the file match port 50123.
    if (text != inUse)
        failures->append(u"the port in use is not the one the child wrote to its port file"_s);
}

} // namespace

// Works on cleaned text without touching the disk: "/app/Res/../x" becomes "/app/x" and is outside
// "/app/Res". The folder itself counts as inside.
bool StandaloneSelftest::isInside(const QString& path, const QString& folder)
{
    const QString inner = QDir::cleanPath(path);
    const QString outer = QDir::cleanPath(folder);
    // Adding a slash to the root would give "//", which no cleaned path below it starts with.
    if (outer == u"/"_s)
        return inner.startsWith(u'/');
    // The added slash keeps siblings out: "/app/Resources/x" is not inside "/app/Res".
    return inner == outer || inner.startsWith(outer + u'/');
}

// Runs the checks that leave the child alone first and kills it last, since the replacement brings
// a new pid and may bring a new port. The backend must exist at the call; after that each wait may
// see it destroyed, so client is tested again before its next use. A failed check mostly adds its
// message and lets the later ones run.
QCoro::Task<void> StandaloneSelftest::engineChecks(Backend* backend, ServerLayout layout, QStringList* failures)
{
    AppModel& model = AppModel::shared();
    QPointer<Backend> client(backend);
    checkLayout(*client, layout, failures);

    const std::function<bool()> answeredNow = [&model] { return answeredWithEngine(model); };
    const bool answered = co_await pollFor(answeredNow, answeredLimit, look);
    if (!client)
        co_return;
    // Points into the model's state, so it is used only before the next co_await; the engine name
    // is copied out.
    const StatusSnapshot* status = model.status();
    const std::optional<QString> engine = status ? status->engine : std::nullopt;
    NativeLog::write(StandaloneSelftest::line(u"answered="_s + CheckText::flag(answered) + u" port="_s + portText(client)
                              + u" spawned="_s + CheckText::flag(client->process() != nullptr) + u" state="_s
                              + (status ? status->state : u"-"_s) + u" error="_s
                              + (status ? status->errorKey.value_or(u"-"_s) : u"-"_s) + u" engine="_s
                              + engine.value_or(u"-"_s)));
    if (!answered)
        failures->append(u"the embedded server never answered /api/status"_s);
    if (!client->process())
        failures->append(u"attached to a server that was already running instead of spawning one"_s);
    // Without an answer there is no engine to judge, and the timeout is already recorded.
    if (answered && engine != u"cloud"_s)
        failures->append(u"engine is "_s + engine.value_or(u"-"_s) + u", not cloud"_s);

    if (client->port()) {
        const QUrl url(u"http://127.0.0.1:"_s + QString::number(*client->port()) + u"/api/status"_s);
        if (url.isValid()) {
            const int result = co_await keylessStatus(url);
            NativeLog::write(StandaloneSelftest::line(u"status without the key -> "_s + QString::number(result)));
            // The server must refuse a request that carries no key. The helper's 0 and -1 fail
            // here too, so a server that can't be reached does not pass as one that refuses.
            if (result != 403)
                failures->append(u"the embedded server answered "_s + QString::number(result)
                                 + u" without the key, not 403"_s);
        }
    }
    if (!client)
        co_return;
    checkKeyFile(*client, layout, failures);
    if (!layout.configArgs.contains(u"--parent-pid"_s))
        failures->append(u"the embedded server is not told the app's pid"_s);
    checkPortFile(*client, layout, failures);

    // With no child of its own the run has nothing to kill; that failure was recorded above.
    if (!client->process())
        co_return;
    // Saved before the kill, since the process object stops reporting this pid once the child is
    // gone.
    const qint64 killed = client->process()->processId();
    // QProcess::kill sends SIGKILL: the child gets no chance to clean up, as in a crash.
    client->process()->kill();
    // Holds its own copy of the guarded pointer, so polling copes with the backend going away and
    // just keeps answering false.
    const std::function<bool()> replaced = [&model, client, killed] {
        if (!client)
            return false;
        const QProcess* now = client->process();
        // The pid comparison is what tells a new child from the killed one, which may still be
        // reported as running just after the signal.
        return now && now->processId() != killed && client->port() && answeredWithEngine(model)
               && now->state() == QProcess::Running;
    };
    const bool restarted = co_await pollFor(replaced, replacementLimit, look);
    if (!client)
        co_return;
    NativeLog::write(StandaloneSelftest::line(u"after SIGKILL of pid="_s + QString::number(killed) + u": restarted="_s
                              + CheckText::flag(restarted) + u" newPid="_s + pidText(client->process())
                              + u" port="_s + portText(client)));
    if (!restarted)
        failures->append(u"a killed server was not replaced by a new one"_s);
    std::optional<StatusSnapshot> keyed;
    // A request that throws counts as no answer: the exception ends here and becomes a failure
    // below instead of breaking off the run.
    try {
        keyed = co_await client->status(u"ja"_s, false);
    } catch (...) {
        keyed.reset();
    }
    // Asked only after a successful restart, so a child that never came back is reported once.
    if (restarted && (!keyed || keyed->engine != u"cloud"_s))
        failures->append(u"the replacement server does not answer with the key"_s);
}
