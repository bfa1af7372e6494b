#pragma once

#include <QString>

#include <exception>

class APIError;

// Turns any error of a sign-in or account call into the copy key the sheet or the status line
// shows.
class SignInRules
{
public:
    SignInRules() = delete;

    static QString messageKey(const std::exception_ptr& error);
    static QString messageKey(const APIError& error);
};
