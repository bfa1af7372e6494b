/*
 * Runs a presenter through short histories and compares the state it ends in: whether the sheet is
 * shown, the episode number, and the asking, dismissed and grace marks. Times are passed in with
 * each call and counted from a fixed start, so nothing here waits or reads the clock. A table
 * covers the histories, and the tests after it cover the length of the grace, the answer of
 * putAway() and equality.
 */
#include "account/SignInPresenter.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());

QDateTime at(qint64 seconds)
{
    return t0.addSecs(seconds);
}

// One step of a presenter's life: a status observed, or one of the app model's sign-in moves.
struct Step {
    enum Kind { Observe, SignedIn, PutAway, Reopen } kind = Observe;
    bool cloud = true;
    bool asking = true;
    qint64 second = 0;
};

Step ask(qint64 second = 0)
{
    return {Step::Observe, true, true, second};
}
Step quiet(qint64 second = 0)
{
    return {Step::Observe, true, false, second};
}
// Asking stays true, so it is the missing cloud alone that must keep the sheet closed.
Step local(qint64 second = 0)
{
    return {Step::Observe, false, true, second};
}

struct Expect {
    bool shown;
    int episode;
    bool asking;
    bool dismissed;
    bool inGrace;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    Expect expect;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// The second matters only to Observe and SignedIn. The result of putAway() is left aside here and
// checked in a test of its own.
void apply(SignInPresenter& p, const Step& s)
{
    switch (s.kind) {
    case Step::Observe:
        p.observe(s.cloud, s.asking, at(s.second));
        break;
    case Step::SignedIn:
        p.signedIn(at(s.second));
        break;
    case Step::PutAway:
        p.putAway();
        break;
    case Step::Reopen:
        p.reopen();
        break;
    }
}

class PresenterEpisodes : public ::testing::TestWithParam<Case>
{
};

TEST_P(PresenterEpisodes, EndsInTheExpectedState)
{
    const Case& c = GetParam();
    SignInPresenter p;
    for (const Step& s : c.steps)
        apply(p, s);
    EXPECT_EQ(p.shown, c.expect.shown);
    EXPECT_EQ(p.episode, c.expect.episode);
    EXPECT_EQ(p.asking, c.expect.asking);
    EXPECT_EQ(p.dismissed, c.expect.dismissed);
    // Only whether a grace is set is compared; its end is checked in the next test.
    EXPECT_EQ(p.graceUntil.has_value(), c.expect.inGrace);
}

// Success at second 10 puts the end of the grace at 15 in the rows below.
const Step signedIn{Step::SignedIn, true, true, 10};
const Step putAway{Step::PutAway};
const Step reopen{Step::Reopen};

// An episode begins when asking starts and lasts until it stops: ask, quiet, ask gives episode 2,
// while asks in a row stay in episode 1. The end of the grace is exclusive, so an ask at 14 keeps
// the sheet closed and one at 15 shows it. A quiet status ends the grace early, which is why a
// sign-out at 12 shows the sheet at once. A local engine clears the marks but keeps the episode
// number.
INSTANTIATE_TEST_SUITE_P(
    Table, PresenterEpisodes,
    ::testing::Values(
        Case{"fresh", {}, {false, 0, false, false, false}},
        Case{"local_engine_never_shows", {local(), local(1)}, {false, 0, false, false, false}},
        Case{"cloud_not_asking", {quiet()}, {false, 0, false, false, false}},
        Case{"first_ask_shows", {ask()}, {true, 1, true, false, false}},
        Case{"two_asks_one_episode", {ask(), ask(1)}, {true, 1, true, false, false}},
        Case{"put_away_stays_away", {ask(), putAway, ask(1), ask(2)}, {false, 1, true, true, false}},
        Case{"put_away_when_hidden_marks_nothing", {putAway, ask()}, {true, 1, true, false, false}},
        Case{"new_episode_forgets_put_away", {ask(), putAway, quiet(1), ask(2)}, {true, 2, true, false, false}},
        Case{"grace_holds_the_sheet_closed", {ask(), signedIn, ask(14)}, {false, 1, true, false, true}},
        Case{"grace_over_at_its_end", {ask(), signedIn, ask(15)}, {true, 1, true, false, false}},
        Case{"grace_over_after_its_end", {ask(), signedIn, ask(14), ask(20)}, {true, 1, true, false, false}},
        Case{"sign_out_later_leaves_no_grace", {ask(), signedIn, quiet(11), ask(12)}, {true, 2, true, false, false}},
        Case{"local_midway_resets", {ask(), putAway, local(1)}, {false, 1, false, false, false}},
        Case{"reopen_after_put_away", {ask(), putAway, reopen, ask(1)}, {true, 1, true, false, false}},
        Case{"reopen_clears_grace", {ask(), signedIn, reopen, ask(11)}, {true, 1, true, false, false}},
        Case{"reopen_needs_asking", {quiet(), reopen}, {false, 0, false, false, false}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SignInPresenter, GraceIsFiveSecondsFromTheSuccess)
{
    SignInPresenter p;
    p.observe(true, true, at(0));
    p.signedIn(at(3));
    ASSERT_TRUE(p.graceUntil.has_value());
    // Success at 3 plus five seconds gives 8.
    EXPECT_EQ(*p.graceUntil, at(8));
    EXPECT_FALSE(p.shown);
}

TEST(SignInPresenter, PutAwayAnswersWhetherItActed)
{
    SignInPresenter p;
    // True only when a shown sheet was closed: nothing is shown before the first ask, nor after
    // the sheet has been put away once.
    EXPECT_FALSE(p.putAway());
    p.observe(true, true, at(0));
    EXPECT_TRUE(p.putAway());
    EXPECT_FALSE(p.putAway());
}

TEST(SignInPresenter, UnchangedStatusLeavesAnEqualPresenter)
{
    // The app model publishes only when the presenter differs, and starts the flow over only when
    // the episode moved.
    SignInPresenter p;
    p.observe(true, true, at(0));
    const SignInPresenter before = p;
    // Only the time differs, and an observation's time must not become part of the state, or each
    // status would look like a change.
    p.observe(true, true, at(1));
    EXPECT_EQ(p, before);
    p.observe(true, false, at(2));
    EXPECT_NE(p, before);
    // The end of asking changes the presenter but not the episode; the number moves only when a
    // new asking begins.
    EXPECT_EQ(p.episode, before.episode);
}

} // namespace
