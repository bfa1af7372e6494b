/*
 * Reads the counts sent back after a piece, each one independently.
 */
#include "engine/answers/OnbPieceResult.h"

#include "core/JsonRead.h"

using namespace Qt::StringLiterals;

OnbPieceResult OnbPieceResult::fromJson(const QJsonValue& json)
{
    const QJsonObject answer = JsonRead::object(json).value_or(QJsonObject());
    OnbPieceResult r;
    // Each fallback is the member's own initial value, so the defaults live only in the header.
    r.chars = JsonRead::whole<qint64>(answer, "chars"_L1).value_or(r.chars);
    r.target = JsonRead::whole<qint64>(answer, "target"_L1).value_or(r.target);
    r.n = JsonRead::whole<qint64>(answer, "n"_L1).value_or(r.n);
    return r;
}
