#include "selfcheck/AccountSwitchSelftest.h"

using namespace Qt::StringLiterals;

// Not in this build yet: one honest failure so the account run cannot pass without these checks.
QCoro::Task<AccountSwitchSelftest::Outcome> AccountSwitchSelftest::run()
{
    co_return Outcome{0, {u"account switch: not built yet"_s}};
}
