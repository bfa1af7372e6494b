/*
 * Reports the run as failed through NotBuiltYet; start() walks no leg.
 */
#include "selfcheck/V3Selftest.h"

#include "selfcheck/NotBuiltYet.h"

using namespace Qt::StringLiterals;

void V3Selftest::start()
{
    NotBuiltYet::finishRun(u"v3selftest: "_s);
}
