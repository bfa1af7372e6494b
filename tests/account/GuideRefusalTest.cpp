/*
 * Pins that one exact error key leads to the guide: another key, a change of case, a trailing
 * blank or no key at all gives no exit.
 */
#include "account/GuideRefusal.h"

#include <gtest/gtest.h>

namespace {

TEST(GuideRefusal, OnlyAMissingStyleLeadsToTheGuide)
{
    using Exit = GuideRefusal::Exit;
    EXPECT_EQ(GuideRefusal::exitFor(QStringLiteral("status_error_no_profile")), Exit::Guide);
    for (const char* key : {"policy_consent_required", "STATUS_ERROR_NO_PROFILE", "status_error_no_profile ", ""})
        EXPECT_EQ(GuideRefusal::exitFor(QString::fromLatin1(key)), Exit::None) << key;
    EXPECT_EQ(GuideRefusal::exitFor(std::nullopt), Exit::None);
}

} // namespace
