#pragma once

#include "engine/Backend.h"
#include "engine/stubs/StubRegistry.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

// Stubs on every port of a sweep that hold each request unanswered, as engines that hang do.
// Removed again when it goes.
class HeldSweep
{
public:
    explicit HeldSweep(int first)
        : m_first(first)
    {
        for (const int port : Backend::sweepPorts(first)) {
            StubRegistry::shared().installDeferred(port, [held = m_held](const StubRequest&, StubResponder responder) {
                QMutexLocker lock(&held->mutex);
                held->responders.append(responder);
            });
        }
    }
    ~HeldSweep()
    {
        for (const int port : Backend::sweepPorts(m_first))
            StubRegistry::shared().remove(port);
    }
    HeldSweep(const HeldSweep&) = delete;
    HeldSweep& operator=(const HeldSweep&) = delete;

    // How many requests wait.
    qsizetype held() const
    {
        QMutexLocker lock(&m_held->mutex);
        return m_held->responders.size();
    }

    // Whether every requester gave up (abort, time-out, reply gone).
    bool allStopped() const
    {
        QMutexLocker lock(&m_held->mutex);
        for (const StubResponder& responder : std::as_const(m_held->responders)) {
            if (!responder.stopped())
                return false;
        }
        return !m_held->responders.isEmpty();
    }

    // Answers every held request (an answer for a requester that gave up is dropped).
    void answerAll(const StubResponse& response) const
    {
        QMutexLocker lock(&m_held->mutex);
        for (const StubResponder& responder : std::as_const(m_held->responders))
            responder.respond(response);
    }

private:
    struct Held
    {
        QMutex mutex;
        QList<StubResponder> responders;
    };
    int m_first = 0;
    std::shared_ptr<Held> m_held = std::make_shared<Held>();
};
