#include "selfcheck/SplitSelftest.h"

using namespace Qt::StringLiterals;

// Not in this build yet: one honest failure so the account run cannot pass without these checks.
QCoro::Task<SplitSelftest::Outcome> SplitSelftest::run()
{
    co_return Outcome{0, {u"split: not built yet"_s}};
}
