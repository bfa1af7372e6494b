#pragma once

#include <QString>

#include <functional>

// Asks the running application (this one) over the session bus to reopen, as a second launch
// would; the answer comes later and only a failure is reported.
class ReopenRequest
{
public:
    ReopenRequest() = delete;

    static void send(const QString& serviceName, std::function<void(const QString& error)> onFailure);
};
