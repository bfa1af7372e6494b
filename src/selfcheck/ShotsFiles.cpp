// Stand-in for the file-rewriting picture group, which is not in this build yet: it records
// "fileShots: not built yet".
#include "selfcheck/ShotsSelftest.h"

using namespace Qt::StringLiterals;

QCoro::Task<void> ShotsSelftest::fileShots(AppModel&, QMainWindow*)
{
    failures.append(u"fileShots: not built yet"_s);
    co_return;
}
