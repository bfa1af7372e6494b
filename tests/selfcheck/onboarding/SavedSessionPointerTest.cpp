/*
 * Checks that a run can borrow the stored session pointer of one language and put it back: take a
 * copy, let the store change, restore. The tests work on the application's own store, so what they
 * set is cleared at the end.
 */
#include "selfcheck/onboarding/SavedSessionPointer.h"

#include "training/OnbStore.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SavedSessionPointer, PutsBackThePointerAndRecentListAsTaken)
{
    OnbStore::setLastSid(u"onb-older"_s, u"ja"_s);
    OnbStore::setLastSid(u"onb-newer"_s, u"ja"_s);
    OnbStore::setLastSid(u"onb-english"_s, u"en"_s);
    const QStringList before = OnbStore::sidsFor(u"ja"_s);
    const SavedSessionPointer saved = SavedSessionPointer::take(u"ja"_s);

    // Does what a run would do in between: drop the pointer, then store a session of its own.
    OnbStore::setLastSid(std::nullopt, u"ja"_s);
    OnbStore::setLastSid(u"onb-selfcheck"_s, u"ja"_s);
    saved.restore();
    EXPECT_EQ(OnbStore::lastSid(u"ja"_s), u"onb-newer"_s);
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), before);
    // The copy was taken for Japanese, so restoring it must leave the English pointer alone.
    EXPECT_EQ(OnbStore::lastSid(u"en"_s), u"onb-english"_s);

    // Nothing stored: nothing is left behind either.
    OnbStore::setLastSid(std::nullopt, u"ja"_s);
    const SavedSessionPointer empty = SavedSessionPointer::take(u"ja"_s);
    OnbStore::setLastSid(u"onb-selfcheck"_s, u"ja"_s);
    empty.restore();
    EXPECT_EQ(OnbStore::lastSid(u"ja"_s), std::nullopt);
    EXPECT_EQ(OnbStore::sidsFor(u"ja"_s), QStringList());
    OnbStore::setLastSid(std::nullopt, u"en"_s);
}
