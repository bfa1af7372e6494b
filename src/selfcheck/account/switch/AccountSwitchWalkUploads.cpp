// The account walk, second half: accounts F, G, M, I, J and H on the upload route. Handed-over
// material, a training started at the sign-out, a consent refusal and a session made at the
// sign-out stay with their own account; 9 checks here.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "selfcheck/account/switch/AccountSwitchLooks.h"
#include "selfcheck/shared/StepLog.h"
#include "selfcheck/shared/StubEngine.h"
#include "training/OnbStore.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;
using namespace AccountSwitchLooks;

namespace {

constexpr int waitMs = 5000;
// Characters in each text handed over. The texts repeat one character this many times, so the
// screen's count can be compared with it exactly.
constexpr int handedOver = 4000;

QString filesText()
{
    return QString::number(Onboarding::shared().upload().files.size());
}

// When the upload is not ready nothing is sent. The failure then shows in the checks: in step 19
// the hold waits out its 5 seconds and startCame is false.
void startUploadIfReady()
{
    Onboarding& onb = Onboarding::shared();
    if (onb.canStartUpload())
        onb.reallyStartUpload();
}

} // namespace

// Expects F to be signed in already, and goes on with the engine's records and the store as the
// first half left them.
QCoro::Task<void> AccountSwitchSelftest::flowUploads(StubEngine& engine)
{
    StepLog::running(u"account switch: walk with uploads"_s);
    Onboarding& onb = Onboarding::shared();
    TrainingMonitor& monitor = TrainingMonitor::shared();
    // No sid is named, because each new account's session is not known until it is made. The
    // conditions for F's return further down do name F's sid.
    const std::function<bool()> intro = inPhase(std::nullopt, Onboarding::Phase::Intro);
    const std::function<bool()> notSending = [] { return !Onboarding::shared().sending(); };
    const QString fText(handedOver, QChar(0x3044));
    const QString mText(handedOver, QChar(0x3048));
    const QString iText(handedOver, QChar(0x3044));
    const QString jText(handedOver, QChar(0x3046));

    // 15. F hands over a text.
    const bool fMade = co_await until(waitMs, intro);
    const QString f = currentSid();
    co_await mailOn(u"upload"_s);
    // paste() returns once the import has ended or its wait has run out, so the file count and the
    // counted characters can be looked at straight away.
    co_await paste(fText);
    check(fMade && onb.phase() == Onboarding::Phase::Upload && onb.upload().files.size() == 1
              && onb.upload().counted == handedOver && onb.canStartUpload() && onb.pasteText().isEmpty(),
          u"account switch: F hands over a text (files="_s + filesText() + u", counted="_s
              + QString::number(onb.upload().counted) + u")"_s);

    // 16. F pastes without sending and leaves.
    onb.setPasteText(u"貼りかけの文"_s);
    signOut(engine);
    check(!onb.sid() && onb.upload().files.empty() && onb.upload().units == 0 && onb.upload().counted == 0 && !onb.route()
              && onb.pasteText().isEmpty() && !onb.canStartUpload() && !onb.hasWorkInProgress()
              && onb.phase() == Onboarding::Phase::Connecting,
          u"account switch: the files handed over, and the text pasted and not sent, are put away at the sign-out too "_s
          u"(files="_s + filesText() + u", counted="_s + QString::number(onb.upload().counted) + u", paste="_s
              + QString::number(onb.pasteText().size()) + u")"_s);

    // 17. G arrives.
    signIn(engine, u"G"_s);
    const bool gMade = co_await until(waitMs, intro);
    check(gMade && currentSid() != f && onb.upload().files.empty() && engine.refused(u"G"_s, f)
              && !engine.served(u"G"_s, f),
          u"account switch: the next account sees none of F's files and is refused F's session"_s);

    // 18. F comes back.
    signOut(engine);
    signIn(engine, u"F"_s);
    const std::function<bool()> fUpload = inPhase(f, Onboarding::Phase::Upload);
    const bool fBack = co_await until(waitMs, fUpload);
    // The name carries the account's letter, so a list with one file from another account would
    // not pass.
    check(fBack && onb.upload().files.size() == 1 && onb.upload().files.front().name == u"mail-of-F.txt"_s
              && onb.canStartUpload(),
          u"account switch: F signs in again and finds what was handed over"_s);

    // 19. A training being started at the sign-out.
    const std::shared_ptr<StubHold> start = engine.holdNext(u"POST"_s, u"/api/train"_s);
    startUploadIfReady();
    const bool startCame = co_await signOutWhileHeld(engine, start);
    // The dropped answer changes only the screen and the monitor. The engine has to go on
    // reporting F's training as running, which step 20 then builds on.
    check(startCame && !onb.sid() && onb.phase() == Onboarding::Phase::Connecting && !monitor.sid()
              && !monitor.isOnItsWay() && engine.train(f) == u"running"_s,
          u"account switch: a training that was being started at the sign-out is not watched for whoever is there next "_s
          u"(watching="_s + monitor.sid().value_or(u"-"_s) + u"); F's goes on at the service"_s);

    // 20. F comes back to a training under way.
    signIn(engine, u"F"_s);
    const std::function<bool()> fDone = inPhase(f, Onboarding::Phase::Done);
    const bool fFinished = co_await until(waitMs, fDone);
    // The monitor had no sid after the sign-out, so watching F's training now has to follow from
    // F's return and not from the earlier start.
    check(fFinished && monitor.sid() == f && monitor.isOnItsWay(),
          u"account switch: F signs in again, and the training it started is watched"_s);

    // 21. A text being handed over at the sign-out.
    monitor.forgetAll();
    onb.forgetSession();
    signIn(engine, u"M"_s);
    const bool mMade = co_await until(waitMs, intro);
    const QString m = currentSid();
    co_await mailOn(u"upload"_s);
    const std::shared_ptr<StubHold> import = engine.holdNext(u"POST"_s, u"/api/onb/import"_s);
    onb.setPasteText(mText);
    // The selftest's paste() would wait for the import to end, and here its answer is held until
    // after the sign-out.
    onb.addPaste();
    const bool importCame = co_await signOutWhileHeld(engine, import);
    // The screen has no file and a count of 0, while the engine has exactly 1 file for M: the
    // hand-over itself went through and only its answer was dropped.
    check(mMade && importCame && !onb.sid() && onb.upload().files.empty() && onb.upload().counted == 0
              && onb.pasteText().isEmpty() && onb.phase() == Onboarding::Phase::Connecting
              && engine.files(m).size() == 1,
          u"account switch: the answer to a text that was being handed over at the sign-out is not put on the screen "_s
          u"(files="_s + filesText() + u"); the engine has it for M"_s);

    // 22. I, whose training start is refused for consent.
    onb.forgetSession();
    engine.setNoConsent({u"I"_s});
    signIn(engine, u"I"_s);
    // The result is not kept: if the intro never came, iReady below turns out false and the check
    // of step 23 fails.
    co_await until(waitMs, intro);
    const QString i = currentSid();
    co_await mailOn(u"upload"_s);
    co_await paste(iText);
    const bool iReady = onb.phase() == Onboarding::Phase::Upload && onb.canStartUpload();
    startUploadIfReady();
    // startUploadIfReady() does not wait for the answer, so the refusal can be read only once the
    // sending is over.
    co_await until(waitMs, notSending);
    // Has to be read before the sign-out, which is expected to take the card away. The refusal
    // must show as the card alone, with no refusal key, no training at the engine and nothing
    // watched.
    const bool iRefused = onb.consentRefused() && onb.phase() == Onboarding::Phase::Upload
        && engine.train(i) == u"none"_s && !onb.refusalKey() && !monitor.sid();
    signOut(engine);
    const bool cardLeft = onb.consentRefused();

    // 23. J, the next account.
    signIn(engine, u"J"_s);
    co_await until(waitMs, intro);
    const QString j = currentSid();
    co_await mailOn(u"upload"_s);
    co_await paste(jText);
    const bool jReady = onb.phase() == Onboarding::Phase::Upload && onb.canStartUpload();
    // One check covers both accounts, so the flags in the message tell which part failed. J never
    // starts a training here; its part is to be ready with no card showing.
    check(iReady && iRefused && !cardLeft && jReady && !onb.consentRefused() && j != i && engine.train(j) == u"none"_s,
          u"account switch: I's start refused for the consent puts up the card on I's screen only (ready "_s + flag(iReady)
              + u", refused "_s + flag(iRefused) + u", gone at the sign-out "_s + flag(!cardLeft) + u", J ready "_s
              + flag(jReady) + u")"_s);

    // 24. A session being made at the sign-out.
    onb.forgetSession();
    engine.setNoConsent({});
    // Two things depend on the emptied store: open() finds no session to resume and asks for a new
    // one, and the check that no sid is remembered is not upset by those of earlier accounts.
    clearOnb();
    engine.setAccount(u"H"_s);
    // The hold catches the making of the session, so H signs out before the screen has been told
    // the new sid.
    const std::shared_ptr<StubHold> made = engine.holdNext(u"POST"_s, u"/api/onb/start"_s);
    onb.open();
    const bool madeCame = co_await signOutWhileHeld(engine, made);
    check(madeCame && !onb.sid() && onb.phase() == Onboarding::Phase::Connecting && OnbStore::sidsFor(u"ja"_s).isEmpty(),
          u"account switch: a session that was being made at the sign-out is not put on the screen nor remembered as "_s
          u"the one to open next"_s);

    // 25.
    onb.forgetSession();
}
