// The tasks answer as the session reads it: uses, the task of a piece, its figures and the units.
#include "training/Onboarding.h"

#include "core/Units.h"
#include "training/TrainingMonitor.h"

#include <cmath>

using namespace Qt::StringLiterals;

QList<OnbUse> Onboarding::uses() const
{
    return OnbTasks::uses(m_data);
}

// Gives nothing when m_use is empty or not among the loaded uses. Callers need their own fallback:
// goal takes the warm-up minimum, and useLine shows no line.
std::optional<OnbUse> Onboarding::useRecord() const
{
    for (const OnbUse& use : uses()) {
        if (use.id == m_use)
            return use;
    }
    return std::nullopt;
}

QStringList Onboarding::scenes() const
{
    return OnbTasks::scenes(m_data);
}

// A piece whose topic was never swapped has no entry and counts as variant 0.
qint64 Onboarding::variant(qint64 index) const
{
    return m_variants.value(index, 0);
}

OnbTask Onboarding::task(qint64 index) const
{
    return OnbTasks::task(m_data, m_use, m_variants, index);
}

// m_pieces counts the accepted pieces and so is also the index of the one being written, starting
// with 0.
OnbTask Onboarding::currentTask() const
{
    return task(m_pieces);
}

qint64 Onboarding::minimum(const OnbTask& task) const
{
    const UnitsTable table = units();
    return task.warm ? table.onbWarmupMin : table.onbTaskMin;
}

qint64 Onboarding::goal(const OnbTask& task) const
{
    const std::optional<OnbUse> record = useRecord();
    if (!task.warm && record)
        return record->len;
    return units().onbWarmupMin;
}

double Onboarding::progress() const
{
    const qint64 least = minimum(currentTask());
    // Guards the division below when the units table holds no usable minimum.
    if (least < 1)
        return 0;
    const qint64 counted = Units::count(m_text, m_lang);
    // Steps of five percent, rounded half away from zero, never beyond the whole.
    const double steps = std::round(static_cast<double>(counted) / static_cast<double>(least) * 20.0) * 5.0;
    // With 90 counted of 400, 90 / 400 * 20 is 4.5, rounded to 5 and returned as 0.25. With 500 of
    // 400 the 125 is cut to 1.
    return std::min(steps, 100.0) / 100.0;
}

UnitsTable Onboarding::units() const
{
    return OnbTasks::units(m_data, m_lang);
}

bool Onboarding::trainingStopped() const
{
    // The monitor may be following another session, whose failure must not show here. A refused
    // start counts as stopped just like a failed run.
    return m_phase == Phase::Done && m_sid && m_monitor.sid() == m_sid
        && (m_monitor.isFailed() || m_monitor.refusalKey().has_value());
}
