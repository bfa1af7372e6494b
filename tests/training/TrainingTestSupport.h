#pragma once
// Fresh training models away from the shared instances, the store emptied, and a stub engine
// whose answers a test gives as a function of the request.

#include "core/NativeLog.h"
#include "core/UserDefaults.h"
#include "engine/Backend.h"
#include "engine/stubs/StubRegistry.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QJsonDocument>
#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct OnboardingTestAccess
{
    static std::unique_ptr<Onboarding> make(TrainingMonitor& monitor)
    {
        return std::unique_ptr<Onboarding>(new Onboarding(monitor));
    }
    static void adopt(Onboarding& model, const OnbSession& session) { model.adopt(session); }
    static void saveDraftNow(Onboarding& model) { model.saveDraftNow(); }
    static void setData(Onboarding& model, const QJsonObject& data, const QString& lang)
    {
        model.m_data = data;
        model.m_dataLang = lang;
    }
    static void setPhase(Onboarding& model, Onboarding::Phase phase) { model.m_phase = phase; }
    static void setMinAny(Onboarding& model, qint64 minAny)
    {
        model.m_minAny = minAny;
        model.m_upload.minAny = minAny;
    }
    static void setStarted(Onboarding& model, double started) { model.m_started = started; }
    static void setConsentRefused(Onboarding& model, bool refused) { model.m_consentRefused = refused; }
    static std::weak_ptr<TaskHandle> clockTask(const Onboarding& model) { return model.m_clockTask; }
    static std::weak_ptr<TaskHandle> connectTask(const Onboarding& model) { return model.m_connectTask; }
};

struct TrainingMonitorTestAccess
{
    static std::unique_ptr<TrainingMonitor> make() { return std::unique_ptr<TrainingMonitor>(new TrainingMonitor()); }
    static std::weak_ptr<TaskHandle> pollTask(const TrainingMonitor& monitor) { return monitor.m_task; }
};

namespace TrainingTest {

using namespace Qt::StringLiterals;

// Every onboarding key of the user defaults goes, so each test starts from an empty store.
inline void clearStore()
{
    for (const QString& key : UserDefaults::keys(u"rariz.kivo.vavad.onb."_s))
        UserDefaults::remove(key);
}

// The end of a test: the store emptied, and every log line it wrote in the file before the next
// test begins.
inline void finish()
{
    clearStore();
    NativeLog::flush();
}

inline StubResponse json(int status, const char* text)
{
    return StubResponse{status, {{"Content-Type", "application/json"}}, QByteArray(text)};
}

inline StubResponse json(int status, const QJsonObject& object)
{
    return StubResponse::json(status, object);
}

// An engine in process on a port of its own: the test's function answers every request, on a
// worker thread, so it keeps its own counts under the engine's lock.
class StubEngine
{
public:
    using Answer = std::function<StubResponse(const StubRequest&)>;

    explicit StubEngine(int port, Answer answer)
        : m_shared(std::make_shared<Shared>(std::move(answer)))
        , m_stub(std::in_place, port, [shared = m_shared](const StubRequest& request) {
            // A worker may still be handed a request after the test let the engine go: it holds
            // the engine's state itself, and no longer calls the answer then.
            QMutexLocker lock(&shared->mutex);
            if (shared->gone)
                return StubResponse{503, {}, QByteArray()};
            return shared->answer(request);
        })
        , m_backend(AppConfig{}, false, ServerLayout{})
    {
        m_backend.adopt(port);
    }

    // The answer may hold the test's locals, declared before the engine and gone right after
    // it: the engine ends only once no worker is inside the answer, and none enters it later.
    ~StubEngine()
    {
        m_stub.reset();
        m_shared->gone = true;
        // Taken once the worker inside the answer, if any, has left it.
        QMutexLocker lock(&m_shared->mutex);
    }
    StubEngine(const StubEngine&) = delete;
    StubEngine& operator=(const StubEngine&) = delete;

    Backend& backend() { return m_backend; }
    QList<StubRequest> requests() const { return m_stub->requests(); }

    // The requests to one path, in order.
    QList<StubRequest> requests(const QString& path) const
    {
        QList<StubRequest> out;
        for (const StubRequest& r : m_stub->requests()) {
            if (r.path == path)
                out.append(r);
        }
        return out;
    }

private:
    struct Shared
    {
        explicit Shared(Answer a) : answer(std::move(a)) {}
        QMutex mutex;
        Answer answer;
        std::atomic<bool> gone = false;
    };
    std::shared_ptr<Shared> m_shared;
    std::optional<ScopedStub> m_stub;
    Backend m_backend;
};

// A host whose engine client is the given one and whose other answers the test sets.
inline TrainingHost hostFor(Backend* backend, QString writingLang = u"ja"_s)
{
    TrainingHost host;
    host.backend = [backend] { return backend; };
    host.writingLang = [writingLang] { return writingLang; };
    return host;
}

} // namespace TrainingTest
