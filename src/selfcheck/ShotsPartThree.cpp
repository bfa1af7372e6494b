// Stand-ins for the picture groups that are not in this build yet: each records one failure
// "<group>: not built yet", so a run never passes without them. The drawers answer no picture,
// which their callers' saves then report.
#include "selfcheck/ShotsSelftest.h"

using namespace Qt::StringLiterals;

namespace {

void notBuiltYet(const QString& group)
{
    const QString text = group + u": not built yet"_s;
    if (!ShotsSelftest::failures.contains(text))
        ShotsSelftest::failures.append(text);
}

} // namespace

QCoro::Task<void> ShotsSelftest::taskShots(QMainWindow*)
{
    notBuiltYet(u"taskShots"_s);
    co_return;
}

QCoro::Task<void> ShotsSelftest::keypointFieldShots(AppModel&, QMainWindow*)
{
    notBuiltYet(u"keypointFieldShots"_s);
    co_return;
}

QCoro::Task<void> ShotsSelftest::vavadSwitchShots(AppModel&, QMainWindow*)
{
    notBuiltYet(u"vavadSwitchShots"_s);
    co_return;
}

QCoro::Task<ShotsSelftest::Bitmap> ShotsSelftest::maskedSheetShot()
{
    notBuiltYet(u"maskedSheetShot"_s);
    co_return std::nullopt;
}

QCoro::Task<ShotsSelftest::Bitmap> ShotsSelftest::aiConnectShot()
{
    notBuiltYet(u"aiConnectShot"_s);
    co_return std::nullopt;
}

QCoro::Task<ShotsSelftest::Bitmap> ShotsSelftest::cardShot()
{
    notBuiltYet(u"cardShot"_s);
    co_return std::nullopt;
}
