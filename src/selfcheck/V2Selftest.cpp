/*
 * Reports the run as failed through NotBuiltYet; no rewrite job is started.
 */
#include "selfcheck/V2Selftest.h"

#include "selfcheck/NotBuiltYet.h"

using namespace Qt::StringLiterals;

void V2Selftest::start()
{
    NotBuiltYet::finishRun(u"v2selftest: "_s);
}
