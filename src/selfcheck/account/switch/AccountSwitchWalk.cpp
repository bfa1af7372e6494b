// The account walk, first half: accounts A to E take turns on one style-training screen on the
// writing route. Every check is made whatever the waits before it gave; 16 checks here.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "model/AppModel.h"
#include "selfcheck/account/switch/AccountSwitchLooks.h"
#include "selfcheck/shared/StubEngine.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;
using namespace AccountSwitchLooks;

namespace {

// Limit for one wait, in milliseconds. until() looks every 10 ms, so a condition that never holds
// is looked at 500 times and once more at the end.
constexpr int waitMs = 5000;

// The full look, taken right after signOut() with no wait between. The screen therefore has to be
// empty by the time forgetSession() returns, not some event loop turns later.
bool emptyScreen()
{
    const Onboarding& o = Onboarding::shared();
    return !o.sid() && o.use().isEmpty() && o.text().isEmpty() && o.pieces() == 0 && o.chars() == 0 && !o.route()
        && o.phase() == Onboarding::Phase::Connecting && o.upload().files.empty() && o.upload().units == 0
        && o.pasteText().isEmpty() && !o.consentRefused() && !o.hasWorkInProgress() && !o.useLine();
}

// The screen after a late answer for an account that was put away.
bool nothingShown()
{
    const Onboarding& o = Onboarding::shared();
    return !o.sid() && o.use().isEmpty() && o.phase() == Onboarding::Phase::Connecting;
}

} // namespace

