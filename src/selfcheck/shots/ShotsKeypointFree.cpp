/*
 * Takes the key-point model back and forth between its separate fields and the free text box, and
 * logs one check line for each rule about which text survives the change. The input box follows
 * typing with a delay, so most checks poll until no assembly is pending, while a few read the
 * result at once. The steps share one model and must keep their order, since several use fields
 * filled earlier. The first picture relies on the mail fields the caller has typed.
 */
#include "selfcheck/shots/ShotsKeypointFree.h"

#include "core/NativeLog.h"
#include "model/AppModel.h"
#include "model/KeypointFieldsModel.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shots/ShotsKeypointRules.h"

#include <QCoroTimer>

using namespace Qt::StringLiterals;
using Rules = ShotsKeypointRules;
using Mode = KeypointFieldsModel::Mode;

namespace {

// A fresh key-point model on the fields, with an empty input box.
void freshFields(AppModel& app, KeypointFieldsModel& kp)
{
    kp.clearForSelftest();
    kp.setSelftestMode(Mode::Fields);
    app.setInput(QString());
}

} // namespace

// The shot function is taken by value, so the coroutine owns it across its suspensions.
QCoro::Task<void> ShotsKeypointFree::run(AppModel& app, Shot shot)
{
    KeypointFieldsModel& kp = app.kp();
    const Rules::Samples& mail = Rules::workMail();
    const QString party = Rules::sample(mail, u"party"_s);

    kp.goFree();
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const QString convertedShot = u"43-kp-free-converted"_s;
    co_await shot(convertedShot);

    kp.goFields();
    kp.clearForSelftest();
    kp.setSelftestMode(Mode::Fields);
    kp.typeForSelftest(u"party"_s, Rules::nameAlone);
    // The delayed assembly is dropped and done at once instead, so that no late result can
    // overwrite the draft set below.
    kp.cancelAssembly();
    co_await kp.putTogether();

    app.setChosenInputForm(u"draft"_s);
    app.setInput(Rules::draftSentence);
    app.setChosenInputForm(u"keypoints"_s);
    // Read without waiting: the change of form must already have kept the sentence and moved to
    // the free way.
    const bool stays = app.input() == Rules::draftSentence && kp.way() == Mode::Free;
    NativeLog::write(Rules::checkLine(u"a draft typed under the other form stays in the free box: "_s, stays));
    app.setChosenInputForm(std::nullopt);

    freshFields(app, kp);
    kp.typeForSelftest(u"party"_s, Rules::noteToPerson);
    // Read before the press, which may settle the assembly. The value only goes into the log line
    // and does not decide the result.
    const bool pendingAtPress = kp.assemblePending();
    kp.goFree();
    // With one field filled, the whole input must be this single line, so the comparison is exact.
    const QString moved = u"- "_s + Rules::noteToPerson;
    const std::function<bool()> lastWordsMoved = [&app, &kp, moved] {
        return kp.way() == Mode::Free && app.input() == moved;
    };
    const bool lastWords = co_await Rules::wait(lastWordsMoved);
    NativeLog::write(Rules::checkLine(u"自由に書く right after typing moves the last words too (pending at the press: "_s
                                          + CheckText::flag(pendingAtPress) + u"): "_s,
                                      lastWords));

    freshFields(app, kp);
    kp.typeForSelftest(u"party"_s, party);
    kp.typeForSelftest(u"self"_s, Rules::sample(mail, u"self"_s));
    const std::function<bool()> tooShortVerdict = [&kp] {
        return !kp.assemblePending() && kp.assembledError() == u"too_short"_s;
    };
    const bool verdict = co_await Rules::wait(tooShortVerdict);
    // The model's verdict must also reach the app: the rewrite is refused and the hint names the
    // same reason.
    const bool tooShort = verdict && !app.canRewrite() && app.lengthHintKey() == u"input_too_short"_s;
    NativeLog::write(Rules::checkLine(
        u"a party and a name alone are too short (the button is off, the hint says so): "_s, tooShort));

    // The party and the name typed above are still there, so this one field makes the difference.
    kp.typeForSelftest(u"subject"_s, Rules::sample(mail, u"subject"_s));
    const std::function<bool()> buttonOn = [&app, &kp] {
        return !kp.assemblePending() && !kp.assembledError() && app.canRewrite();
    };
    const bool enough = co_await Rules::wait(buttonOn);
    NativeLog::write(Rules::checkLine(u"with one content line the button is on: "_s, enough));

    const std::function<bool()> freeWay = [&kp] { return kp.way() == Mode::Free; };
    const std::function<bool()> assembledFine = [&kp] { return !kp.assemblePending() && !kp.assembledError(); };
    kp.goFree();
    co_await Rules::wait(freeWay);
    app.setInput(Rules::ownFreeText);
    kp.goFields();
    // The assembly has to finish before the way back to free text, so that there are key points to
    // offer.
    co_await Rules::wait(assembledFine);
    kp.goFree();
    // The own text must win over the assembled one, which is only offered.
    const std::function<bool()> ownTextKept = [&app, &kp] {
        return kp.way() == Mode::Free && kp.replaceOffered() && app.input() == Rules::ownFreeText;
    };
    const bool kept = co_await Rules::wait(ownTextKept);
    NativeLog::write(Rules::checkLine(
        u"the person's own free text stays and the key points are offered behind the button: "_s, kept));
    const QString keptShot = u"45-kp-free-keeps-own-text"_s;
    co_await shot(keptShot);

    kp.replaceWithAssembled();
    // No wait here: the replacement is complete when the call returns, and it withdraws the offer
    // too.
    const bool replaced = app.input().startsWith(u"- "_s + party) && !kp.replaceOffered();
    NativeLog::write(Rules::checkLine(u"the button replaces the free text with the key points: "_s, replaced));

    // Leaves the model empty and on the free way, so nothing typed here carries over.
    kp.clearForSelftest();
    kp.setSelftestMode(Mode::Free);
    app.setInput(QString());
}
