#include "selfcheck/V3Selftest.h"

using namespace Qt::StringLiterals;

// The inbox, composition and AI-app button checks, and the upload route with its masking and
// relaunch legs, are not in this build: each answers one failure so the run cannot pass
// without them.

QCoro::Task<QStringList> V3Selftest::inboxChecks(AppModel&)
{
    co_return QStringList{u"inbox: not built yet"_s};
}

QCoro::Task<QStringList> V3Selftest::uploadRoute(Run&)
{
    co_return QStringList{u"upload: not built yet"_s};
}
