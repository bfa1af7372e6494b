// The key-point values the engine keeps per account: read once the engine knows the account,
// filling only empty fields; saved only after a read and for the owner read; put away at the
// sign-out; a save for another owner forgets them; deleting the history deletes only its own.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "model/KeypointFieldsModel.h"
#include "selfcheck/shared/AnsweringPresenter.h"
#include "selfcheck/shared/StubEngine.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double schemaSeconds = 10;
// Limit in milliseconds for the deletion to end, either with the rows gone or with an error.
constexpr int clearSettles = 5000;
constexpr int conflict = 409;
const QString use = u"work_mail"_s;
const QString party = u"party"_s;
const QString points = u"points"_s;
// Two made-up family names with a polite suffix.
const QString firstName = u"蒼井沢様"_s;
const QString secondName = u"柚木野様"_s;

using Values = QMap<QString, QMap<QString, QString>>;

// A use or field that is absent reads as an empty string, so on the screen's side absent and empty
// look the same.
QString shown(const QString& field)
{
    return AppModel::shared().kp().valuesByUse().value(use).value(field);
}

// Fields that exist but hold empty text count as none, so the map itself does not have to be
// empty.
bool holdsNone()
{
    for (const auto& fields : AppModel::shared().kp().valuesByUse()) {
        for (const QString& text : fields) {
            if (!text.isEmpty())
                return false;
        }
    }
    return true;
}

// The stub's value of a field for an account; none when the use or the field is absent.
std::optional<QString> kept(const StubEngine& engine, const QString& account, const QString& field)
{
    // Held in a local because the iterator below points into it; an iterator into a temporary map
    // would be left dangling.
    const Values values = engine.kpValues(account);
    const auto fields = values.constFind(use);
    if (fields == values.constEnd() || !fields->contains(field))
        return std::nullopt;
    return fields->value(field);
}

// ["work_mail": ["party": "…", "points": "…"]], keys in order.
QString written(const Values& values)
{
    QStringList uses;
    for (auto u = values.constBegin(); u != values.constEnd(); ++u) {
        QStringList fields;
        for (auto f = u->constBegin(); f != u->constEnd(); ++f)
            fields.append(u"\""_s + f.key() + u"\": \""_s + f.value() + u"\""_s);
        uses.append(u"\""_s + u.key() + u"\": ["_s + fields.join(u", "_s) + u"]"_s);
    }
    return u"["_s + uses.join(u", "_s) + u"]"_s;
}

} // namespace

