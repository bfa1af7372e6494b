#include "account/SignInFlow.h"

#include "engine/APIError.h"
#include "engine/Backend.h"

namespace {

using ClientGetter = std::function<Backend*()>;

// Each call reads the client afresh, so a client made or replaced later is the one used. The
// client is only touched before the first suspension of its own call.
QCoro::Task<void> startOn(ClientGetter client)
{
    Backend* backend = client ? client() : nullptr;
    if (!backend)
        throw APIError::generic(0);
    co_await backend->accountBrowserStart();
}

QCoro::Task<BrowserSignInStatus> statusOn(ClientGetter client)
{
    Backend* backend = client ? client() : nullptr;
    if (!backend)
        throw APIError::generic(0);
    co_return co_await backend->accountBrowserStatus();
}

QCoro::Task<void> cancelOn(ClientGetter client)
{
    Backend* backend = client ? client() : nullptr;
    if (!backend)
        co_return;
    try {
        co_await backend->accountBrowserCancel();
    } catch (...) {
        // Nothing to do: the flow is back at its start already.
    }
}

} // namespace

SignInFlow::Transport SignInFlow::Transport::backend(std::function<Backend*()> client)
{
    return {[client] { return startOn(client); }, [client] { return statusOn(client); },
            [client] { return cancelOn(client); }};
}

SignInFlow& SignInFlow::shared()
{
    // Lives as long as the process; the tasks it starts hold it weakly.
    // The app model hands it the engine client and its success handler (onSignedIn); until
    // then every engine call fails as "no engine".
    static SignInFlow* const flow = new SignInFlow(Transport::backend({}));
    return *flow;
}
