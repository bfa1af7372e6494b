// How each endpoint takes a refusal. Most throw APIError with the engine's key; a few give an
// empty answer instead, return the status, or never throw at all.
#include "engine/EndpointCalls.h"
#include "engine/EngineTestSupport.h"
#include "engine/stubs/StubRegistry.h"

#include "support/TestSupport.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Not the port of EndpointAnswersTest.cpp, so stubs from both files can be up at the same time.
constexpr int stubPort = 47312;

// The texts outcome gives for an APIError. The last number is the error's code: the HTTP status if
// an answer came, even a 200 that could not be used, and 0 if nothing was sent.
constexpr const char* generic0 = "APIError status_error_generic 0";
constexpr const char* generic200 = "APIError status_error_generic 200";
constexpr const char* generic409 = "APIError status_error_generic 409";
constexpr const char* generic500 = "APIError status_error_generic 500";
// The key comes from the body although the status is 200: these endpoints treat an error in a
// successful answer as a refusal.
constexpr const char* key200 = "APIError k 200";
constexpr const char* key409 = "APIError k 409";

// One endpoint with its expected text for each kind of answer. The table fills the fields by
// position and the first test picks a column by member pointer, so a new field needs its place in
// each row, and a new answer needs a field of its own.
struct Row
{
    const char* name;
    EndpointCalls::Call call;
    // Shows whether an endpoint passes the engine's key on: "rewrite" gives key409, while "plan"
    // and "trainStatus" replace it with the generic one.
    const char* refusedWithKey; // 409 {"error": "k"}
    // The body has no key to find, so the endpoints that throw fall back to the generic key with
    // code 500.
    const char* refusedBare; // 500 with a body that is not JSON
    // "ok" here marks an endpoint that goes by the status alone and does not need a readable body.
    const char* unreadable; // 200 with a body that is not JSON
    // Tells apart endpoints that look into a 200 body from those that do not: "cancel" stays "ok",
    // while "accountLogout" throws with the key.
    const char* okFalse; // 200 {"ok": false, "error": "k"}
    // Most throw with code 0. "warmOnOpen" and "guide" give an empty answer instead, and
    // "kpValuesSave" returns 0 as its status.
    const char* unsent; // no engine port: nothing is sent
};

