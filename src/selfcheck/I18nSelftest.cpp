/*
 * Ends as one logged failure through NotBuiltYet, under the "i18nselftest: " prefix.
 */
#include "selfcheck/I18nSelftest.h"

#include "selfcheck/NotBuiltYet.h"

using namespace Qt::StringLiterals;

void I18nSelftest::start()
{
    NotBuiltYet::finishRun(u"i18nselftest: "_s);
}
