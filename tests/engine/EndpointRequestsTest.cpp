// What every endpoint sends: method, path and query, exact body, time-out; and what it makes of
// a good answer.
#include "engine/EndpointCalls.h"
#include "engine/EngineTestSupport.h"
#include "engine/stubs/StubRegistry.h"

#include "core/AppLanguage.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a table of endpoint calls through one backend against stubbed answers and checks both
// directions: the request that left, and the short text its answer was reduced to. The test loop
// points the backend at the port once, then puts up a fresh stub for each row, awaits the call and
// compares what the stub recorded with the row. The table stays readable because expectedBody and
// asSent bring its bodies and targets into the form that is really sent. The backend and the stubs
// have to use this same port, or a call would not reach its stub.
constexpr int stubPort = 47311;

// One call, the request it must produce, the answer it is given and the text that must come out.
// The table fills the fields by position, so a new field belongs at the end or has to be added to
// the rows at the same place.
struct Row
{
    // Only a label for the failure trace. Rows that call the same endpoint tell their cases apart
    // here, as "plan" and "plan encodes" do.
    const char* name;
    // Run later by EndpointCalls::outcome against the test's backend. The rows wrapped in
    // ENDPOINT_DONE expect just "ok", while those in ENDPOINT_CALL expect a text built from the
    // value that was read.
    EndpointCalls::Call call;
    const char* method;
    // Write it percent-encoded, as in "id=job%2D1" for the id "job-1". An argument that was not
    // given leaves no trace in the query, while an empty one still sends its key: kpSchema gives
    // "/api/kp/schema" for nullopt and "/api/kp/schema?use=" for an empty string.
    const char* target; // path and the query as sent
    // A POST without arguments has "{}" here and not nullptr, because it still sends an empty
    // object. A null value and a missing key are different bodies: "onbPiece bare" sends "scene":
    // null, whereas "rewrite" without a form has no "form" key.
    const char* body; // the exact JSON body; nullptr for a GET; "$LOCALE" stands for the UI language
    // Chosen per endpoint, from 3 seconds for kpSchema to 600 for onbImport and filesPlan, so a
    // changed time-out in the client has to be changed in its row too.
    int timeoutSec;
    // Not always a success. "load" is expected to end well on a 500, and filesPlanCancel and
    // kpValuesSave hand the status itself back, so 404 and 409 are results there and not errors.
    int answerStatus;
    // May be empty, malformed or of the wrong type, to pin down what the reader falls back on. An
    // empty answer to onbPiece reads as "0/2000/0", and a "form" of 3 in the inbox item reads as
    // "draft".
    const char* answerBody;
    // The text that outcome must return. It often shows which fields were believed: historyPage
    // with "redo_pending": 1 and no "items" gives a plain "0 rows", with neither "redo" nor
    // "loading" after it.
    const char* result;
};

