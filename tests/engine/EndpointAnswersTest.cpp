// Answers that single endpoints treat in a way of their own.
#include "engine/EndpointCalls.h"
#include "engine/EngineTestSupport.h"
#include "engine/stubs/StubRegistry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The stub listens on this port and the backend is given the same one through adopt, so both have
// to use this constant.
constexpr int stubPort = 47313;

// Renders a redo refusal with its reverts range, which EndpointCalls::outcome leaves out. The
// APIError is caught here, so outcome passes the text on without its "APIError" prefix. A
// TransportError is not caught here and still reaches outcome, which turns it into "transport".
QCoro::Task<QString> redoReverts(Backend& b)
{
    try {
        // The value of an accepted redo is dropped, because these rows are about the failure. A
        // redo that goes through shows as "ok", which none of the rows expects.
        co_await b.redo(u"j1"_s, 2, false);
        co_return u"ok"_s;
    } catch (const APIError& e) {
        // The range is optional and is printed as from-to. A 409 with "reverts": [2, 3] gives
        // "redo_reverts_edit 409 2-3", while the backwards [3, 2] leaves the range empty and gives
        // "redo_reverts_edit 409 no range". The range also comes with an error raised from a 200,
        // as in "status_error_generic 200 1-1".
        co_return e.key + u' ' + QString::number(e.code) + u' '
            + (e.reverts ? QString::number(e.reverts->from) + u'-' + QString::number(e.reverts->to) : u"no range"_s);
    }
}

struct Case
{
    const char* name;
    // A plain function pointer, so a row's lambda cannot capture anything: each argument has to be
    // written inside the call expression.
    EndpointCalls::Call call;
    // The HTTP status the stub sends. It comes back as the code of an APIError, so an error read
    // out of a 200 body ends in 200.
    int status;
    const char* body;
    // The text from outcome. Where the body's key is expected to be passed over, this column says
    // status_error_generic although the body names another key, as in "plan refused with a key".
    const char* expected;
};

