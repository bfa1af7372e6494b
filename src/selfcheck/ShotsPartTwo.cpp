// Stand-ins for the picture groups of the upload, guide, file-rewriting, form-switch, notice and
// AI-connect screens, which are not in this build yet: each records "<group>: not built yet".
#include "selfcheck/ShotsSelftest.h"

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<void> notBuiltYet(QString group)
{
    ShotsSelftest::failures.append(group + u": not built yet"_s);
    co_return;
}

} // namespace

QCoro::Task<void> ShotsSelftest::fileShots(AppModel&, QMainWindow*)
{
    return notBuiltYet(u"fileShots"_s);
}

QCoro::Task<void> ShotsSelftest::uploadShots(AppModel&, QMainWindow*)
{
    return notBuiltYet(u"uploadShots"_s);
}

QCoro::Task<void> ShotsSelftest::guideStartShots(AppModel&, QMainWindow*)
{
    return notBuiltYet(u"guideStartShots"_s);
}

QCoro::Task<void> ShotsSelftest::guideScreenShots(AppModel&, QMainWindow*)
{
    return notBuiltYet(u"guideScreenShots"_s);
}

QCoro::Task<void> ShotsSelftest::formSwitchShots(AppModel&, QMainWindow*)
{
    return notBuiltYet(u"formSwitchShots"_s);
}

QCoro::Task<void> ShotsSelftest::noticeShots(AppModel&, QMainWindow*)
{
    return notBuiltYet(u"noticeShots"_s);
}

QCoro::Task<void> ShotsSelftest::aiConnectShots(AppModel&, QMainWindow*)
{
    return notBuiltYet(u"aiConnectShots"_s);
}
