/*
 * Feeds hand-written engine answers through the JSON readers and the shared AppModel, and gathers
 * a message for each expectation that does not hold. A sample text goes through
 * AccountSelftest::parse and then the answer type's fromJson, and the optional that comes back is
 * tested before its fields. The style checks share one model and must keep their order, because a
 * step can build on the status left there by an earlier one. The caller gets the messages and the
 * log gets their count.
 */
#include "selfcheck/account/AccountSelftest.h"

#include "core/NativeLog.h"
#include "engine/answers/OnbSession.h"
#include "engine/answers/ProfileRef.h"
#include "engine/answers/StatusSnapshot.h"
#include "engine/answers/TrainStatus.h"
#include "model/AppModel.h"
#include "selfcheck/shared/CheckList.h"

using namespace Qt::StringLiterals;

namespace {

// A text that is not one JSON value and a value that fromJson refuses both end as nullopt, so a
// broken sample shows up as a failed check once the caller tests the optional.
template <typename Answer>
std::optional<Answer> read(const QString& text)
{
    const std::optional<QJsonValue> json = AccountSelftest::parse(text);
    return json ? Answer::fromJson(*json) : std::nullopt;
}

// The account argument is raw JSON and goes in without quotes, while engine is a plain word that
// gets them. The profile list stays the single "default" that status writes, which makes this the
// one-style sample.
std::optional<StatusSnapshot> snap(const QString& account, const QString& engine)
{
    const QString extra = u", \"engine\": \""_s + engine + u"\", \"account\": "_s + account;
    return read<StatusSnapshot>(AccountSelftest::status(extra, u"ready"_s, std::nullopt));
}

QString rendering(const std::optional<TrainSelection>& selection)
{
    if (!selection)
        return u"nil"_s;
    QStringList drops;
    for (const TrainSelection::Drop& drop : selection->dropped)
        drops.append(drop.reason + u": "_s + QString::number(drop.n));
    return u"TrainSelection(unitsIn: "_s + QString::number(selection->unitsIn) + u", unitsUsed: "_s
        + QString::number(selection->unitsUsed) + u", charsUsed: "_s + QString::number(selection->charsUsed)
        + u", dropped: ["_s + drops.join(u", "_s) + u"])"_s;
}

} // namespace

