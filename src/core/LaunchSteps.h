#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// The moments of the launch on the monotonic clock, which the start-up benchmark sets against the
// moment it started the process. Kept only when "KIVO_VAVAD_LAUNCH_STEPS" is set in the
// environment; then written as one log line once the window is found.
class LaunchSteps
{
public:
    struct Step
    {
        const char* name;
        std::int64_t micros;
    };

    // On when "KIVO_VAVAD_LAUNCH_STEPS" is set and not empty.
    LaunchSteps();
    explicit LaunchSteps(bool on);

    bool on() const { return m_on; }
    // Takes the clock now under the name (a literal, one word); nothing when off.
    void mark(const char* name);
    const QList<Step>& steps() const { return m_steps; }

    // "launch: steps on the monotonic clock in µs: " + "name=micros" for each, space-separated.
    QString line() const;

private:
    bool m_on = false;
    QList<Step> m_steps;
};
