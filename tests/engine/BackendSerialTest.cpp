#include "core/AppConfig.h"
#include "engine/Backend.h"
#include "engine/ServerLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

std::unique_ptr<Backend> client()
{
    return std::make_unique<Backend>(AppConfig(), true, ServerLayout());
}

} // namespace

// A follower that remembered a freed client must never take a later one for it, even when the
// allocator puts the new client at the freed one's address.
TEST(BackendSerial, NewClientNeverEqualsAFreedOne)
{
    std::set<quint64> seen;
    auto first = client();
    const Backend* freedAt = first.get();
    quint64 last = first->serial();
    seen.insert(last);
    first.reset();
    bool sameAddressSeen = false;
    for (int i = 0; i < 50; ++i) {
        auto next = client();
        sameAddressSeen = sameAddressSeen || next.get() == freedAt;
        EXPECT_GT(next->serial(), last);
        EXPECT_TRUE(seen.insert(next->serial()).second);
        last = next->serial();
    }
    // Not required, only telling: the case the serial exists for usually happens here.
    if (!sameAddressSeen)
        GTEST_LOG_(INFO) << "no client was made at a freed one's address in this run";
}

TEST(BackendSerial, LivingClientsDiffer)
{
    auto a = client();
    auto b = client();
    EXPECT_NE(a->serial(), b->serial());
}
