#pragma once

#include <QString>

#include <optional>

// The engine's own record of a session's training, "<state folder>/train/<sid>.json", written
// by the self-check run to make a training count as failed. The engine reads it at every
// request, so a written record takes effect at the next status poll.
namespace TrainRecord {

// The engine's pattern of a session id; only such an id may name a file.
bool validSid(const QString& sid);

// Writes a failed "learn" run that started 60 s before `now` (seconds since 1970), has no live
// process and carries `note` (and "use_stored" when asked), in one atomic replace. Creates no
// folder. Answers why it could not, or none once written.
std::optional<QString> writeFailed(const QString& stateDir, const QString& sid, const QString& note, bool useStored,
                                   double now);

} // namespace TrainRecord
