/*
 * Plays the server for the split-rewrite checks: a request to the stub's port goes through
 * SplitStubProtocol::serve to the one shared SplitStub, which logs it, picks an answer by method
 * and path and returns a code with JSON. The setters replace the plan, result, resume and redo
 * answers; the other routes reply in a fixed way. One mutex guards the log, the counters and the
 * answers, because workers serve requests while a check reads or changes them. Each request works
 * on copies of the answers taken under that lock, so a replaced answer counts from the next
 * request on.
 */
#include "selfcheck/account/split/SplitStub.h"

#include "engine/stubs/StubRegistry.h"

#include <QJsonDocument>
#include <QMutexLocker>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

SplitStub::Reply defaultPlan(int, const QString&)
{
    return {404, {}, 0};
}

// Never ends: a check that waits for a job to finish has to set a result answer first, or its wait
// runs out.
QJsonObject defaultResult(const QString&, int)
{
    return QJsonObject{{u"state"_s, u"running"_s}, {u"partial"_s, u""_s}};
}

SplitStub::Reply defaultResume(const QString&)
{
    return {200, QJsonObject{{u"id"_s, u"resumed"_s}}, 0};
}

// -1 stands for a missing or unreadable number, so a plan answer can tell it from 0: "300" gives
// 300, "12x" and no value give -1.
int unitsOf(const QMap<QString, QString>& query)
{
    bool ok = false;
    const int units = query.value(u"units"_s).toInt(&ok, 10);
    return ok ? units : -1;
}

} // namespace

SplitStub::SplitStub()
    : m_plan(defaultPlan)
    , m_result(defaultResult)
    , m_resume(defaultResume)
{
}

SplitStub& SplitStub::shared()
{
    // Built on first use, which C++ makes safe even if a worker and a check get here together.
    static SplitStub stub;
    return stub;
}

SplitStub::Reply SplitStub::answer(const QString& method, const QString& path, const QMap<QString, QString>& query,
                                   const QString& rawQuery, const QJsonObject& body)
{
    int n = 0;
    PlanAnswer plan;
    ResultAnswer result;
    ResumeAnswer resume;
    RedoAnswer redo;
    const QString route = method + u' ' + path;
    {
        QMutexLocker lock(&m_lock);
        m_calls.append(route + (rawQuery.isEmpty() ? QString() : u'?' + rawQuery));
        // Kept with its call: a check that sees the call logged reads its body at once.
        if (route == "POST /api/redo"_L1)
            m_redoBodies.append(body);
        // One number series for all routes, unknown ones included, so ids have gaps: a plan
        // request takes 1 and the rewrite after it becomes "job-2". Taken under the lock, so no
        // two requests share a number.
        n = ++m_counter;
        plan = m_plan;
        result = m_result;
        resume = m_resume;
        redo = m_redo;
    }
    // The answers run without the lock, so they may take locks of their own.
    if (route == "GET /api/rewrite/plan"_L1)
        return plan(unitsOf(query), query.value(u"form"_s));
    if (route == "POST /api/rewrite"_L1)
        return {200, QJsonObject{{u"id"_s, u"job-"_s + QString::number(n)}}, 0};
    if (route == "POST /api/again"_L1)
        return {200, QJsonObject{{u"id"_s, u"again-"_s + QString::number(n)}}, 0};
    if (route == "POST /api/redo"_L1) {
        // An unset function must not be called, as that would throw. An unset answer and one that
        // returns nothing both fall through to the default id.
        if (redo) {
            if (std::optional<Reply> scripted = redo(body)) {
                scripted->delayMs = 0;
                return *scripted;
            }
        }
        return {200, QJsonObject{{u"id"_s, u"redo-"_s + QString::number(n)}}, 0};
    }
    if (route == "POST /api/rewrite/resume"_L1) {
        const QJsonValue id = body.value(u"id"_s);
        Reply reply = resume(id.isString() ? id.toString() : QString());
        reply.delayMs = 0;
        return reply;
    }
    if (route == "POST /api/warmup"_L1) {
        const QJsonValue lang = body.value(u"lang"_s);
        {
            // Noted under a second lock, after the call was logged, so a check should wait on
            // warmLangs() and not on the call count.
            QMutexLocker lock(&m_lock);
            m_warmLangs.append(lang.isString() ? lang.toString() : QString());
        }
        return {200, QJsonObject{{u"ok"_s, true}, {u"warm"_s, u"sent"_s}}, 0};
    }
    if (route == "GET /api/result"_L1) {
        const QString id = query.value(u"id"_s);
        int read = 0;
        {
            QMutexLocker lock(&m_lock);
            // The answer gets the number of earlier reads of this id, so the first read is 0.
            // Raising it under the lock gives two reads at once different numbers.
            read = m_resultCounts.value(id, 0);
            m_resultCounts[id] = read + 1;
        }
        return {200, result(id, read), 0};
    }
    return {404, QJsonObject{{u"error"_s, u"status_error_generic"_s}}, 0};
}

