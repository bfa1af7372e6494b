#include "selfcheck/onboarding/V3Selftest.h"

#include "support/TestSupport.h"

#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;
using TestSupport::runTask;

TEST(V3SelftestFiller, ExactLengthsOfTheRepeatedSentence)
{
    const QString sentence = u"This is filler for the onboarding selftest, long enough to clear the floor the window "
                             u"puts under a piece and short enough to read. "_s;
    struct Case
    {
        qint64 n;
        QString expected;
    };
    const QList<Case> cases = {
        {0, QString()},
        {50, u"This is filler for the onboarding selftest, long e"_s},
        {131, sentence},
        {140, sentence + u"This is f"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(V3Selftest::filler(c.n), c.expected) << c.n;
        EXPECT_EQ(V3Selftest::filler(c.n).toUcs4().size(), c.n) << c.n;
    }
}

TEST(V3SelftestWaitFor, AConditionThatHoldsIsSeenAtOnceWithoutAPause)
{
    int looks = 0;
    const std::function<bool()> holds = [&looks] {
        ++looks;
        return true;
    };
    const auto started = std::chrono::steady_clock::now();
    // A pause would show as a second look or as time spent; the limit is far beyond the test's.
    const std::optional<bool> held = runTask(V3Selftest::waitFor(3600, holds));
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(*held);
    EXPECT_EQ(looks, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
}

TEST(V3SelftestWaitFor, ALimitOfZeroLooksExactlyOnce)
{
    int looks = 0;
    const std::function<bool()> never = [&looks] {
        ++looks;
        return false;
    };
    const std::optional<bool> held = runTask(V3Selftest::waitFor(0, never));
    ASSERT_TRUE(held.has_value());
    EXPECT_FALSE(*held);
    EXPECT_EQ(looks, 1);
}

TEST(V3SelftestWaitFor, AConditionThatComesTrueInTheLastPauseIsSeenByTheLastLook)
{
    // True only once the limit has passed: every look inside the limit sees false, the look
    // after it sees true.
    const auto limit = std::chrono::milliseconds(250);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int looks = 0;
    const std::function<bool()> late = [&looks, deadline] {
        ++looks;
        return std::chrono::steady_clock::now() >= deadline;
    };
    const std::optional<bool> held = runTask(V3Selftest::waitFor(0.25, late));
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(*held);
    EXPECT_GE(looks, 2);
}

TEST(V3SelftestFirstTextView, EditableViewsInPreOrderInsideReadOnlyOnes)
{
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* readOnly = new QTextEdit;
    readOnly->setReadOnly(true);
    layout->addWidget(readOnly);
    EXPECT_EQ(V3Selftest::firstTextView(&root), nullptr);
    EXPECT_EQ(V3Selftest::firstTextView(nullptr), nullptr);

    // An editable view inside a read-only one is found: the search goes on below it.
    auto* inner = new QTextEdit(readOnly);
    EXPECT_EQ(V3Selftest::firstTextView(&root), inner);

    // Of two editable views the one met first in pre-order wins, however deep.
    auto* later = new QPlainTextEdit;
    layout->addWidget(later);
    EXPECT_EQ(V3Selftest::firstTextView(&root), inner);
    EXPECT_EQ(V3Selftest::firstTextView(later), later);
}
