#pragma once

#include <QString>

#include <functional>
#include <optional>

// Asks the running application (this one) over the session bus to reopen, as a second launch
// would; the answer comes later and only a failure is reported.
class ReopenRequest
{
public:
    ReopenRequest() = delete;

    static void send(const QString& serviceName, std::function<void(const QString& error)> onFailure);
    // The same without asking for an answer, as a click on a launcher icon does: only whether
    // the request left is known. None when it was sent, else why not.
    static std::optional<QString> sendNoReply(const QString& serviceName);
};
