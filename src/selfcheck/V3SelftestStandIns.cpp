#include "selfcheck/V3Selftest.h"

using namespace Qt::StringLiterals;

// The upload route with its masking and relaunch legs is not in this build: it answers one
// failure so the run cannot pass without it.

QCoro::Task<QStringList> V3Selftest::uploadRoute(Backend&, Onboarding&, const Strings&, QString)
{
    co_return QStringList{u"upload: not built yet"_s};
}