// clang-format off
const Case cases[] = {
    {"redo refused with a range", redoReverts, 409, R"({"error": "redo_reverts_edit", "reverts": [2, 3]})", "redo_reverts_edit 409 2-3"},
    {"redo refused, range backwards", redoReverts, 409, R"({"error": "redo_reverts_edit", "reverts": [3, 2]})", "redo_reverts_edit 409 no range"},
    {"redo start without a string id", redoReverts, 200, R"({"id": 5, "reverts": [1, 1]})", "status_error_generic 200 1-1"},
    {"plan of no parts", ENDPOINT_CALL(b.plan(600, u"ja"_s, u"draft"_s)), 200, R"({"parts": 0})", "APIError status_error_generic 200"},
    {"plan refused with a key", ENDPOINT_CALL(b.plan(600, u"ja"_s, u"draft"_s)), 404, R"({"error": "k"})", "APIError status_error_generic 404"},
    {"result refused", ENDPOINT_CALL(b.result(u"j"_s)), 404, R"({"error": "job_unknown"})", "APIError job_unknown 404"},
    {"result that is no object", ENDPOINT_CALL(b.result(u"j"_s)), 200, R"(["running"])", "state error"},
    {"history while the account loads", ENDPOINT_CALL(b.historyPage()), 503, R"({"error": "onb_account_loading", "items": [{}]})", "0 rows"},
    {"history clear refused", ENDPOINT_CALL(b.clearHistory()), 500, R"({"error": "k"})", "false"},
    {"inbox take 404", ENDPOINT_CALL(b.takeInbox()), 404, R"({"item": {"text": "t"}})", "none"},
    {"browser status of an unknown state", ENDPOINT_CALL(b.accountBrowserStatus()), 200, R"({"state": "pending"})", "APIError status_error_generic 200"},
    {"browser status of an unknown state, with a key", ENDPOINT_CALL(b.accountBrowserStatus()), 200, R"({"state": "pending", "error": "k"})", "APIError k 200"},
    {"browser status 503", ENDPOINT_CALL(b.accountBrowserStatus()), 503, R"({"error": "k"})", "APIError k 503"},
    {"browser status error", ENDPOINT_CALL(b.accountBrowserStatus()), 200, R"({"state": "error", "error": "k"})", "error"},
    {"account signed in as text", ENDPOINT_CALL(b.account()), 200, R"({"signed_in": "yes"})", "APIError status_error_generic 200"},
    {"account without signed_in", ENDPOINT_CALL(b.account()), 200, R"({"email": "x"})", "APIError status_error_generic 200"},
    {"account signed out", ENDPOINT_CALL(b.account()), 200, R"({"signed_in": false, "email": 7})", "signed out"},
    {"sign-in start ok 0", ENDPOINT_DONE(b.accountBrowserStart()), 200, R"({"ok": 0})", "APIError status_error_generic 200"},
    {"onb tasks as an array", ENDPOINT_CALL(b.onbTasks(u"ja"_s)), 200, "[]", "APIError status_error_generic 200"},
    {"onb tasks while the account loads", ENDPOINT_CALL(b.onbTasks(u"ja"_s)), 503, R"({"error": "onb_account_loading"})", "APIError status_error_generic 503"},
    {"onb start with an empty sid", ENDPOINT_CALL(b.onbStart(u"ja"_s)), 200, R"({"sid": ""})", "APIError status_error_generic 200"},
    {"onb start while the account loads", ENDPOINT_CALL(b.onbStart(u"ja"_s)), 503, R"({"error": "onb_account_loading"})", "APIError onb_account_loading 503"},
    {"onb session of another account", ENDPOINT_CALL(b.onbSession(u"s"_s)), 404, R"({"error": "status_error_generic"})", "APIError status_error_generic 404"},
    {"onb session without id", ENDPOINT_CALL(b.onbSession(u"s"_s)), 200, R"({"use": "blog", "error": "k"})", "APIError k 200"},
    {"mask find without n", ENDPOINT_CALL(b.onbMaskFind(u"s"_s, u"w"_s)), 200, "{}", "APIError status_error_generic 200"},
    {"mask find of a fraction", ENDPOINT_CALL(b.onbMaskFind(u"s"_s, u"w"_s)), 200, R"({"n": 1.5})", "APIError status_error_generic 200"},
    {"train consent", ENDPOINT_DONE(b.train(u"s"_s, false, false)), 403, R"({"error": "policy_consent_required"})", "APIError policy_consent_required 403"},
    {"train already going", ENDPOINT_DONE(b.train(u"s"_s, false, false)), 409, "{}", "APIError status_error_generic 409"},
    {"training status unknown", ENDPOINT_CALL(b.trainStatus(u"onb-1"_s)), 404, R"({"state": "running", "sid": "x"})", "state none onb-1"},
    {"training status, account loading", ENDPOINT_CALL(b.trainStatus(u"s"_s)), 503, R"({"error": "onb_account_loading"})", "APIError onb_account_loading 503"},
    {"training status, busy", ENDPOINT_CALL(b.trainStatus(u"s"_s)), 503, R"({"error": "busy"})", "APIError status_error_generic 503"},
    {"training status 400", ENDPOINT_CALL(b.trainStatus(u"s"_s)), 400, R"({"error": "k"})", "APIError status_error_generic 400"},
    {"training status of a numeric state", ENDPOINT_CALL(b.trainStatus(u"s"_s)), 200, R"({"state": 1})", "APIError status_error_generic 200"},
    {"guide refused", ENDPOINT_CALL(b.guide(true)), 500, R"({"signed_in": true})", "none"},
    {"plan of no files array", ENDPOINT_CALL(b.filesPlan({}, u"ja"_s, std::nullopt)), 200, R"({"files": {}})", "APIError status_error_generic 200"},
    {"plan busy", ENDPOINT_CALL(b.filesPlan({}, u"ja"_s, std::nullopt)), 409, R"({"error": "busy"})", "APIError busy 409"},
    {"plan cancel 500", ENDPOINT_CALL(b.filesPlanCancel(u"p"_s)), 500, R"({"error": "k"})", "500"},
    {"file job without state", ENDPOINT_CALL(b.filesJob()), 200, "{}", "APIError status_error_generic 200"},
    {"file job of a numeric state", ENDPOINT_CALL(b.filesJob()), 200, R"({"state": 1})", "APIError status_error_generic 200"},
    {"kp values as an array", ENDPOINT_CALL(b.kpValuesPage()), 200, "[]", "none"},
    {"kp values while the account loads", ENDPOINT_CALL(b.kpValuesPage()), 503, R"({"values": {"a": {"b": "c"}}})", "none"},
    {"kp assembly verdict on a refusal", ENDPOINT_CALL(b.kpAssemble(std::nullopt, {})), 400, R"({"text": "a", "error": "too_short"})", "none"},
    {"kp save 503", ENDPOINT_CALL(b.kpValuesSave({}, std::nullopt)), 503, "{}", "503"},
};
// clang-format on