// clang-format off
const Row rows[] = {
    // name                  call                                                           409 k      500        200 junk     200 ok:false  no port
    {"load",                 ENDPOINT_DONE(b.load()),                                       "ok",      "ok",      "ok",        "ok",         generic0},
    {"unload",               ENDPOINT_DONE(b.unload()),                                     "ok",      "ok",      "ok",        "ok",         generic0},
    {"warmOnOpen",           ENDPOINT_CALL(b.warmOnOpen(u"ja"_s)),                          "none",    "none",    "none",      "none",       "none"},
    {"plan",                 ENDPOINT_CALL(b.plan(600, u"ja"_s, u"draft"_s)),               generic409, generic500, generic200, generic200,  generic0},
    {"rewrite",              ENDPOINT_CALL(b.rewrite(u"t"_s, u"ja"_s, std::nullopt)),       key409,    generic500, generic200, key200,       generic0},
    {"again",                ENDPOINT_CALL(b.again(u"j"_s)),                                key409,    generic500, generic200, key200,       generic0},
    {"resume",               ENDPOINT_CALL(b.resume(u"j"_s)),                               key409,    generic500, generic200, key200,       generic0},
    {"redo",                 ENDPOINT_CALL(b.redo(u"j"_s, 1, false)),                       key409,    generic500, generic200, key200,       generic0},
    {"cancel",               ENDPOINT_DONE(b.cancel(u"j"_s)),                               key409,    generic500, "ok",       "ok",         generic0},
    {"result",               ENDPOINT_CALL(b.result(u"j"_s)),                               key409,    generic500, "state error", "state error", generic0},
    {"saveOutput",           ENDPOINT_DONE(b.saveOutput(u"j"_s, u"o"_s)),                   key409,    generic500, "ok",       "ok",         generic0},
    {"setProfile",           ENDPOINT_DONE(b.setProfile(u"p"_s)),                           key409,    generic500, "ok",       "ok",         generic0},
    {"historyPage",          ENDPOINT_CALL(b.historyPage()),                                "0 rows",  "0 rows",  "0 rows",    "0 rows",     generic0},
    {"clearHistory",         ENDPOINT_CALL(b.clearHistory()),                               "false",   "false",   "true",      "true",       generic0},
    {"takeInbox",            ENDPOINT_CALL(b.takeInbox()),                                  "none",    "none",    "none",      "none",       generic0},
    {"accountBrowserStart",  ENDPOINT_DONE(b.accountBrowserStart()),                        key409,    generic500, "ok",       key200,       generic0},
    {"accountBrowserStatus", ENDPOINT_CALL(b.accountBrowserStatus()),                       key409,    generic500, generic200, key200,       generic0},
    {"accountBrowserCancel", ENDPOINT_DONE(b.accountBrowserCancel()),                       key409,    generic500, "ok",       key200,       generic0},
    {"accountLogout",        ENDPOINT_DONE(b.accountLogout()),                              key409,    generic500, "ok",       key200,       generic0},
    {"account",              ENDPOINT_CALL(b.account()),                                    key409,    generic500, generic200, key200,       generic0},
    {"accountSignup",        ENDPOINT_DONE(b.accountSignup(u"a"_s)),                        key409,    generic500, "ok",       key200,       generic0},
    {"accountVerify",        ENDPOINT_DONE(b.accountVerify(u"a"_s, u"c"_s)),                key409,    generic500, "ok",       key200,       generic0},
    {"onbTasks",             ENDPOINT_CALL(b.onbTasks(u"ja"_s)),                            generic409, generic500, generic200, "2 keys",    generic0},
    {"onbStart",             ENDPOINT_CALL(b.onbStart(u"ja"_s)),                            key409,    generic500, generic200, key200,       generic0},
    {"onbSession",           ENDPOINT_CALL(b.onbSession(u"s"_s)),                           key409,    generic500, generic200, key200,       generic0},
    {"onbUse",               ENDPOINT_DONE(b.onbUse(u"s"_s, u"blog"_s)),                    key409,    generic500, "ok",       "ok",         generic0},
    {"onbRoute",             ENDPOINT_CALL(b.onbRoute(u"s"_s, u"write"_s)),                 key409,    generic500, generic200, key200,       generic0},
    {"onbPiece",             ENDPOINT_CALL(b.onbPiece(u"s"_s, u"t"_s, std::nullopt, std::nullopt, u"x"_s, 1)),
                                                                                            key409,    generic500, "0/2000/0", "0/2000/0",   generic0},
    {"onbImport",            ENDPOINT_CALL(b.onbImport(u"s"_s, {}, u"p"_s)),                key409,    generic500, generic200, key200,       generic0},
    {"onbImportRemove",      ENDPOINT_CALL(b.onbImportRemove(u"s"_s, 1)),                   key409,    generic500, generic200, key200,       generic0},
    {"onbImportSenders",     ENDPOINT_CALL(b.onbImportSenders(u"s"_s, {})),                 key409,    generic500, generic200, key200,       generic0},
    {"onbMaskFind",          ENDPOINT_CALL(b.onbMaskFind(u"s"_s, u"w"_s)),                  key409,    generic500, generic200, key200,       generic0},
    {"onbMask",              ENDPOINT_CALL(b.onbMask(u"s"_s, u"keep"_s, u"w"_s, u"name"_s)), key409,  generic500, generic200, key200,       generic0},
    {"train",                ENDPOINT_DONE(b.train(u"s"_s, false, false)),                  key409,    generic500, "ok",       "ok",         generic0},
    {"trainStatus",          ENDPOINT_CALL(b.trainStatus(u"s"_s)),                          generic409, generic500, generic200, generic200,  generic0},
    {"guide",                ENDPOINT_CALL(b.guide(true)),                                  "none",    "none",    "none",      "none",       "none"},
    {"filesPlan",            ENDPOINT_CALL(b.filesPlan({}, u"ja"_s, std::nullopt)),         key409,    generic500, generic200, key200,       generic0},
    {"filesPlanCancel",      ENDPOINT_CALL(b.filesPlanCancel(u"p"_s)),                      "409",     "500",     "200",       "200",        generic0},
    {"filesStart",           ENDPOINT_DONE(b.filesStart({}, u"ja"_s, std::nullopt, std::nullopt)), key409, generic500, "ok",    "ok",         generic0},
    {"filesJob",             ENDPOINT_CALL(b.filesJob()),                                   key409,    generic500, generic200, key200,       generic0},
    {"filesCancel",          ENDPOINT_DONE(b.filesCancel()),                                key409,    generic500, "ok",       "ok",         generic0},
    {"filesClear",           ENDPOINT_DONE(b.filesClear()),                                 key409,    generic500, "ok",       "ok",         generic0},
    {"kpSchema",             ENDPOINT_CALL(b.kpSchema(u"blog"_s)),                          "none",    "none",    "none",      "none",       generic0},
    {"kpValuesPage",         ENDPOINT_CALL(b.kpValuesPage()),                               "none",    "none",    "none",      "0 uses",     generic0},
    {"kpValuesSave",         ENDPOINT_CALL(b.kpValuesSave({}, u"A"_s)),                     "409",     "500",     "200",       "200",        "0"},
    {"kpAssemble",           ENDPOINT_CALL(b.kpAssemble(std::nullopt, {})),                 "none",    "none",    "none",      "none",       generic0},
};
// clang-format on

