#include "core/LaunchSteps.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr auto switchName = "KIVO_VAVAD_LAUNCH_STEPS";
// Room for every step the launch takes, so marking never allocates in the middle of it.
constexpr qsizetype expectedSteps = 16;

} // namespace

LaunchSteps::LaunchSteps()
    : LaunchSteps(!qEnvironmentVariableIsEmpty(switchName))
{
}

LaunchSteps::LaunchSteps(bool on)
    : m_on(on)
{
    if (m_on)
        m_steps.reserve(expectedSteps);
}

void LaunchSteps::mark(const char* name)
{
    if (!m_on)
        return;
    // steady_clock is CLOCK_MONOTONIC here, the clock the benchmark reads too.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    m_steps.append({name, std::chrono::duration_cast<std::chrono::microseconds>(now).count()});
}

QString LaunchSteps::line() const
{
    QStringList parts;
    for (const Step& step : m_steps)
        parts.append(QLatin1StringView(step.name) + u'=' + QString::number(step.micros));
    return u"launch: steps on the monotonic clock in µs: "_s + parts.join(u' ');
}
