#pragma once

#include "account/SignInFlow.h"

#include <chrono>

// The shared sign-in flow's status reads at another interval (quicker for a test), put back
// when this goes.
class SignInPoll
{
public:
    explicit SignInPoll(std::chrono::nanoseconds interval)
        : m_saved(SignInFlow::pollInterval())
    {
        SignInFlow::setPollInterval(interval);
    }
    ~SignInPoll() { SignInFlow::setPollInterval(m_saved); }
    SignInPoll(const SignInPoll&) = delete;
    SignInPoll& operator=(const SignInPoll&) = delete;

private:
    std::chrono::nanoseconds m_saved;
};