std::string outcomeOf(Backend& backend, EndpointCalls::Call call)
{
    // Runs one call to its end and gives its text. A run without a result reads "(no end)", which
    // matches no expected column, so it shows up as a plain mismatch.
    return TestSupport::runTask(EndpointCalls::outcome(backend, call)).value_or(u"(no end)"_s).toStdString();
}

// Goes answer by answer: one stub gives the same answer to each row's call, and the column
// belonging to that answer holds the expected texts. The backend stays the same throughout, so the
// calls also follow one another as they would in a running program.
TEST(EndpointRefusals, EachEndpointTakesARefusalItsOwnWay)
{
    EngineTest::TestBackend backend(AppConfig{}, false, ServerLayout{});
    backend.adopt(stubPort);
    const struct
    {
        const char* answer;
        StubResponse response;
        // Names the Row field that holds the expected text for this answer, which keeps the answer
        // and its column together in one place.
        const char* Row::*expected;
    } answers[] = {
        {"409 with a key", StubResponse::json(409, QJsonObject{{u"error"_s, u"k"_s}}), &Row::refusedWithKey},
        {"500 not JSON", StubResponse{500, {}, "oops"}, &Row::refusedBare},
        {"200 not JSON", StubResponse{200, {}, "not json"}, &Row::unreadable},
        {"200 ok false", StubResponse::json(200, QJsonObject{{u"ok"_s, false}, {u"error"_s, u"k"_s}}), &Row::okFalse},
    };
    for (const auto& answer : answers) {
        // Made anew for each answer, so its list of requests starts empty; the count after the
        // inner loop relies on that. The handler keeps its own copy of the response.
        ScopedStub stub(stubPort, [response = answer.response](const StubRequest&) { return response; });
        for (const Row& row : rows) {
            // Rows and answers are crossed, so the trace needs both names to point to one cell of
            // the table.
            SCOPED_TRACE(std::string(row.name) + " answered " + answer.answer);
            // The dot binds tighter than the member pointer operator, so this reads the field of
            // row that answer.expected names. For "plan" under "409 with a key" that is
            // refusedWithKey, thus generic409.
            EXPECT_EQ(outcomeOf(backend, row.call), row.*answer.expected);
        }
        // A call that tried again after a refusal, or asked a second endpoint, would make the
        // total larger than the number of rows, and one that sent nothing would make it smaller.
        EXPECT_EQ(stub.requests().size(), std::size(rows)) << "one request per call";
    }
}

