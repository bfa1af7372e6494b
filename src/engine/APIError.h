#pragma once

#include "engine/answers/RedoRange.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

// The engine refused a call, or the call could not be sent: a copy key and the HTTP status (0
// when nothing was sent). A transport failure is a TransportError instead.
class APIError : public std::exception
{
public:
    APIError(QString key, int code, std::optional<RedoRange> reverts = std::nullopt);

    static APIError generic(int code);

    // The engine had no connection free for the call (503 "busy"): nothing was refused, and the
    // same call may be sent again.
    bool engineBusy() const;

    QString key;
    int code = 0;
    std::optional<RedoRange> reverts;   // only refused job starts fill it

    const char* what() const noexcept override;

private:
    std::string m_what;
};