int SplitStub::count(const QString& call) const
{
    // The "?" keeps longer paths out: "POST /api/rewrite" does not count "POST
    // /api/rewrite/resume".
    const QString withQuery = call + u'?';
    QMutexLocker lock(&m_lock);
    int n = 0;
    for (const QString& entry : m_calls) {
        if (entry == call || entry.startsWith(withQuery))
            ++n;
    }
    return n;
}

QStringList SplitStub::queries(const QString& call) const
{
    const QString withQuery = call + u'?';
    QMutexLocker lock(&m_lock);
    QStringList found;
    for (const QString& entry : m_calls) {
        if (entry.startsWith(withQuery))
            found.append(entry.mid(withQuery.size()));
    }
    return found;
}

void SplitStub::clearCalls()
{
    QMutexLocker lock(&m_lock);
    m_calls.clear();
    m_redoBodies.clear();
    m_warmLangs.clear();
}

// The number series and the read counts have to go back together. Ids repeat from here, and a new
// "job-2" with an old count would start in the middle of its scripted reads.
void SplitStub::reset()
{
    QMutexLocker lock(&m_lock);
    m_calls.clear();
    m_redoBodies.clear();
    m_resultCounts.clear();
    m_counter = 0;
    m_plan = defaultPlan;
    m_result = defaultResult;
    m_resume = defaultResume;
    m_redo = nullptr;
}

void SplitStub::setPlan(PlanAnswer answer)
{
    QMutexLocker lock(&m_lock);
    m_plan = std::move(answer);
}

// Works on jobs already under way too: their next read gets the new answer, with the read number
// going on from where it was.
void SplitStub::setResult(ResultAnswer answer)
{
    QMutexLocker lock(&m_lock);
    m_result = std::move(answer);
}

void SplitStub::setResume(ResumeAnswer answer)
{
    QMutexLocker lock(&m_lock);
    m_resume = std::move(answer);
}

void SplitStub::setRedo(RedoAnswer answer)
{
    QMutexLocker lock(&m_lock);
    m_redo = std::move(answer);
}

QList<QJsonObject> SplitStub::redoBodies() const
{
    QMutexLocker lock(&m_lock);
    return m_redoBodies;
}

QStringList SplitStub::warmLangs() const
{
    QMutexLocker lock(&m_lock);
    return m_warmLangs;
}

void SplitStubProtocol::install()
{
    StubRegistry::shared().installDeferred(SplitStub::port, serve);
}

void SplitStubProtocol::remove()
{
    StubRegistry::shared().remove(SplitStub::port);
}

void SplitStubProtocol::serve(const StubRequest& request, const StubResponder& responder)
{
    const SplitStub::Reply reply = SplitStub::shared().answer(
        request.method.isEmpty() ? u"GET"_s : request.method, request.path, request.query, request.rawQuery,
        request.jsonBody());
    // Sleeps after answer() has returned and let go of the lock, so a slow plan does not hold up
    // the log or other requests' answers.
    if (reply.delayMs >= 1)
        QThread::msleep(static_cast<unsigned long>(reply.delayMs));
    // The responder drops an answer for a request that was aborted, timed out or freed.
    responder.respond(StubResponse::json(reply.code, reply.json));
}
