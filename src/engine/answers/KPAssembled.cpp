/*
 * Reads an assembled draft, where only the text is required, and works out the character count
 * itself when the engine sends none.
 */
#include "engine/answers/KPAssembled.h"

#include "core/JsonRead.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

qint64 graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 n = 0;
    // Each step moves to the end of one cluster, and -1 means no boundary is left. An "e" followed
    // by a combining accent counts 1, not 2.
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

} // namespace

std::optional<KPAssembled> KPAssembled::fromJson(const QJsonValue& json)
{
    const auto o = JsonRead::object(json);
    if (!o)
        return std::nullopt;
    const auto text = JsonRead::text(*o, "text"_L1);
    if (!text)
        return std::nullopt;
    KPAssembled a;
    a.text = *text;
    const auto chars = JsonRead::whole<qint64>(*o, "chars"_L1);
    a.chars = chars ? *chars : graphemeCount(*text);
    a.lines = JsonRead::whole<qint64>(*o, "lines"_L1).value_or(0);
    a.blocks = JsonRead::whole<qint64>(*o, "blocks"_L1).value_or(0);
    a.error = JsonRead::text(*o, "error"_L1);
    return a;
}