// The steps build on each other: the sids of A and B and what the stub engine recorded for them
// are used again long after they were made. Moving or dropping a step changes what the later ones
// find.
QCoro::Task<void> AccountSwitchSelftest::flow(StubEngine& engine)
{
    Onboarding& onb = Onboarding::shared();
    // The lengths tell the accounts apart: A sends 160 characters and B sends 320, so a piece that
    // landed in the wrong session shows in the counts.
    const QString typed(160, QChar(0x3042));
    const QString twice = typed + typed;
    const QString unsent = u"書きかけの文です"_s;
    const std::function<bool()> intro = atIntro();

    // 1. A clean start.
    engine.reset();
    AppModel::shared().ingestStatusForSelftest(std::nullopt);
    onb.forgetForSelftest();
    TrainingMonitor::shared().forgetAll();

    // 2. A makes and writes a session.
    signIn(engine, u"A"_s);
    const bool aMade = co_await until(waitMs, intro);
    const QString a = currentSid();
    co_await mailOn(u"write"_s);
    onb.setText(typed);
    co_await submit();
    {
        const bool shown = onb.pieces() == 1 && onb.chars() == 160 && onb.use() == u"mail"_s
            && onb.phase() == Onboarding::Phase::Write;
        const std::optional<StubRecord> rec = engine.record(a);
        // A missing record and a record without an owner both end as an empty owner, which fails
        // the check and reads "-" in its message.
        const std::optional<QString> owner = rec ? rec->owner : std::nullopt;
        check(aMade && shown && owner == u"A"_s,
              u"account switch: A's session is made and written ("_s + flag(aMade) + u"/"_s + flag(shown) + u"/"_s
                  + owner.value_or(u"-"_s) + u")"_s);
    }

    // 3. A types without sending and leaves.
    onb.setText(unsent);
    signOut(engine);
    check(emptyScreen(),
          u"account switch: at the sign-out the screen holds nothing of A's (sid="_s + sidText() + u" use='"_s + onb.use()
              + u"' pieces="_s + QString::number(onb.pieces()) + u" text="_s + QString::number(onb.text().size())
              + u" phase="_s + Onboarding::toText(onb.phase()) + u")"_s);
    {
        const std::optional<StubRecord> rec = engine.record(a);
        check(rec && rec->pieces == 1 && rec->use == u"mail"_s,
              u"account switch: A's session at the engine is untouched by the sign-out"_s);
    }

    // 4. B arrives.
    signIn(engine, u"B"_s);
    const bool bMade = co_await until(waitMs, intro);
    const QString b = currentSid();
    {
        const std::optional<StubRecord> rec = engine.record(b);
        check(bMade && b != a && onb.use().isEmpty() && onb.pieces() == 0 && onb.text().isEmpty() && rec
                  && rec->owner == u"B"_s,
              u"account switch: B finds an empty screen and a session of its own (not A's "_s + a + u": "_s + b + u")"_s);
    }
    // Both halves are needed. The refusal shows that A's sid really was asked for under B, and the
    // absence of anything served shows that no request for it got through.
    check(engine.refused(u"B"_s, a) && !engine.served(u"B"_s, a),
          u"account switch: the engine answered B 'no such session' for A's, and gave B none of it"_s);
    co_await mailOn(u"write"_s);
    onb.setText(twice);
    co_await submit();
    {
        const std::optional<StubRecord> rec = engine.record(a);
        check(onb.pieces() == 1 && onb.chars() == 320 && rec && rec->pieces == 1 && rec->chars == 160,
              u"account switch: B's piece goes to B's session and A's is as it was"_s);
    }

    // 5. A comes back.
    signOut(engine);
    signIn(engine, u"A"_s);
    // The condition holds A's sid, so another account's session in the write phase does not
    // satisfy it. Step 8 uses it again.
    const std::function<bool()> aWriting = writing(a);
    const bool aBack = co_await until(waitMs, aWriting);
    // The unsent text was cleared from the screen at the sign-out and B has used the screen since,
    // so it can only come from what was kept for A.
    check(aBack && onb.pieces() == 1 && onb.chars() == 160 && onb.use() == u"mail"_s && onb.text() == unsent,
          u"account switch: A signs in again and continues, with the text typed and not sent (sid="_s + sidText()
              + u", pieces="_s + QString::number(onb.pieces()) + u", text="_s
              + (onb.text() == unsent ? u"same"_s : u"different"_s) + u")"_s);
    check(engine.refused(u"A"_s, b) && !engine.served(u"A"_s, b),
          u"account switch: A was refused B's session on the way, and is shown none of it"_s);

    // 6. A restart with B: only the onboarding store remains.
    onb.leftTab();
    engine.setAccount(std::nullopt);
    onb.forgetForSelftest();
    signIn(engine, u"B"_s);
    const std::function<bool()> bWriting = writing(b);
    const bool bBack = co_await until(waitMs, bWriting);
    check(bBack && onb.pieces() == 1 && onb.text().isEmpty(),
          u"account switch: after a restart, B opens B's session, not A's"_s);

    // 7. C, a third account.
    onb.forgetSession();
    signIn(engine, u"C"_s);
    const bool cMade = co_await until(waitMs, intro);
    const QString c = currentSid();
    check(cMade && c != a && c != b && onb.use().isEmpty() && onb.pieces() == 0,
          u"account switch: C, a third account, starts an empty one"_s);

    // 8. A again after B and C.
    onb.forgetSession();
    signIn(engine, u"A"_s);
    const bool aAgain = co_await until(waitMs, aWriting);
    // Step 6 dropped the screen's state as a restart does, so finding the unsent text here also
    // shows that it outlasts one.
    check(aAgain && onb.text() == unsent && onb.pieces() == 1,
          u"account switch: A, after B and C have used the screen, still finds its own and its unsent text"_s);

    // 9. A resume on its way at the sign-out.
    onb.leftTab();
    onb.forgetSession();
    engine.setAccount(u"A"_s);
    // The hold has to be in place before open() sends the read of the session. Placed afterwards,
    // it could miss the request and the answer would arrive before the sign-out.
    const std::shared_ptr<StubHold> resume = engine.holdNext(u"GET"_s, u"/api/onb/session"_s);
    onb.open();
    // signOutWhileHeld() waits for the request to reach the hold, signs out, then releases the
    // answer and gives the application 300 ms to take it in. Its result belongs in the check: had
    // no request come, the empty screen would prove nothing.
    const bool resumeCame = co_await signOutWhileHeld(engine, resume);
    check(resumeCame && nothingShown(),
          u"account switch: a resume that was on its way at the sign-out is dropped (sid="_s + sidText() + u", phase="_s
              + Onboarding::toText(onb.phase()) + u")"_s);

    // 10. The next account's own open.
    signIn(engine, u"B"_s);
    // Waits for B's sid in particular. Dropping the late answer must not leave the screen unable
    // to open the next session.
    const std::function<bool()> bShown = onScreen(b);
    const bool bOpened = co_await until(waitMs, bShown);
    check(bOpened, u"account switch: the next account's own open goes ahead after that"_s);

    // 11. A use chosen at the sign-out.
    onb.forgetSession();
    signIn(engine, u"D"_s);
    const bool dMade = co_await until(waitMs, intro);
    const QString d = currentSid();
    const std::shared_ptr<StubHold> useRead = engine.holdNext(u"GET"_s, u"/api/onb/session"_s);
    // Called on the screen directly, since the selftest's own pick() waits for the sending to end,
    // and the answer stays held until after the sign-out.
    onb.pick(u"mail"_s);
    const bool useCame = co_await signOutWhileHeld(engine, useRead);
    // The two sides are checked apart: the screen shows no use, while the engine has "mail" for D.
    // Dropping an answer must not undo what the account chose.
    check(dMade && useCame && nothingShown() && engine.use(d) == u"mail"_s,
          u"account switch: the answer to a use chosen at the sign-out is not put on the screen (use='"_s + onb.use()
              + u"'), D's session keeps it"_s);

    // 12. A piece being sent at the sign-out.
    signIn(engine, u"E"_s);
    const bool eMade = co_await until(waitMs, intro);
    const QString e = currentSid();
    co_await mailOn(u"write"_s);
    onb.setText(typed);
    const std::shared_ptr<StubHold> piece = engine.holdNext(u"POST"_s, u"/api/onb/piece"_s);
    // As with the use above, the awaiting submit() would sit out its wait on an answer that is
    // released only later.
    onb.submit();
    const bool pieceCame = co_await signOutWhileHeld(engine, piece);
    {
        const std::optional<StubRecord> rec = engine.record(e);
        check(eMade && pieceCame && !onb.sid() && onb.pieces() == 0 && onb.chars() == 0 && onb.text().isEmpty()
                  && onb.phase() == Onboarding::Phase::Connecting && rec && rec->pieces == 1,
              u"account switch: the answer to a piece that was being sent at the sign-out is not put on the screen "_s
                  u"(pieces="_s + QString::number(onb.pieces()) + u", chars="_s + QString::number(onb.chars())
                  + u"); the engine has the piece for E"_s);
    }

    // 13. E comes back.
    signIn(engine, u"E"_s);
    const std::function<bool()> eWriting = writing(e);
    const bool eBack = co_await until(waitMs, eWriting);
    // The sign-out left the screen with 0 pieces and 0 characters, so the 1 and 160 seen here have
    // to come from the engine's record for E.
    check(eBack && onb.pieces() == 1 && onb.chars() == 160, u"account switch: E signs in again and has the piece"_s);

    // 14. Hand-over to the upload half.
    onb.leftTab();
    engine.setAccount(std::nullopt);
    onb.forgetSession();
    // flowUploads() starts by waiting for the intro and takes the sid it finds as F's, so F has to
    // be signed in before the call.
    signIn(engine, u"F"_s);
    co_await flowUploads(engine);
}