// clang-format off
const Row rows[] = {
    {"load", ENDPOINT_DONE(b.load()), "POST", "/api/load", "{}", 10, 500, "not json", "ok"},
    {"unload", ENDPOINT_DONE(b.unload()), "POST", "/api/unload", "{}", 30, 200, "", "ok"},
    {"warmOnOpen", ENDPOINT_CALL(b.warmOnOpen(u"en"_s)), "POST", "/api/warmup", R"({"lang": "en"})", 5,
     200, R"({"ok": true, "warm": "sent"})", "sent"},
    {"warmOnOpen without warm", ENDPOINT_CALL(b.warmOnOpen(u"ja"_s)), "POST", "/api/warmup", R"({"lang": "ja"})", 5,
     200, R"({"warm": 1})", "none"},
    {"plan", ENDPOINT_CALL(b.plan(1200, u"en"_s, u"draft"_s)), "GET", "/api/rewrite/plan?units=1200&lang=en&form=draft",
     nullptr, 4, 200, R"({"parts": 3, "eta_sec": 1800, "confirm": true})", "3 parts"},
    {"plan encodes", ENDPOINT_CALL(b.plan(500, u"ja-x"_s, u"key points"_s)), "GET",
     "/api/rewrite/plan?units=500&lang=ja%2Dx&form=key%20points", nullptr, 4, 200, R"({"parts": 1})", "1 parts"},
    {"rewrite", ENDPOINT_CALL(b.rewrite(u"text"_s, u"ja"_s, std::nullopt)), "POST", "/api/rewrite",
     R"({"text": "text", "lang": "ja"})", 15, 200, R"({"id": "j1"})", "j1"},
    {"rewrite with form", ENDPOINT_CALL(b.rewrite(u" t "_s, u"en"_s, u"keypoints"_s)), "POST", "/api/rewrite",
     R"({"text": " t ", "lang": "en", "form": "keypoints"})", 15, 200, R"({"id": "j2"})", "j2"},
    {"again", ENDPOINT_CALL(b.again(u"j-1"_s)), "POST", "/api/again", R"({"id": "j-1"})", 15, 200, R"({"id": ""})", ""},
    {"resume", ENDPOINT_CALL(b.resume(u"j1"_s)), "POST", "/api/rewrite/resume", R"({"id": "j1"})", 15,
     200, R"({"id": "j3"})", "j3"},
    {"redo whole", ENDPOINT_CALL(b.redo(u"j1"_s, std::nullopt, false)), "POST", "/api/redo", R"({"id": "j1"})", 15,
     200, R"({"id": "j4"})", "j4"},
    {"redo part reverting", ENDPOINT_CALL(b.redo(u"j1"_s, 2, true)), "POST", "/api/redo",
     R"({"id": "j1", "part": 2, "revert": true})", 15, 200, R"({"id": "j5"})", "j5"},
    {"cancel", ENDPOINT_DONE(b.cancel(u"j1"_s)), "POST", "/api/cancel", R"({"id": "j1"})", 10, 200, "[1]", "ok"},
    {"result", ENDPOINT_CALL(b.result(u"job-1"_s)), "GET", "/api/result?id=job%2D1", nullptr, 10,
     200, R"({"state": "running"})", "state running"},
    {"saveOutput", ENDPOINT_DONE(b.saveOutput(u"j1"_s, u"out"_s)), "POST", "/api/output",
     R"({"id": "j1", "text": "out"})", 15, 200, "", "ok"},
    {"setProfile", ENDPOINT_DONE(b.setProfile(u"p1"_s)), "POST", "/api/profile", R"({"sid": "p1"})", 30, 200, "", "ok"},

    {"historyPage", ENDPOINT_CALL(b.historyPage()), "GET", "/api/history", nullptr, 5,
     200, R"({"items": [{"input": "a"}, 5, {"input": "b"}], "redo_pending": true})", "2 rows redo"},
    {"historyPage loading", ENDPOINT_CALL(b.historyPage()), "GET", "/api/history", nullptr, 5,
     200, R"({"items": [], "account_loading": true})", "0 rows loading"},
    {"historyPage without items", ENDPOINT_CALL(b.historyPage()), "GET", "/api/history", nullptr, 5,
     200, R"({"account_loading": true, "redo_pending": 1})", "0 rows"},
    {"clearHistory", ENDPOINT_CALL(b.clearHistory()), "POST", "/api/history/clear", "{}", 5, 200, "", "true"},
    {"takeInbox", ENDPOINT_CALL(b.takeInbox()), "POST", "/api/inbox/take", "{}", 5,
     200, R"({"item": {"text": " hi ", "form": "keypoints"}})", " hi /keypoints"},
    {"takeInbox draft", ENDPOINT_CALL(b.takeInbox()), "POST", "/api/inbox/take", "{}", 5,
     200, R"({"item": {"text": "hi", "form": 3}})", "hi/draft"},
    {"takeInbox empty text", ENDPOINT_CALL(b.takeInbox()), "POST", "/api/inbox/take", "{}", 5,
     200, R"({"item": {"text": ""}})", "none"},
    {"takeInbox null item", ENDPOINT_CALL(b.takeInbox()), "POST", "/api/inbox/take", "{}", 5,
     200, R"({"item": null, "text": "hi"})", "none"},
    {"takeInbox to keep", ENDPOINT_CALL(b.takeInbox(true)), "POST", "/api/inbox/take", R"({"hold": true})", 5,
     200, R"({"item": {"text": "hi"}})", "hi/draft"},

    {"accountBrowserStart", ENDPOINT_DONE(b.accountBrowserStart()), "POST", "/api/account/browser/start",
     R"({"locale": "$LOCALE"})", 30, 200, "", "ok"},
    {"accountBrowserStatus", ENDPOINT_CALL(b.accountBrowserStatus()), "GET", "/api/account/browser/status", nullptr, 10,
     200, R"({"state": "waiting"})", "waiting"},
    {"accountBrowserCancel", ENDPOINT_DONE(b.accountBrowserCancel()), "POST", "/api/account/browser/cancel", "{}", 30,
     200, R"({"ok": "false"})", "ok"},
    {"accountLogout", ENDPOINT_DONE(b.accountLogout()), "POST", "/api/account/logout", "{}", 30,
     200, R"({"ok": true})", "ok"},
    {"account", ENDPOINT_CALL(b.account()), "GET", "/api/account", nullptr, 30, 200, R"({"signed_in": 1})", "signed in"},
    {"accountSignup", ENDPOINT_DONE(b.accountSignup(u" a@b.c "_s)), "POST", "/api/account/signup",
     R"({"email": " a@b.c ", "locale": "$LOCALE"})", 30, 200, "{}", "ok"},
    {"accountVerify", ENDPOINT_DONE(b.accountVerify(u"a@b.c"_s, u"0123"_s)), "POST", "/api/account/verify",
     R"({"email": "a@b.c", "code": "0123", "locale": "$LOCALE"})", 30, 200, "{}", "ok"},

    {"onbTasks", ENDPOINT_CALL(b.onbTasks(u"ja"_s)), "GET", "/api/onb/tasks?lang=ja", nullptr, 10, 200, "{}", "0 keys"},
    {"onbStart", ENDPOINT_CALL(b.onbStart(u"en"_s)), "POST", "/api/onb/start", R"({"lang": "en"})", 10,
     200, R"({"sid": "onb-1"})", "onb-1"},
    {"onbSession", ENDPOINT_CALL(b.onbSession(u"onb-x"_s)), "GET", "/api/onb/session?sid=onb%2Dx", nullptr, 10,
     200, R"({"session": {"id": "onb-x"}})", "session onb-x"},
    {"onbUse", ENDPOINT_DONE(b.onbUse(u"onb-1"_s, u"blog"_s)), "POST", "/api/onb/use", R"({"sid": "onb-1", "use": "blog"})",
     10, 200, "", "ok"},
    {"onbRoute", ENDPOINT_CALL(b.onbRoute(u"onb-1"_s, u"upload"_s)), "POST", "/api/onb/route",
     R"({"sid": "onb-1", "route": "upload"})", 10, 200, R"({"id": "onb-1", "route": "upload"})", "session onb-1"},
    {"onbPiece bare", ENDPOINT_CALL(b.onbPiece(u"onb-1"_s, u"Write"_s, std::nullopt, std::nullopt, u"piece"_s, 0)), "POST",
     "/api/onb/piece", R"({"sid": "onb-1", "task": "Write", "scene": null, "material": null, "text": "piece", "sec": 0})",
     20, 200, "", "0/2000/0"},
    {"onbPiece full", ENDPOINT_CALL(b.onbPiece(u"onb-1"_s, u"Write"_s, 2, u"m"_s, u"piece"_s, 42)), "POST",
     "/api/onb/piece", R"({"sid": "onb-1", "task": "Write", "scene": 2, "material": "m", "text": "piece", "sec": 42})",
     20, 200, R"({"chars": 120, "target": 3850, "n": 2})", "120/3850/2"},

    {"onbImport paste", ENDPOINT_CALL(b.onbImport(u"s"_s, {}, u"pasted"_s)), "POST", "/api/onb/import",
     R"({"sid": "s", "paths": [], "paste": "pasted"})", 600, 200, R"({"id": "s"})", "session s"},
    {"onbImport files", ENDPOINT_CALL(b.onbImport(u"s"_s, {u"/a"_s, u"/b c"_s}, std::nullopt)), "POST", "/api/onb/import",
     R"({"sid": "s", "paths": ["/a", "/b c"]})", 600, 200, R"({"id": "s"})", "session s"},
    {"onbImportRemove", ENDPOINT_CALL(b.onbImportRemove(u"s"_s, 3)), "POST", "/api/onb/import/remove",
     R"({"sid": "s", "n": 3})", 30, 200, R"({"id": "s"})", "session s"},
    {"onbImportSenders", ENDPOINT_CALL(b.onbImportSenders(u"s"_s, {u"a@x"_s, u"b@x"_s})), "POST", "/api/onb/import/senders",
     R"({"sid": "s", "pick": ["a@x", "b@x"]})", 30, 200, R"({"id": "s"})", "session s"},
    {"onbMaskFind", ENDPOINT_CALL(b.onbMaskFind(u"s"_s, u"K"_s)), "POST", "/api/onb/mask",
     R"({"sid": "s", "op": "find", "w": "K"})", 20, 200, R"({"n": 1})", "1"},
    {"onbMask keep", ENDPOINT_CALL(b.onbMask(u"s"_s, u"keep"_s, u"K"_s, u"company"_s)), "POST", "/api/onb/mask",
     R"({"sid": "s", "op": "keep", "w": "K", "k": "company"})", 60, 200, R"({"id": "s"})", "session s"},
    {"onbMask word_remove", ENDPOINT_CALL(b.onbMask(u"s"_s, u"word_remove"_s, u"K"_s, std::nullopt)), "POST",
     "/api/onb/mask", R"({"sid": "s", "op": "word_remove", "w": "K"})", 60, 200, R"({"id": "s"})", "session s"},

    {"train", ENDPOINT_DONE(b.train(u"s"_s, false, false)), "POST", "/api/train", R"({"sid": "s"})", 15, 200, "", "ok"},
    {"train flags", ENDPOINT_DONE(b.train(u"s"_s, true, true)), "POST", "/api/train",
     R"({"sid": "s", "use_stored": true, "retry": true})", 15, 200, "", "ok"},
    {"trainStatus", ENDPOINT_CALL(b.trainStatus(u"onb_1.a"_s)), "GET", "/api/train/status?sid=onb%5F1%2Ea", nullptr, 10,
     200, R"({"state": "running", "sid": "x"})", "state running x"},
    {"guide refresh", ENDPOINT_CALL(b.guide(true)), "GET", "/api/guide?refresh=1", nullptr, 30,
     200, R"({"signed_in": false})", "guide out"},
    {"guide", ENDPOINT_CALL(b.guide(false)), "GET", "/api/guide", nullptr, 30, 200, R"({"signed_in": true})", "guide in"},

    {"filesPlan", ENDPOINT_CALL(b.filesPlan({u"/a.docx"_s}, u"ja"_s, std::nullopt)), "POST", "/api/files/plan",
     R"({"paths": ["/a.docx"], "lang": "ja"})", 600, 200, R"({"files": []})", "0 planned"},
    {"filesPlan empty id", ENDPOINT_CALL(b.filesPlan({}, u"en"_s, QString())), "POST", "/api/files/plan",
     R"({"paths": [], "lang": "en", "plan_id": ""})", 600, 200, R"({"files": [{"path": "/a"}, {}]})", "1 planned"},
    {"filesPlanCancel", ENDPOINT_CALL(b.filesPlanCancel(u"p1"_s)), "POST", "/api/files/plan/cancel",
     R"({"plan_id": "p1"})", 10, 404, "", "404"},
    {"filesStart", ENDPOINT_DONE(b.filesStart({u"/a"_s}, u"ja"_s, std::nullopt, std::nullopt)), "POST", "/api/files/start",
     R"({"paths": ["/a"], "lang": "ja"})", 30, 200, "", "ok"},
    {"filesStart suffixes", ENDPOINT_DONE(b.filesStart({u"/a"_s}, u"ja"_s, u"_v"_s, u"_p"_s)), "POST", "/api/files/start",
     R"({"paths": ["/a"], "lang": "ja", "suffix": "_v", "suffix_partial": "_p"})", 30, 200, "", "ok"},
    {"filesJob", ENDPOINT_CALL(b.filesJob()), "GET", "/api/files/job", nullptr, 10, 200, R"({"state": "running"})", "job running"},
    {"filesCancel", ENDPOINT_DONE(b.filesCancel()), "POST", "/api/files/cancel", "{}", 10, 200, "", "ok"},
    {"filesClear", ENDPOINT_DONE(b.filesClear()), "POST", "/api/files/clear", "{}", 10, 200, "", "ok"},

    {"kpSchema", ENDPOINT_CALL(b.kpSchema(std::nullopt)), "GET", "/api/kp/schema", nullptr, 3,
     200, R"({"use": "blog", "fields": [{"id": "a", "name": "", "hint": "", "example": ""}]})", "schema blog"},
    {"kpSchema use", ENDPOINT_CALL(b.kpSchema(u"work_mail"_s)), "GET", "/api/kp/schema?use=work%5Fmail", nullptr, 3,
     200, R"({"use": "work_mail", "fields": []})", "none"},
    {"kpSchema empty use", ENDPOINT_CALL(b.kpSchema(QString())), "GET", "/api/kp/schema?use=", nullptr, 3, 200, "", "none"},
    {"kpValuesPage", ENDPOINT_CALL(b.kpValuesPage()), "GET", "/api/kp/values", nullptr, 5,
     200, R"({"values": {"blog": {"a": "x"}}})", "1 uses"},
    {"kpValuesSave", ENDPOINT_CALL(b.kpValuesSave({}, std::nullopt)), "POST", "/api/kp/values",
     R"({"values": {}, "owner": null})", 5, 409, "", "409"},
    {"kpValuesSave owner", ENDPOINT_CALL(b.kpValuesSave({{u"blog"_s, {{u"a"_s, u"x"_s}, {u"b"_s, QString()}}}}, u"A"_s)),
     "POST", "/api/kp/values", R"({"values": {"blog": {"a": "x", "b": ""}}, "owner": "A"})", 5, 200, "", "200"},
    {"kpAssemble", ENDPOINT_CALL(b.kpAssemble(std::nullopt, {{u"a"_s, u"x"_s}})), "POST", "/api/kp/assemble",
     R"({"values": {"a": "x"}})", 5, 200, R"({"text": "abc"})", "abc 3"},
    {"kpAssemble use", ENDPOINT_CALL(b.kpAssemble(u"blog"_s, {})), "POST", "/api/kp/assemble",
     R"({"values": {}, "use": "blog"})", 5, 200, R"({"text": "abc", "chars": 10})", "abc 10"},
};
// clang-format on

