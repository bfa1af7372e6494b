/*
 * Reports the run as failed through NotBuiltYet; no composition is checked.
 */
#include "selfcheck/ComposeSelftest.h"

#include "selfcheck/NotBuiltYet.h"

using namespace Qt::StringLiterals;

void ComposeSelftest::start()
{
    NotBuiltYet::finishRun(u"compose: "_s);
}