QStringList AccountSelftest::checkPlan()
{
    CheckList c(u"plan: "_s);

    // 1. A running training carries no error.
    const std::optional<TrainStatus> running = read<TrainStatus>(
        u"{\"state\": \"running\", \"stage\": \"pairs\", \"started\": 1, \"elapsed_sec\": 3, \"log_tail\": \"\", "
        u"\"sid\": \"onb-x\"}"_s);
    c.check(running && !running->errorKey, u"a train/status without error grew one"_s);

    // 2. Style titles and the style row.
    AppModel& model = AppModel::shared();
    const std::optional<StatusSnapshot> three = read<StatusSnapshot>(
        u"{\"state\": \"ready\", \"stage\": \"ready\", \"model_ok\": true, \"ckpt_date\": \"2026-09-27\", "
        u"\"port\": 8951, \"mock\": true, \"queue\": 0, \"error\": null, "
        u"\"profile\": {\"sid\": \"onb-b.c1\", \"date\": \"2026-09-27\"}, "
        u"\"profiles\": [\"onb-a.s130\", \"onb-b.c1\", \"onb-b.c2\"], "
        u"\"engine\": \"cloud\", \"account\": {\"signed_in\": true}}"_s);
    const std::optional<StatusSnapshot> one = snap(u"{\"signed_in\": true}"_s, u"cloud"_s);
    // The replacement needs the exact spelling that status gives the profile list. If the two
    // drifted apart, the text would keep one profile and the size check of 2 below would fail.
    const std::optional<StatusSnapshot> twoLocal = read<StatusSnapshot>(
        status(u", \"engine\": \"local\""_s, u"ready"_s, std::nullopt)
            .replace(u"\"profiles\": [\"default\"]"_s, u"\"profiles\": [\"default\", \"work\"]"_s));

    ProfileRef dated;
    dated.sid = u"default"_s;
    dated.date = u"2026-09-22"_s;
    c.check(model.profileMenuTitle(dated) == u"default  2026-09-22"_s,
            u"a coefficient file lost its sid-and-date title"_s);
    model.ingestStatusForSelftest(three);
    c.check(three && model.showsVavadSwitch() && model.canSwitchProfile(), u"no style row with three styles"_s);
    // The three-style status is still in the model here, so the row has to stay visible while
    // switching is refused.
    model.showRedoingForSelftest();
    c.check(model.showsVavadSwitch() && !model.canSwitchProfile(),
            u"the style row is not held while a rewrite runs"_s);
    model.showEmptyForSelftest();
    model.ingestStatusForSelftest(one);
    c.check(one && model.profiles().size() == 1 && !model.showsVavadSwitch(), u"a style row with one style"_s);
    model.ingestStatusForSelftest(twoLocal);
    c.check(twoLocal && model.profiles().size() == 2 && model.showsVavadSwitch(),
            u"no style row for the local engine's two coefficient files"_s);
    model.ingestStatusForSelftest(std::nullopt);

    // 3. The selection and the reason of a training status.
    const std::optional<TrainStatus> done = read<TrainStatus>(
        u"{\"state\": \"done\", \"stage\": \"save\", \"started\": 1, \"elapsed_sec\": 9, \"log_tail\": \"\", "
        u"\"sid\": \"onb-x\", \"selection\": {\"units_in\": 40, \"units_used\": 31, \"chars_used\": 9100, "
        u"\"chars_counted\": 8800, \"units_stored\": 0, \"dropped\": {\"short_or_long\": 2, \"not_ja\": 0, "
        u"\"register\": 7, \"bogus\": 5}}}"_s);
    const std::optional<TrainSelection> selection = done ? done->selection : std::nullopt;
    QStringList reasons;
    if (selection) {
        for (const TrainSelection::Drop& drop : selection->dropped)
            reasons.append(drop.reason);
    }
    // Two of the four dropped entries are expected: not_ja has count 0, and bogus is left out
    // despite its 5. The order counts too: QJsonObject keeps its keys sorted, which would put
    // register before short_or_long, so walking the object as it stands would fail. The sample's
    // chars_used of 9100 differs from its chars_counted of 8800, which shows which of them was
    // read.
    c.check(selection && selection->unitsUsed == 31 && selection->charsUsed == 9100
                && reasons == QStringList{u"short_or_long"_s, u"register"_s},
            u"the selection read as "_s + rendering(selection));
    // The null stage must not make the reader refuse the answer, and the absent selection has to
    // stay absent instead of turning into one full of zeros.
    const std::optional<TrainStatus> failed = read<TrainStatus>(
        u"{\"state\": \"failed\", \"stage\": null, \"started\": 1, \"elapsed_sec\": 3, \"log_tail\": \"\", "
        u"\"sid\": \"onb-x\", \"error\": \"upload_too_little\"}"_s);
    c.check(failed && failed->errorKey == u"upload_too_little"_s && !failed->selection,
            u"a failed train/status lost its reason"_s);

    // 4. Session limits.
    const std::optional<OnbSession> limited = read<OnbSession>(
        u"{\"id\": \"onb-x\", \"use\": \"paper\", \"pieces\": 0, \"chars\": 0, \"target\": 3850, \"route\": null, "
        u"\"limits\": {\"min_any\": 3000, \"min_full\": 8000}}"_s);
    // 3000 differs from min_full and from the fallback, both 8000, so neither can pass for a
    // min_any that was read.
    c.check(limited && limited->minAny == 3000, u"the session's limits.min_any was not read"_s);
    const std::optional<OnbSession> unlimited =
        read<OnbSession>(u"{\"id\": \"onb-x\", \"use\": \"\", \"pieces\": 0, \"chars\": 0, \"target\": 3850}"_s);
    c.check(unlimited && unlimited->minAny == 8000, u"a session without limits did not fall back"_s);

    NativeLog::write(prefix + u"plan, "_s + QString::number(c.count()) + u" wrong"_s);
    return c.failures();
}
