// Training another use while the account signs out: the new session's start is held, its late
// answer must not reach the screen, and the session it was to leave behind stays the account's.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "engine/answers/GuideInfo.h"
#include "model/AppModel.h"
#include "selfcheck/account/switch/AccountSwitchLooks.h"
#include "selfcheck/shared/StubEngine.h"
#include "training/OnbStore.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;
using namespace AccountSwitchLooks;

namespace {

// Upper limit for each wait on the screen, in milliseconds. A wait ends as soon as its condition
// holds, so a passing run does not take this long.
constexpr int waitMs = 5000;

// A signed-in guide that offers another use.
std::optional<GuideInfo> offeringGuide()
{
    const QByteArray json = R"({"signed_in": true, "has_vavad": true,
        "train": {"done": 1, "open": null, "can_start": true, "blocked_by": null},
        "training": null, "uses": {}, "error": null})";
    return GuideInfo::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

// Builds a session with one piece for A, asks for a second session, and signs out while that start
// is held at the stub. The checks then compare three places that must agree: the screen, the
// remembered ids and the stub's record. Signing in again at the end shows that the first session
// can still be continued.
QCoro::Task<void> AccountSwitchSelftest::anotherUse(StubEngine& engine)
{
    Onboarding& onb = Onboarding::shared();
    engine.reset();
    AppModel::shared().ingestStatusForSelftest(std::nullopt);
    onb.forgetForSelftest();
    TrainingMonitor::shared().forgetAll();
    // The question belongs to the shared Onboarding object, so it is kept here and put back on the
    // last line. The replacement answers yes at once, which lets startNewSession go on without
    // anybody at the screen.
    const auto keptQuestion = onb.confirmNewSession;
    onb.confirmNewSession = [](QString) -> QCoro::Task<bool> { co_return true; };
    engine.setAccount(u"A"_s);
    onb.open();

    co_await until(waitMs, atIntro());
    const QString first = currentSid();
    co_await mailOn(u"write"_s);
    onb.setText(QString(160, QChar(0x3042)));
    co_await submit();
    // Taken before the sign-out, because the screen is expected to be empty afterwards. It goes
    // into the check below, so a set-up that failed cannot pass as a success.
    const bool onePiece = onb.pieces() == 1 && onb.phase() == Onboarding::Phase::Write;

    if (const std::optional<GuideInfo> guide = offeringGuide())
        onb.noteGuide(*guide);
    // The hold has to be in place before startNewSession runs, as it catches the next matching
    // request. The start that made the first session has already gone through by now.
    const std::shared_ptr<StubHold> hold = engine.holdNext(u"POST"_s, u"/api/onb/start"_s);
    onb.startNewSession();
    const bool came = co_await signOutWhileHeld(engine, hold);
    const QStringList remembered = OnbStore::sidsFor(u"ja"_s);
    const std::optional<StubRecord> record = engine.record(first);
    // The remembered list must be exactly the first id. An empty list would mean the old session
    // was lost, and a second id would mean the late answer was still taken in.
    check(onePiece && came && !onb.sid() && onb.phase() == Onboarding::Phase::Connecting
              && remembered == QStringList{first} && record && record->pieces == 1,
          u"another use: a new session that was being made at the sign-out is not put on the screen, and the session "
          u"it was to leave behind stays remembered ("_s
              + QString::number(remembered.size()) + u" remembered)"_s);

    signIn(engine, u"A"_s);
    const bool back = co_await until(waitMs, writing(first));
    check(back && onb.pieces() == 1, u"another use: A signs in again and has the session that was not left behind"_s);

    onb.forgetSession();
    onb.confirmNewSession = keptQuestion;
}
