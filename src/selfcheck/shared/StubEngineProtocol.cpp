#include "selfcheck/shared/StubEngineProtocol.h"

#include "engine/stubs/StubRegistry.h"
#include "selfcheck/shared/StubEngine.h"

namespace {

void answer(const StubRequest& request, StubResponder responder)
{
    const QString method = request.method.isEmpty() ? QStringLiteral("GET") : request.method;
    StubEngine::Answer answer =
        StubEngine::shared().answer(method, request.path, request.query, request.jsonBody());
    // The stub's lock is released here; the reply goes out without it. A reply whose request
    // was given up meanwhile is dropped by the responder, never touched.
    auto deliver = [responder, response = StubResponse::json(answer.code, answer.json)] {
        responder.respond(response);
    };
    if (answer.hold)
        answer.hold->arrive(std::move(deliver));
    else
        deliver();
}

} // namespace

void StubEngineProtocol::registerClass()
{
    StubRegistry::shared().installDeferred(StubEngine::port, answer);
}

void StubEngineProtocol::unregisterClass()
{
    StubRegistry::shared().remove(StubEngine::port);
}
