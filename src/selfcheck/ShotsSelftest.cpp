/*
 * Ends as one logged failure through NotBuiltYet, under the "shots: " prefix.
 */
#include "selfcheck/ShotsSelftest.h"

#include "selfcheck/NotBuiltYet.h"

using namespace Qt::StringLiterals;

void ShotsSelftest::start()
{
    NotBuiltYet::finishRun(u"shots: "_s);
}
