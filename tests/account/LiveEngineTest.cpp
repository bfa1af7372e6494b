// The rewrite road and the account's sign-in against the live reference engine.
#include "engine/LiveEngine.h"

#include "account/SignInFlow.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Live;
using TestSupport::runTask;

// Takes one job from load to its finished result, cancels a second one, then looks for the first
// in the history and passes a text through the inbox. The steps build on each other, so those that
// later ones need are asserted and end the test.
TEST_F(LiveEngine, RewriteRoadFromLoadToHistoryAndInbox)
{
    Backend& backend = *s_backend;
    ASSERT_TRUE(liveVoid(backend.load()));
    // A failed status read counts as not ready yet, so the wait simply goes on.
    ASSERT_TRUE(waitUntil([] {
        const auto s = status();
        return s && s->state == u"ready"_s && s->modelOK;
    })) << "the model never read as ready";

    const QString text = draft(1530);
    // The length matters further down: a draft of this size has to be worked on in at least two
    // parts.
    ASSERT_EQ(text.size(), 1530);
    const std::optional<QString> id = live(backend.rewrite(text, u"ja"_s, u"draft"_s));
    ASSERT_TRUE(id.has_value());
    ASSERT_FALSE(id->isEmpty());

    // Followed as the application does: the partial output only grows until the job ends.
    std::optional<JobResult> last;
    qsizetype longestPartial = 0;
    bool partialWhileRunning = false;
    ASSERT_TRUE(waitUntil([&] {
        last = live(backend.result(*id));
        // A failed read ends the wait at once instead of using up the 20 seconds; the check for a
        // value after the loop then fails the test.
        if (!last)
            return true;
        if (last->state == u"running"_s) {
            // Equal lengths pass, since two reads may fall within the same part: 400 then 400 is
            // fine, 400 then 399 is not.
            EXPECT_GE(last->partial.size(), longestPartial) << "the partial output shrank";
            longestPartial = std::max(longestPartial, last->partial.size());
            partialWhileRunning = partialWhileRunning || !last->partial.isEmpty();
        }
        return last->ended();
    }, 20s));
    ASSERT_TRUE(last.has_value());
    EXPECT_TRUE(partialWhileRunning) << "no part was shown before the end";
    EXPECT_EQ(last->state, u"done"_s) << last->errorKey.value_or(QString()).toStdString();
    // The reference engine hands the draft back unchanged at the end of a longer output, so both
    // checks together show that something was put before it.
    EXPECT_TRUE(last->output.endsWith(text)) << last->output.toStdString();
    EXPECT_GT(last->output.size(), text.size());
    EXPECT_FALSE(last->pairs.isEmpty());
    EXPECT_GE(last->parts.value_or(0), 2);

    // A second job canceled at once stays canceled.
    const std::optional<QString> second = live(backend.rewrite(draft(3000), u"ja"_s, u"draft"_s));
    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(liveVoid(backend.cancel(*second)));
    // Read right after the cancel without waiting, so the canceled state has to show in the very
    // next answer.
    const std::optional<JobResult> canceled = live(backend.result(*second));
    ASSERT_TRUE(canceled.has_value());
    EXPECT_EQ(canceled->state, u"canceled"_s);
    pause(700ms);   // longer than two parts would take
    const std::optional<JobResult> later = live(backend.result(*second));
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->state, u"canceled"_s);

    const std::optional<HistoryPage> page = live(backend.historyPage());
    ASSERT_TRUE(page.has_value());
    // Found by job id and not by position, because the second job may have left a row too.
    const auto row = std::find_if(page->items.begin(), page->items.end(),
                                  [&](const HistoryItem& item) { return item.jobId == *id; });
    ASSERT_NE(row, page->items.end()) << "the finished job is not in the history";
    EXPECT_EQ(row->input, text);
    EXPECT_EQ(row->output, last->output);

    // A text handed in from outside is reported once by the status and taken once.
    const QString handed = u"Handed in by the extension.\nSecond line."_s;
    ASSERT_EQ(postInbox(handed), 200);
    const auto withInbox = status();
    ASSERT_TRUE(withInbox.has_value());
    EXPECT_TRUE(withInbox->inbox);
    // The outer optional is empty when the call failed, the inner one when the inbox held nothing.
    const std::optional<std::optional<InboxItem>> taken = live(backend.takeInbox());
    ASSERT_TRUE(taken.has_value());
    ASSERT_TRUE(taken->has_value());
    EXPECT_EQ((*taken)->text, handed);
    EXPECT_EQ((*taken)->form, u"draft"_s);
    const std::optional<std::optional<InboxItem>> again = live(backend.takeInbox());
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->has_value()) << "the inbox handed its text out twice";
    const auto after = status();
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->inbox);
}

TEST_F(LiveEngine, LogoutThenBrowserSignInCompletes)
{
    Backend& backend = *s_backend;
    ASSERT_TRUE(liveVoid(backend.accountLogout()));
    const auto out = status();
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(out->asksForSignIn());
    // The fallback is the value that fails: a missing flag counts as signed in here and as signed
    // out at the end of the test.
    EXPECT_FALSE(out->signedIn.value_or(true));

    // The interval is static and outlives the flow, so it is kept and put back. Up to that point
    // only EXPECT is used, because a failing ASSERT would return before the restore.
    const auto interval = SignInFlow::pollInterval();
    SignInFlow::setPollInterval(50ms);
    int signedIn = 0;
    {
        SignInFlow flow(SignInFlow::Transport::backend([] { return s_backend; }));
        flow.onSignedIn = [&] { ++signedIn; };
        flow.start();
        EXPECT_TRUE(waitUntil([&] { return signedIn > 0; }, 15s))
            << "the sign-in never completed: " << flow.errorKey().value_or(u"-"_s).toStdString();
        EXPECT_FALSE(flow.errorKey().has_value());
        pause(200ms);   // a finished wait reads no further
    }
    SignInFlow::setPollInterval(interval);
    // Still one after the extra 200 ms, which leave room for four more polls at 50 ms.
    EXPECT_EQ(signedIn, 1);

    const auto in = status();
    ASSERT_TRUE(in.has_value());
    EXPECT_FALSE(in->asksForSignIn());
    EXPECT_TRUE(in->signedIn.value_or(false));
}