QJsonObject expectedBody(const char* text)
{
    // The placeholder is replaced in the text before parsing, so it works inside any string of the
    // body. The language is read when the row is checked, which keeps the table independent of the
    // language the test runs under.
    QString json = QString::fromUtf8(text);
    json.replace(u"$LOCALE"_s, AppLanguage::current());
    // Text that does not parse would come back as an empty object, so a row's body has to be valid
    // JSON for the comparison to mean anything.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// The URL class turns "%2D", "%2E" and "%5F" back into "-", "." and "_" (unreserved characters)
// before anything is sent, so a target is compared as it leaves the process.
QString asSent(const char* target)
{
    // The scheme and host only make the target a full URL that QUrl can split; they are not part
    // of what is returned.
    const QUrl url(u"http://127.0.0.1"_s + QString::fromUtf8(target));
    // Both parts are taken fully encoded, so that a space stays "%20" while "%2D" becomes "-". For
    // "plan encodes" this gives "lang=ja-x&form=key%20points". The question mark is added only if
    // there was a query, which keeps "/api/guide" bare.
    return url.path(QUrl::FullyEncoded) + (url.hasQuery() ? u"?"_s + url.query(QUrl::FullyEncoded) : QString());
}

// Goes through the rows in table order. The EXPECT checks let a row report several differences at
// once, and the trace set at the top of the loop names the row in each of them.
TEST(EndpointRequests, EachEndpointSendsItsRequestAndReadsItsAnswer)
{
    // Shared by the whole table, so anything a call leaves behind in the backend is still there
    // for the rows after it.
    EngineTest::TestBackend backend(AppConfig{}, false, ServerLayout{});
    backend.adopt(stubPort);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const StubResponse answer{row.answerStatus, {}, QByteArray(row.answerBody)};
        // Lives for one pass of the loop, so its list of requests holds this row's traffic alone.
        // It gives the same answer however often it is asked, so a repeated request shows up in
        // the count below and not as a failed call.
        ScopedStub stub(stubPort, [answer](const StubRequest&) { return answer; });

        // Runs the coroutine to its end before anything is checked, so the stub has recorded the
        // request by then. The optional is empty if the task did not finish, and the next line
        // turns that into "(no end)", which no row expects.
        const std::optional<QString> result = TestSupport::runTask(EndpointCalls::outcome(backend, row.call));
        EXPECT_EQ(result.value_or(u"(no end)"_s).toStdString(), row.result);

        const QList<StubRequest> sent = stub.requests();
        // One call must make exactly one request; a retry or an extra probe would make it two.
        // This is an ASSERT because first() needs an element, and failing here ends the test, so
        // the rows after it are not run.
        ASSERT_EQ(sent.size(), 1);
        const StubRequest& request = sent.first();
        EXPECT_EQ(request.method.toStdString(), row.method);
        // Built from the raw query so that the encoding the client chose is what gets compared.
        // The question mark follows the same rule as in asSent; the two have to agree or targets
        // without a query would differ.
        const QString target = request.path + (request.url.hasQuery() ? u"?"_s + request.rawQuery : QString());
        EXPECT_EQ(target.toStdString(), asSent(row.target).toStdString());
        // The table counts in seconds and the request in milliseconds, so a 10 in the row must
        // show up as 10000.
        EXPECT_EQ(request.timeoutMs, row.timeoutSec * 1000);
        // The pointer decides, not the text: "{}" takes this branch and must arrive as a JSON
        // object with its content type.
        if (row.body) {
            EXPECT_EQ(request.header("Content-Type"), "application/json");
            QJsonParseError error{};
            const QJsonDocument body = QJsonDocument::fromJson(request.body, &error);
            // Checked on its own because a body that fails to parse gives an empty object below,
            // which would equal an expected "{}". The isObject check closes the same gap for an
            // array.
            EXPECT_EQ(error.error, QJsonParseError::NoError);
            EXPECT_TRUE(body.isObject());
            // Objects are compared by content, so key order and spacing do not matter, but a
            // missing or an additional key fails. The raw body is printed because the parsed one
            // no longer shows how it was written.
            EXPECT_EQ(body.object(), expectedBody(row.body)) << request.body.toStdString();
        } else {
            // A GET carries its arguments in the target alone, so neither a body nor a content
            // type may be set.
            EXPECT_TRUE(request.body.isEmpty());
            EXPECT_FALSE(request.hasHeader("Content-Type"));
        }
    }
}

} // namespace