// Follows one field, the party, through three copies: what the screen shows, what the stub keeps
// for A and what it keeps for B. Each part changes the account, then reads or saves, and compares
// the copies. The parts build on one another, since values saved early are expected to be found
// again later, so their order matters.
QCoro::Task<void> AccountSwitchSelftest::kpValuesTable(StubEngine& engine)
{
    AppModel& model = AppModel::shared();
    KeypointFieldsModel& kp = model.kp();
    const auto saves = [&engine] { return engine.count(u"POST /api/kp/values"_s); };
    const auto signInAs = [&engine, &model](const QString& account) {
        engine.setAccount(account);
        model.setSignedInSeenForSelftest(true);
    };
    // Every way out of the table leaves the stub answering and the model empty.
    const auto end = [&engine, &kp] {
        engine.setLoading(false);
        kp.clearForSelftest();
        kp.forgetAccount();
    };

    engine.reset();
    resetWindow();
    model.ingestStatusForSelftest(std::nullopt);
    kp.clearForSelftest();
    const auto known = status(uR"({"signed_in": true})"_s, u"ready"_s, std::nullopt);
    const auto signedOut = status(uR"({"signed_in": false})"_s, u"error"_s, u"status_error_signin"_s);
    if (!known || !signedOut) {
        check(false, u"kp values: the statuses of the table could not be made"_s);
        end();
        co_return;
    }
    model.ingestStatusForSelftest(known);
    // If the schema does not come within the time, the check below fails but the table still goes
    // on.
    const bool schema = co_await kp.waitForSchema(schemaSeconds);
    check(schema && kp.schema(), u"kp values: the fields have a schema (the stand-in's)"_s);

    // Placed at the stub before the sign-in, so the first read has something to find.
    engine.setKpValues(u"A"_s, {{use, {{party, firstName}}}});
    signInAs(u"A"_s);
    co_await kp.readStored();
    check(kp.storedLoaded() && shown(party) == firstName,
          u"kp values: the account's kept values are read once it is known ("_s + shown(party) + u")"_s);

    kp.typeForSelftest(points, u"- 見積書を送る"_s);
    co_await kp.saveNow();
    // Only the points were typed, but the party must still be at the stub: a save may not lose a
    // field that was merely read.
    check(kept(engine, u"A"_s, points) == u"- 見積書を送る"_s && kept(engine, u"A"_s, party) == firstName,
          u"kp values: what is typed is kept for the account ("_s + written(engine.kpValues(u"A"_s)) + u")"_s);

    engine.setAccount(std::nullopt);
    model.ingestStatusForSelftest(signedOut);
    model.seenSignedOut();
    check(holdsNone() && !kp.storedLoaded(), u"kp values: at the sign-out the screen's copy is put away"_s);
    check(kept(engine, u"A"_s, party) == firstName, u"kp values: the sign-out keeps the account's values"_s);
    // Called outright with no account set, to show that a read made after the sign-out leaves the
    // model as not loaded.
    co_await kp.readStored();
    check(!kp.storedLoaded() && holdsNone(), u"kp values: nobody signed in has none, and nothing is loaded"_s);
    kp.typeForSelftest(party, u"誰か"_s);
    co_await kp.saveNow();
    // The one save counted is the one A made above. Text typed with nobody signed in must not add
    // a second.
    check(saves() == 1,
          u"kp values: nothing typed while signed out is saved ("_s + QString::number(saves()) + u")"_s);

    // Removes the text just typed while signed out. Typed text stays through a read, so it would
    // otherwise still be in the field when B's values are checked.
    kp.clearForSelftest();
    engine.setAccount(u"B"_s);
    model.ingestStatusForSelftest(known);
    model.setSignedInSeenForSelftest(true);
    co_await kp.readStored();
    check(kp.storedLoaded() && holdsNone(), u"kp values: the next account sees none of the last one's"_s);
    kp.typeForSelftest(party, secondName);
    co_await kp.saveNow();
    // Both accounts are looked at after B's save, as writing to the wrong one would show in either
    // place.
    check(kept(engine, u"B"_s, party) == secondName && kept(engine, u"A"_s, party) == firstName,
          u"kp values: each account's values stay its own"_s);

    engine.setAccount(std::nullopt);
    model.seenSignedOut();
    signInAs(u"A"_s);
    co_await kp.readStored();
    // By now B's name has been typed and saved in the same field, so finding A's name again means
    // it came from A's stored values.
    check(shown(party) == firstName && shown(points) == u"- 見積書を送る"_s,
          u"kp values: the same account signing in again finds its values ("_s + shown(party) + u")"_s);

    engine.setAccount(std::nullopt);
    model.seenSignedOut();
    engine.setAccount(u"A"_s);
    // The stub already has A as its account but does not yet answer for it. A read made now must
    // not count as loaded, or a later save could go out over values that were never seen.
    engine.setLoading(true);
    model.setSignedInSeenForSelftest(true);
    co_await kp.readStored();
    check(!kp.storedLoaded() && holdsNone(),
          u"kp values: while the engine does not know whose they are none is loaded"_s);
    engine.setLoading(false);
    co_await kp.readStored();
    check(kp.storedLoaded() && shown(party) == firstName, u"kp values: once the engine knows, the account's values come"_s);

    // The engine has switched to B without the model knowing.
    engine.setAccount(u"B"_s);
    // The model still holds A's values and takes A for the owner, while the stub now answers for
    // B. This text must not end up in B's values.
    kp.typeForSelftest(party, u"A の画面に残っていた字"_s);
    const int refused = co_await kp.saveNow();
    // After the 409 the model also has to drop what it shows and count as not loaded. B's stored
    // name must be the same as before.
    check(refused == conflict && !kp.storedLoaded() && holdsNone() && kept(engine, u"B"_s, party) == secondName,
          u"kp values: a save for another account is refused, kept for nobody ("_s + QString::number(refused)
              + u")"_s);

    engine.setAccount(u"A"_s);
    co_await kp.readStored();
    // Gives B a known value next to A's, so that the deletion below can be seen to leave it alone.
    engine.setKpValues(u"B"_s, {{use, {{party, secondName}}}});
    check(kp.storedLoaded() && shown(party) == firstName, u"kp values: A is read again before the history is deleted"_s);

    // The deletion as the history's 削除 makes it: the model asks, the engine clears, and the
    // model puts the screen's values away with the rows. A row on screen shows when it settled.
    engine.setHistory(u"A"_s, {u"kp-row"_s});
    co_await model.refreshHistory();
    // If no row had been on screen, the wait below would be over at once and would say nothing
    // about the deletion. This flag keeps that from passing.
    const bool rowShown = !model.history().isEmpty();
    {
        AnsweringPresenter answers(model);
        // The answer has to be set before clearHistory, which asks first. The count of questions
        // checked below must be exactly one.
        answers.okOrCancel.answer = true;
        model.clearHistory();
        // Ends on success or on an error, so a refused deletion does not use up the whole time.
        // The error key afterwards tells the two apart.
        const auto settled = [&model] { return model.history().isEmpty() || model.historyClearErrorKey(); };
        const bool cleared = co_await until(clearSettles, settled) && rowShown && !model.historyClearErrorKey()
            && answers.okOrCancel.asked.size() == 1;
        check(cleared && holdsNone() && engine.kpValues(u"A"_s).isEmpty()
                  && kept(engine, u"B"_s, party) == secondName,
              u"kp values: deleting the history deletes this account's values, and only its"_s);
    }

    // There is no new read between the deletion and this save. The deletion must therefore leave
    // the model ready to save for A.
    kp.typeForSelftest(party, u"また打った"_s);
    co_await kp.saveNow();
    check(kept(engine, u"A"_s, party) == u"また打った"_s, u"kp values: typing after the deletion is kept again"_s);

    // Puts the model back to not having read anything for an account, while the stub is given
    // values that differ from what is about to be typed.
    kp.forgetAccount();
    engine.setKpValues(u"A"_s, {{use, {{party, firstName}, {points, u"- 古い"_s}}}});
    // Taken as a starting point because earlier parts have already made saves; only the difference
    // matters here.
    const int savesBefore = saves();
    kp.typeForSelftest(party, u"先に打った"_s);
    co_await kp.saveNow();
    check(saves() == savesBefore, u"kp values: nothing is saved before the values were read for the account"_s);
    // The read meets a typed party and empty points. It must keep the first and fill the second
    // with "- 古い"; the save after it then replaces the stored party with the typed one.
    co_await kp.readStored();
    co_await kp.saveNow();
    check(shown(party) == u"先に打った"_s && shown(points) == u"- 古い"_s && kept(engine, u"A"_s, party) == u"先に打った"_s,
          u"kp values: what was typed before the read stays; the empty fields are filled ("_s + shown(party) + u", "_s
              + shown(points) + u")"_s);

    engine.setAccount(std::nullopt);
    model.seenSignedOut();
    model.ingestStatusForSelftest(std::nullopt);
    end();
}
