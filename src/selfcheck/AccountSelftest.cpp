/*
 * Passes the account run straight to NotBuiltYet::finishRun with its label.
 */
#include "selfcheck/AccountSelftest.h"

#include "selfcheck/NotBuiltYet.h"

using namespace Qt::StringLiterals;

void AccountSelftest::start()
{
    NotBuiltYet::finishRun(u"accountselftest: "_s);
}
