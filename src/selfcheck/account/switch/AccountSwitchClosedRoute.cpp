// The style-training screens when the engine's units close the write route: the upload route is
// taken without a choice, Back leads to the choice of a use, and an open route shows the choice.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "core/UnitsTable.h"
#include "model/AppModel.h"
#include "selfcheck/account/switch/AccountSwitchLooks.h"
#include "selfcheck/shared/StubEngine.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;
using namespace AccountSwitchLooks;

namespace {

constexpr int waitMs = 5000;
// The one floor expected while the write route is closed: the units must give it both as the
// smallest amount for any upload and as the amount for a full one.
constexpr qint64 uploadFloor = 8000;

QString wayBackText(const std::optional<Onboarding::WayBack>& way)
{
    if (!way)
        return u"none"_s;
    return *way == Onboarding::WayBack::Back ? u"back"_s : u"startOver"_s;
}

QString phaseText()
{
    return Onboarding::toText(Onboarding::shared().phase());
}

std::function<bool()> phaseIs(Onboarding::Phase phase)
{
    return [phase] { return Onboarding::shared().phase() == phase; };
}

} // namespace

// Runs the same choice of a use twice, first with the write route closed and then with it open.
// The closed half goes from the intro to the upload screen, back and forward again; the open half
// stops at the choice of the way.
QCoro::Task<void> AccountSwitchSelftest::closedRouteTable(StubEngine& engine)
{
    Onboarding& onb = Onboarding::shared();
    const std::function<bool()> idle = notSending;
    engine.reset();
    AppModel::shared().ingestStatusForSelftest(std::nullopt);
    onb.forgetForSelftest();
    onb.forgetTasksForSelftest();
    TrainingMonitor::shared().forgetAll();
    // Set before the sign-in, so that the session opened by it already gets the units of a closed
    // route.
    engine.setWriteRoute(false);
    signIn(engine, u"A"_s);

    const bool opened = co_await until(waitMs, atIntro());
    const UnitsTable closed = onb.units();
    check(opened && !closed.writeRoute && closed.uploadMinAny == uploadFloor && closed.uploadMinFull == uploadFloor,
          u"closed route: the units say closed and one floor of 8,000 ("_s + flag(closed.writeRoute) + u"/"_s
              + QString::number(closed.uploadMinAny) + u"/"_s + QString::number(closed.uploadMinFull) + u")"_s);

    onb.pick(u"mail"_s);
    // The result of this wait is not looked at. If the call is still going after the limit, the
    // wait for the phase below and its check show it.
    co_await until(waitMs, idle);
    const std::function<bool()> uploadRoute = [] {
        const Onboarding& o = Onboarding::shared();
        return o.phase() == Onboarding::Phase::Upload && o.route() == u"upload"_s;
    };
    const bool taken = co_await until(waitMs, uploadRoute);
    const std::optional<StubRecord> record = engine.record(currentSid());
    // The engine's record is checked as well as the screen, since a route set on the screen alone
    // would leave the two in disagreement.
    check(taken && record && record->route == u"upload"_s,
          u"closed route: the hand-over way is taken without a choice (phase="_s + phaseText() + u" route="_s
              + onb.route().value_or(u"-"_s) + u")"_s);
    check(onb.wayBack() == Onboarding::WayBack::Back,
          u"closed route: nothing handed over, so there is a way back ("_s + wayBackText(onb.wayBack()) + u")"_s);

    onb.goBack();
    // There is no wait between goBack and this check, so the phase has to change within the call
    // itself.
    check(onb.phase() == Onboarding::Phase::Intro,
          u"closed route: 「戻る」 goes to the choice of a use, not to a choice of the way (phase="_s + phaseText() + u")"_s);

    // Picks the same use a second time in the same session, to show that going back leaves the
    // upload route reachable.
    onb.pick(u"mail"_s);
    co_await until(waitMs, idle);
    const bool again = co_await until(waitMs, phaseIs(Onboarding::Phase::Upload));
    check(again, u"closed route: choosing the use again lands on the hand-over screen (phase="_s + phaseText() + u")"_s);

    // Session, tasks and stub are all put back before the open half; otherwise the upload route
    // taken above could be what the screen shows next.
    onb.forgetSession();
    onb.forgetTasksForSelftest();
    engine.reset();
    engine.setWriteRoute(true);
    signIn(engine, u"A"_s);
    co_await until(waitMs, atIntro());
    onb.pick(u"mail"_s);
    co_await until(waitMs, idle);
    co_await until(waitMs, phaseIs(Onboarding::Phase::Route));
    // The route must still be empty here. That is the difference from the closed half, where it is
    // already "upload" without anybody having chosen.
    check(onb.phase() == Onboarding::Phase::Route && onb.units().writeRoute && !onb.route(),
          u"open route: the choice of the way is shown (phase="_s + phaseText() + u")"_s);

    onb.forgetSession();
    // Leaves the stub with an open route for whatever runs after this table.
    engine.setWriteRoute(true);
}