TEST(EndpointRefusals, WithoutAPortNothingIsSent)
{
    // The stub is up although no call should reach it, because only a listening stub can record a
    // request that was sent by mistake.
    ScopedStub stub(stubPort, [](const StubRequest&) { return StubResponse::json(200, QJsonObject()); });
    // There is no adopt here, which is the whole point of the test: the backend never learns of a
    // port.
    EngineTest::TestBackend backend(AppConfig{}, false, ServerLayout{});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcomeOf(backend, row.call), row.unsent);
    }
    // The texts alone do not prove that nothing was sent: "guide" gives "none" and "kpValuesSave"
    // gives "0" also when a request goes out and gets no answer. The empty list settles it.
    EXPECT_TRUE(stub.requests().isEmpty());
}

// In the embedded layout an adopted port is not enough to send anything. The expected texts are
// those of a backend with no port at all, so callers see no difference between the two.
TEST(EndpointRefusals, EmbeddedLayoutSendsNothingWithoutItsRunningChild)
{
    ScopedStub stub(stubPort, [](const StubRequest&) { return StubResponse::json(200, QJsonObject()); });
    ServerLayout embedded;
    embedded.kind = ServerLayout::Kind::Embedded;
    // The path lies in the test's temporary root, and this test writes no port file there.
    embedded.portFile = TestSupport::tempRoot() + u"/engine.port"_s;
    EngineTest::TestBackend backend(AppConfig{}, false, embedded);
    // The adopted port is the one the stub listens on, so a backend that used it would be noticed
    // in the list of requests.
    backend.adopt(stubPort);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcomeOf(backend, row.call), row.unsent);
    }
    // Checked once after all rows, so a failure here says that some call got out but not which
    // one.
    EXPECT_TRUE(stub.requests().isEmpty());
}

// A port nobody listens on: the connection is refused at once, so no answer comes.
int closedPort()
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, so no fixed number has to be kept unused.
    server.listen(QHostAddress::LocalHost, 0);
    // Must be read before close, since a server that is not listening reports port 0.
    const int port = server.serverPort();
    server.close();
    return port;
}

// Here the backend has a port and tries to send, but no HTTP answer comes back. That is a
// TransportError, rendered as "transport", and not the APIError with code 0 of a backend without a
// port.
TEST(EndpointRefusals, WithoutAnAnswer)
{
    EngineTest::TestBackend backend(AppConfig{}, false, ServerLayout{});
    backend.adopt(closedPort());
    // Picks endpoints whose way with a refusal does not tell what happens here. "historyPage" and
    // "takeInbox" give an empty answer to a 409 yet throw without an answer. "filesPlanCancel" and
    // "kpValuesSave" both return the status of a refusal, but here the first throws and the second
    // returns 0.
    const struct
    {
        const char* name;
        EndpointCalls::Call call;
        const char* expected;
    } cases[] = {
        {"guide", ENDPOINT_CALL(b.guide(true)), "none"},
        {"warmOnOpen", ENDPOINT_CALL(b.warmOnOpen(u"ja"_s)), "none"},
        {"kpValuesSave", ENDPOINT_CALL(b.kpValuesSave({}, std::nullopt)), "0"},
        {"historyPage", ENDPOINT_CALL(b.historyPage()), "transport"},
        {"takeInbox", ENDPOINT_CALL(b.takeInbox()), "transport"},
        {"kpSchema", ENDPOINT_CALL(b.kpSchema(std::nullopt)), "transport"},
        {"filesPlanCancel", ENDPOINT_CALL(b.filesPlanCancel(u"p"_s)), "transport"},
        {"trainStatus", ENDPOINT_CALL(b.trainStatus(u"s"_s)), "transport"},
        {"load", ENDPOINT_DONE(b.load()), "transport"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "guide", "warmOnOpen" and "kpValuesSave" give the same text as without a port, so their
        // callers cannot tell the two failures apart.
        EXPECT_EQ(outcomeOf(backend, c.call), c.expected);
    }
}

} // namespace
