/*
 * Ends as one logged failure through NotBuiltYet, under the "standalone-selftest: " prefix.
 */
#include "selfcheck/StandaloneSelftest.h"

#include "selfcheck/NotBuiltYet.h"

using namespace Qt::StringLiterals;

void StandaloneSelftest::start()
{
    NotBuiltYet::finishRun(u"standalone-selftest: "_s);
}