TEST(EndpointAnswers, SingleEndpointRules)
{
    // One backend serves the whole table, so anything a call leaves behind in it is there for the
    // rows that follow.
    EngineTest::TestBackend backend(AppConfig{}, false, ServerLayout{});
    // Has to come before the first call: a backend without a port fails most calls with code 0 and
    // never asks the stub.
    backend.adopt(stubPort);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StubResponse answer{c.status, {}, QByteArray(c.body)};
        // The stub lives for one row and goes away at the end of the loop body, which frees the
        // port for the next row's answer. The handler ignores the request, so a row states how an
        // answer is read and not which path was asked for. The lambda holds its own copy of the
        // answer.
        ScopedStub stub(stubPort, [answer](const StubRequest&) { return answer; });
        const auto result = TestSupport::runTask(EndpointCalls::outcome(backend, c.call));
        // An empty result from runTask becomes "(no end)", a text that no row expects, so the row
        // fails with a readable mismatch. Both sides are compared by content, since the left one
        // is a std::string.
        EXPECT_EQ(result.value_or(u"(no end)"_s).toStdString(), c.expected);
    }
}

// A history page at the engine's cap (megabytes) is read on another thread: it reads as a short
// page does, flags and rows alike.
TEST(EndpointAnswers, AHistoryPageAtTheCapReadsAsAShortOne)
{
    // 300 * 1024 is 307200 bytes of filler. It goes into a draft or a note, so the page grows
    // large while its rows and flags stay as few as in a short one.
    const QByteArray draft(300 * 1024, 'x');
    // The first page has three items, of which the bare 5 is no object and is skipped, so two rows
    // remain. The second has an empty items array and still reports account_loading. The third has
    // no items array at all, and then account_loading is not reported even though it is true.
    const struct
    {
        const char* name;
        QByteArray body;
        const char* expected;
    } pages[] = {
        {"rows and a redo", R"({"items": [{"input": ")" + draft + R"("}, 5, {"input": "b"}], "redo_pending": true})",
         "2 rows redo"},
        {"the account loading", R"({"items": [], "account_loading": true, "note": ")" + draft + R"("})",
         "0 rows loading"},
        {"no items", R"({"account_loading": true, "redo_pending": 1, "note": ")" + draft + R"("})", "0 rows"},
    };
    EngineTest::TestBackend backend(AppConfig{}, false, ServerLayout{});
    backend.adopt(stubPort);
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        // The status is 200 for each page, so the differences in the outcome come from the body
        // alone.
        const StubResponse answer{200, {}, page.body};
        ScopedStub stub(stubPort, [answer](const StubRequest&) { return answer; });
        // The macro yields a lambda without captures, turned into a function pointer by its
        // leading plus, so it can stand directly as an argument.
        const auto result = TestSupport::runTask(EndpointCalls::outcome(backend, ENDPOINT_CALL(b.historyPage())));
        EXPECT_EQ(result.value_or(u"(no end)"_s).toStdString(), page.expected);
    }
}

} // namespace
