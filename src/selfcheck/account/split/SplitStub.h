#pragma once

#include "selfcheck/shared/Flag.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class StubResponder;
struct StubRequest;

// The rewrite endpoints of the split-rewrite self-check, answered inside the process from
// replaceable answers. Every request is logged and counted; answers run on stub worker threads,
// so each answer must be callable from any thread.
class SplitStub
{
public:
    static constexpr int port = 18934;

    struct Reply
    {
        int code = 200;
        QJsonObject json;
        int delayMs = 0;
    };
    using PlanAnswer = std::function<Reply(int units, const QString& form)>;
    using ResultAnswer = std::function<QJsonObject(const QString& id, int read)>;
    using ResumeAnswer = std::function<Reply(const QString& id)>;
    // None leaves the default redo answer for that body.
    using RedoAnswer = std::function<std::optional<Reply>(const QJsonObject& body)>;

    static SplitStub& shared();

    // Logs and counts the request, then answers it by its route. Only the plan route may carry a
    // delay.
    Reply answer(const QString& method, const QString& path, const QMap<QString, QString>& query,
                 const QString& rawQuery, const QJsonObject& body);

    // Log entries equal to `call` or to `call` + "?" + a query.
    int count(const QString& call) const;
    // The query texts of the log entries of `call` that carry one, oldest first.
    QStringList queries(const QString& call) const;
    // Empties the log, the redo bodies and the warm-up languages; the request number and the
    // result read counts go on.
    void clearCalls();
    // Back to the answers and numbers of a new stub; the warm-up languages stay.
    void reset();

    void setPlan(PlanAnswer answer);
    void setResult(ResultAnswer answer);
    void setResume(ResumeAnswer answer);
    void setRedo(RedoAnswer answer);
    QList<QJsonObject> redoBodies() const;
    QStringList warmLangs() const;

private:
    SplitStub();

    mutable QMutex m_lock;
    QStringList m_calls;
    int m_counter = 0;
    QMap<QString, int> m_resultCounts;
    QList<QJsonObject> m_redoBodies;
    QStringList m_warmLangs;
    PlanAnswer m_plan;
    ResultAnswer m_result;
    ResumeAnswer m_resume;
    RedoAnswer m_redo;
};

// Routes the requests for 127.0.0.1:18934 to `SplitStub::shared()` while installed.
class SplitStubProtocol
{
public:
    SplitStubProtocol() = delete;
    static void install();
    static void remove();
    // Answers one request: a delayed answer waits on the stub's worker, and an answer for a
    // request that was given up meanwhile is dropped (the request stays logged and counted).
    static void serve(const StubRequest& request, const StubResponder& responder);
};
