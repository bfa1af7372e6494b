/*
 * Reports the run as failed through NotBuiltYet; no hot key is checked.
 */
#include "selfcheck/HotkeySelftest.h"

#include "selfcheck/NotBuiltYet.h"

using namespace Qt::StringLiterals;

void HotkeySelftest::start()
{
    NotBuiltYet::finishRun(u"selftest: "_s);
}
