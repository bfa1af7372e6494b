#pragma once

#include "selfcheck/shared/Flag.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class StubResponder;
struct StubRequest;

// The file endpoints of the files self-check, answered inside the process from scripts that each
// table sets. Every request is recorded (route, body, time-out) and answered at once; the scripts
// run on stub worker threads without the lock, so each must be callable from any thread.
class FilesStub
{
public:
    static constexpr int port = 18941;

    struct Reply
    {
        int code = 200;
        QJsonObject json;
    };
    // A plan, start or plan-cancel script: the request's JSON body in, the answer out.
    using BodyAnswer = std::function<Reply(const QJsonObject& body)>;
    // The body of job read n (0 for the first read since the last reset), sent with 200.
    using JobAnswer = std::function<QJsonObject(int read)>;
    // Whether job read n fails with 500 {"error": "status_error_generic"}.
    using JobFails = std::function<bool(int read)>;

    static FilesStub& shared();

    // Records the request ("METHOD /path", the query left out) and picks its answer by route.
    Reply answer(const QString& method, const QString& path, const QJsonObject& body, double timeoutSeconds);

    // Calls recorded with exactly this route.
    int count(const QString& route) const;
    // Their bodies, oldest first (an empty object for a request without a JSON object body).
    QList<QJsonObject> bodies(const QString& route) const;
    // The time-out of the route's latest request; none before one came.
    std::optional<double> timeout(const QString& route) const;
    int jobReads() const;

    // No calls, no time-outs, job reads from 0 again, every script back to its default, no hold
    // and no status answer.
    void reset();

    void setPlan(BodyAnswer answer);
    void setStart(BodyAnswer answer);
    void setJob(JobAnswer answer);
    void setJobFails(JobFails rule);
    void setPlanCancel(BodyAnswer answer);
    // While set and not yet raised, the answer to "POST /api/files/plan" waits (FilesStubProtocol).
    void setPlanHold(std::shared_ptr<Flag> hold);
    std::shared_ptr<Flag> planHold() const;
    // The answer of "GET /api/status"; none answers 404.
    void setStatusAnswer(std::optional<QJsonObject> status);

private:
    FilesStub();

    template <typename T>
    void assign(T& field, T value)
    {
        QMutexLocker lock(&m_lock);
        field = std::move(value);
    }

    mutable QMutex m_lock;
    QList<QPair<QString, QJsonObject>> m_calls;
    QMap<QString, double> m_timeouts;
    int m_jobReads = 0;
    BodyAnswer m_plan;
    BodyAnswer m_start;
    JobAnswer m_job;
    JobFails m_jobFails;
    BodyAnswer m_planCancel;
    std::shared_ptr<Flag> m_planHold;
    std::optional<QJsonObject> m_statusAnswer;
};

// Routes the requests for 127.0.0.1:18941 to `FilesStub::shared()` while installed.
class FilesStubProtocol
{
public:
    // A held plan answer looks at its hold this often, at most `holdLooks` times, then goes out
    // anyway, so a scenario that never lets it go cannot hang the run.
    static constexpr int holdStepMs = 10;
    static constexpr int holdLooks = 1000;

    FilesStubProtocol() = delete;

    // Only the literal host "127.0.0.1" with the explicit port 18941.
    static bool canInit(const QUrl& url);
    static void install();
    static void remove();
    // Answers one request on a stub worker. A held plan answer waits there; an answer for a
    // request that was given up meanwhile is dropped (the stub has still recorded it).
    static void serve(const StubRequest& request, const StubResponder& responder);
};
