#include "account/SignInRules.h"

#include "engine/APIError.h"
#include "engine/TransportError.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

struct RuleCase {
    const char* name;
    std::function<std::exception_ptr()> error;
    const char* copyKey;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

std::function<std::exception_ptr()> api(const char* key, int code = 400)
{
    return [=] { return std::make_exception_ptr(APIError(QString::fromLatin1(key), code)); };
}

class MessageKey : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(MessageKey, MapsTheErrorToItsCopyKey)
{
    EXPECT_EQ(SignInRules::messageKey(GetParam().error()), QString::fromLatin1(GetParam().copyKey));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageKey,
    ::testing::Values(
        RuleCase{"rate_limited", api("too_many_requests", 429), "signin_error_rate_limited"},
        RuleCase{"browser_timeout", api("browser_timeout"), "signin_browser_error_timeout"},
        RuleCase{"browser_failed", api("browser_failed"), "signin_browser_error_failed"},
        RuleCase{"browser_unavailable", api("browser_unavailable", 503), "signin_browser_error_unavailable"},
        RuleCase{"network_key", api("status_error_network", 0), "status_error_network"},
        // Keys are compared exactly.
        RuleCase{"capitals", api("TOO_MANY_REQUESTS", 429), "status_error_generic"},
        RuleCase{"signin_key", api("status_error_signin", 401), "status_error_generic"},
        RuleCase{"other_browser_key", api("browser_other"), "status_error_generic"},
        RuleCase{"empty_key", api(""), "status_error_generic"},
        RuleCase{"generic", api("status_error_generic", 0), "status_error_generic"},
        RuleCase{"no_answer", [] { return std::make_exception_ptr(TransportError(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused"))); }, "status_error_network"},
        RuleCase{"other_error", [] { return std::make_exception_ptr(std::runtime_error("x")); }, "status_error_generic"},
        RuleCase{"no_error", [] { return std::exception_ptr(); }, "status_error_generic"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
