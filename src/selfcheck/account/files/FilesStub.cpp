/*
 * Answers the file requests of the self-check from scripts that can be swapped, and records each
 * request so the tables can count them. A request comes in through serve, which has answer record
 * it and choose the reply, waits if a plan hold is set, and then passes the reply to the
 * responder. Tables set scripts and read counts while stub workers answer, so one mutex guards the
 * record and the scripts. A table calls reset first and sets its scripts afterwards, since reset
 * puts the defaults back.
 */
#include "selfcheck/account/files/FilesStub.h"

#include "engine/stubs/StubRegistry.h"

#include <QJsonArray>
#include <QMutexLocker>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

const QString planRoute = u"POST /api/files/plan"_s;
const QString jobRoute = u"GET /api/files/job"_s;

QJsonObject generic()
{
    return QJsonObject{{u"error"_s, u"status_error_generic"_s}};
}

FilesStub::Reply ok(const QJsonObject&)
{
    return {200, QJsonObject{{u"ok"_s, true}}};
}

// The plan answer until a table sets one: a 404 with an empty body, while an unknown route gets a
// 404 with an error key.
FilesStub::Reply noPlan(const QJsonObject&)
{
    return {404, QJsonObject()};
}

QJsonObject idleJob(int)
{
    return QJsonObject{{u"state"_s, u"idle"_s}, {u"files"_s, QJsonArray()}};
}

bool neverFails(int)
{
    return false;
}

} // namespace

FilesStub::FilesStub()
{
    // Fills in the default scripts. answer calls the job scripts without testing them, and calling
    // an empty std::function throws.
    reset();
}

FilesStub& FilesStub::shared()
{
    static FilesStub stub;
    return stub;
}

// Works in two steps: under the lock it records the call and copies what it needs, then it runs
// the copies unlocked. A script replaced meanwhile therefore still finishes for the request that
// had picked it up.
FilesStub::Reply FilesStub::answer(const QString& method, const QString& path, const QJsonObject& body,
                                   double timeoutSeconds)
{
    const QString route = method + u' ' + path;
    int read = 0;
    BodyAnswer byBody;
    JobAnswer job;
    JobFails fails;
    std::optional<QJsonObject> status;
    {
        QMutexLocker lock(&m_lock);
        // Recorded before a script runs, so a table can see that a request has come while its slow
        // answer is still on the way.
        m_calls.append({route, body});
        m_timeouts.insert(route, timeoutSeconds);
        // Taken before the increment, so the first read is number 0 and leaves the counter at 1.
        read = m_jobReads;
        if (route == jobRoute)
            ++m_jobReads;
        if (route == planRoute)
            byBody = m_plan;
        else if (route == u"POST /api/files/start"_s)
            byBody = m_start;
        else if (route == u"POST /api/files/plan/cancel"_s)
            byBody = m_planCancel;
        job = m_job;
        fails = m_jobFails;
        status = m_statusAnswer;
    }
    // The scripts run without the lock: a slow answer holds back only its own request.
    if (byBody)
        return byBody(body);
    // Both scripts get the same number, and a failed read uses its number up: if only read 1
    // fails, the next successful one is read 2.
    if (route == jobRoute) {
        if (fails(read))
            return {500, generic()};
        return {200, job(read)};
    }
    // Neither route has a script or changes the job; a table that wants the job to end has to
    // change the job answer itself.
    if (route == u"POST /api/files/cancel"_s || route == u"POST /api/files/clear"_s)
        return {200, QJsonObject{{u"ok"_s, true}}};
    // Without a stored status the request falls through to the 404 below.
    if (route == u"GET /api/status"_s && status)
        return {200, *status};
    return {404, generic()};
}

int FilesStub::count(const QString& route) const
{
    QMutexLocker lock(&m_lock);
    int n = 0;
    for (const auto& call : m_calls) {
        if (call.first == route)
            ++n;
    }
    return n;
}

QList<QJsonObject> FilesStub::bodies(const QString& route) const
{
    QMutexLocker lock(&m_lock);
    QList<QJsonObject> found;
    for (const auto& call : m_calls) {
        if (call.first == route)
            found.append(call.second);
    }
    return found;
}

std::optional<double> FilesStub::timeout(const QString& route) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_timeouts.constFind(route);
    if (it == m_timeouts.constEnd())
        return std::nullopt;
    return *it;
}

int FilesStub::jobReads() const
{
    QMutexLocker lock(&m_lock);
    return m_jobReads;
}

void FilesStub::reset()
{
    QMutexLocker lock(&m_lock);
    m_calls.clear();
    m_timeouts.clear();
    m_jobReads = 0;
    m_plan = noPlan;
    m_start = ok;
    m_job = idleJob;
    m_jobFails = neverFails;
    m_planCancel = ok;
    // Drops only the stub's share and does not raise the flag. A worker already waiting in serve
    // has its own share and goes on waiting for the flag or the limit.
    m_planHold.reset();
    m_statusAnswer.reset();
}

void FilesStub::setPlan(BodyAnswer answer)
{
    assign(m_plan, std::move(answer));
}

void FilesStub::setStart(BodyAnswer answer)
{
    assign(m_start, std::move(answer));
}

void FilesStub::setJob(JobAnswer answer)
{
    assign(m_job, std::move(answer));
}

void FilesStub::setJobFails(JobFails rule)
{
    assign(m_jobFails, std::move(rule));
}

void FilesStub::setPlanCancel(BodyAnswer answer)
{
    assign(m_planCancel, std::move(answer));
}

void FilesStub::setPlanHold(std::shared_ptr<Flag> hold)
{
    assign(m_planHold, std::move(hold));
}

std::shared_ptr<Flag> FilesStub::planHold() const
{
    QMutexLocker lock(&m_lock);
    return m_planHold;
}

void FilesStub::setStatusAnswer(std::optional<QJsonObject> status)
{
    assign(m_statusAnswer, std::move(status));
}

bool FilesStubProtocol::canInit(const QUrl& url)
{
    // QUrl::port gives -1 when the URL names no port, so such a URL does not match.
    return url.isValid() && url.host() == "127.0.0.1"_L1 && url.port() == FilesStub::port;
}

void FilesStubProtocol::install()
{
    StubRegistry::shared().installDeferred(FilesStub::port, serve);
}

void FilesStubProtocol::remove()
{
    StubRegistry::shared().remove(FilesStub::port);
}

void FilesStubProtocol::serve(const StubRequest& request, const StubResponder& responder)
{
    if (!canInit(request.url))
        return;
    // An empty method counts as GET, so the route text matches the keys used in answer.
    const QString method = request.method.isEmpty() ? u"GET"_s : request.method;
    // The answer is fixed now, also when its delivery waits for the hold.
    const FilesStub::Reply reply =
        FilesStub::shared().answer(method, request.path, request.jsonBody(), request.timeoutMs / 1000.0);
    // Looked up after answer has recorded the request, so a table can wait for the count first and
    // then raise the flag.
    const std::shared_ptr<Flag> hold =
        method + u' ' + request.path == planRoute ? FilesStub::shared().planHold() : nullptr;
    // Ends at the first of three things: the flag is raised, the request is given up, or 1000
    // looks of 10 ms have passed, about 10 seconds.
    if (hold) {
        // This runs on a stub worker, never on the requester's thread; the responder posts the
        // answer back to it. A request given up meanwhile gets nothing, so the wait ends early.
        for (int look = 0; look < holdLooks && !hold->get() && !responder.stopped(); ++look)
            QThread::msleep(holdStepMs);
    }
    responder.respond(StubResponse::json(reply.code, reply.json));
}
