/*
 * Picks one of three texts for the redo question.
 */
#include "model/RedoRevert.h"

using namespace Qt::StringLiterals;

QString RedoRevert::body(std::optional<int> part, const std::optional<RedoRange>& reverts, const Strings& strings)
{
    if (!part)
        return strings.t(u"redo_revert_whole_body"_s);
    const QString i = QString::number(*part);
    // For part 3, a range of 3 to 5 names the run, while 3 to 3 or no range falls through to the
    // single-part text.
    if (reverts && (reverts->from != *part || reverts->to != *part))
        return strings.fill(u"redo_revert_run_pattern"_s, {{u"i"_s, i},
                                                           {u"from"_s, QString::number(reverts->from)},
                                                           {u"to"_s, QString::number(reverts->to)}});
    return strings.fill(u"redo_revert_part_pattern"_s, {{u"i"_s, i}});
}
