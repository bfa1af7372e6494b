#pragma once

// The answers to a quit request, and the rule for a request that comes while the confirmed quit is
// still stopping the application.
class QuitAnswer
{
public:
    QuitAnswer() = delete;

    enum class Reply { Now, Cancel, Later };

    // Logs the second request and answers later: the first quit replies when it ends the
    // application, so the shutdown it runs is never started twice nor cut short.
    static Reply whileStopping();
};
