/*
 * Reads the training status of a session; only a non-object or an unreadable state refuses the
 * answer, while other fields fall back or stay unset.
 */
#include "engine/answers/TrainStatus.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;

bool TrainStatus::isFinished() const
{
    // Any other state, "none" and unknown words included, counts as not finished.
    return state == u"done"_s || state == u"failed"_s;
}

TrainStatus TrainStatus::none(const QString& sid)
{
    TrainStatus s;
    s.state = u"none"_s;
    s.sid = sid;
    return s;
}

std::optional<TrainStatus> TrainStatus::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto state = JsonRead::text(*o, "state"_L1);
    if (!state)
        return std::nullopt;

    TrainStatus s;
    s.state = *state;
    s.stage = JsonRead::text(*o, "stage"_L1);
    s.elapsedSec = JsonRead::number(*o, "elapsed_sec"_L1).value_or(0);
    s.logTail = JsonRead::text(*o, "log_tail"_L1);
    s.sid = JsonRead::text(*o, "sid"_L1).value_or(QString());
    s.errorKey = JsonRead::text(*o, "error"_L1);
    s.selection = TrainSelection::fromJson(o->value("selection"_L1));
    // The state is tested first, so a retry flag sent with "running" or "done" reads as false.
    s.retry = s.state == u"failed"_s && JsonRead::flag(*o, "retry"_L1).value_or(false);
    s.usedStored = JsonRead::flag(*o, "use_stored"_L1).value_or(false);
    return s;
}
