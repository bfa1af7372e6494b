/*
 * Flattens one job answer into a JobResult that a poller can act on at once. Everything is read
 * from a single object, which is empty when there is no usable answer, so one path serves both
 * good and bad input and the defaults do the rest. The state is read first because the redo flag
 * depends on it, and ended() later judges that same string.
 */
#include "engine/answers/JobResult.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;

JobResult JobResult::fromJson(const std::optional<QJsonValue>& json)
{
    // No answer at all and an answer that is not an object both become the empty object, whose
    // missing "state" then reads as "error".
    const QJsonObject o = json ? JsonRead::object(*json).value_or(QJsonObject()) : QJsonObject();
    JobResult r;
    r.state = JsonRead::text(o, "state"_L1).value_or(u"error"_s);
    r.output = JsonRead::text(o, "output"_L1).value_or(QString());
    r.partial = JsonRead::text(o, "partial"_L1).value_or(QString());

    if (const std::optional<QJsonObject> progress = JsonRead::object(o, "progress"_L1)) {
        // Each number stands alone: "chunk" may be known while "chunks" is none.
        r.chunk = JsonRead::whole<int>(*progress, "chunk"_L1);
        r.chunks = JsonRead::whole<int>(*progress, "chunks"_L1);
    }

    if (const std::optional<QJsonArray> pairs = JsonRead::list(o, "pairs"_L1)) {
        for (const QJsonValue& element : *pairs) {
            const std::optional<QJsonObject> pair = JsonRead::object(element);
            // Unlike the warnings below, a bad pair is skipped and the others are kept. A pair
            // lacking one side stays, with that side empty.
            if (!pair)
                continue;
            r.pairs.append(DiffPair{JsonRead::text(*pair, "in"_L1).value_or(QString()),
                                    JsonRead::text(*pair, "out"_L1).value_or(QString())});
        }
    }

    // Warnings are taken whole or not at all.
    if (const std::optional<QJsonArray> warns = JsonRead::list(o, "warns"_L1)) {
        QStringList all;
        // The flag tells a list cut short by a bad element from a complete one, so a partly filled
        // list is never stored.
        bool readable = true;
        for (const QJsonValue& element : *warns) {
            if (!element.isString()) {
                readable = false;
                break;
            }
            all.append(element.toString());
        }
        if (readable)
            r.warns = all;
    }

    r.regen = JsonRead::whole<int>(o, "regen"_L1).value_or(0);
    r.tookSec = JsonRead::number(o, "took_sec"_L1, JsonRead::Bools::Accept).value_or(0);
    r.errorKey = JsonRead::text(o, "error"_L1);

    const QJsonValue redo = o.value("redo"_L1);
    if (const std::optional<QJsonObject> view = JsonRead::object(redo)) {
        r.redoRoot = JsonRead::text(*view, "root"_L1);
        r.redoLeft = JsonRead::whole<int>(*view, "left"_L1);
        r.redoEdited = JsonRead::flag(*view, "edited"_L1).value_or(false);
        r.redoParts = RedoPart::list(redo);
    }
    // Needs both the state and the redo root read above. State "running" with a root gives true;
    // "done" with the same root gives false.
    r.redoing = r.state == "running"_L1 && r.redoRoot.has_value();

    r.profileChanged = JsonRead::flag(o, "profile_changed"_L1).value_or(false);
    r.form = JsonRead::text(o, "form"_L1) == u"keypoints"_s ? u"keypoints"_s : u"draft"_s;
    r.inputProse = JsonRead::flag(o, "input_prose"_L1).value_or(false);

    // Zero is not an estimate.
    if (const std::optional<int> eta = JsonRead::whole<int>(o, "eta_sec"_L1); eta && *eta >= 1)
        r.etaSec = eta;
    // Zero and negative counts are kept here as sent, unlike the estimate above.
    r.doneParts = JsonRead::whole<int>(o, "done_parts"_L1);
    r.partsTotal = JsonRead::whole<int>(o, "parts_total"_L1);
    r.resumable = JsonRead::flag(o, "resumable"_L1).value_or(false);
    if (const std::optional<QString> stop = JsonRead::text(o, "stop"_L1); stop && !stop->isEmpty())
        r.stop = stop;
    // A wait of true minutes is no wait: booleans are refused here alone.
    if (const std::optional<int> wait = JsonRead::whole<int>(o, "wait_min"_L1, JsonRead::Bools::Refuse);
        wait && *wait >= 1)
        r.waitMin = wait;
    r.parts = JsonRead::whole<int>(o, "parts"_L1);
    return r;
}

bool JobResult::ended() const
{
    // An unknown state such as "queued" counts as not ended, so a new final state must be added
    // here.
    return state == "done"_L1 || state == "canceled"_L1 || state == "error"_L1;
}
