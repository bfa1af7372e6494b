#include "EngineTestSupport.h"

#include "engine/stubs/StubRegistry.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace EngineTest;
using namespace Qt::StringLiterals;
using TestSupport::runTask;

namespace {

constexpr int enginePort = 47301;
constexpr std::chrono::seconds customTimeout{7};

std::unique_ptr<TestBackend> developmentClient(std::optional<int> port = enginePort)
{
    auto client = std::make_unique<TestBackend>(AppConfig(), false, ServerLayout());
    if (port)
        client->adopt(*port);
    return client;
}

// An embedded layout whose key lives in a temporary support folder.
ServerLayout embeddedLayout(const QTemporaryDir& support)
{
    ServerLayout layout;
    layout.kind = ServerLayout::Kind::Embedded;
    layout.stateDir = support.filePath(u"state"_s);
    layout.authFile = support.filePath(u"state/server.key"_s);
    layout.portFile = support.filePath(u"state/run/server-1.port"_s);
    return layout;
}

std::unique_ptr<QProcess> runningChild()
{
    auto child = std::make_unique<QProcess>();
    child->start(u"/bin/sleep"_s, {u"60"_s});
    EXPECT_TRUE(child->waitForStarted());
    return child;
}

void endChild(QProcess* child)
{
    child->kill();
    child->waitForFinished();
}

StubRegistry::Answer fixed(int status, QByteArray body)
{
    return [status, body](const StubRequest&) {
        StubResponse r;
        r.status = status;
        r.body = body;
        return r;
    };
}

// Every helper and the status read, each as one step that ends with an outcome.
enum class Call { Status, Submit, ExpectOK, ExpectAccountOK };

struct Ended
{
    bool ok = false;
    std::optional<APIError> api;
    std::optional<TransportError> transport;
    QString id;                               // submit
    std::optional<QJsonValue> answer;         // expectOK
};

Ended run(TestBackend& client, Call call)
{
    Ended ended;
    const auto take = [&](auto outcome) {
        if (!outcome) {
            ADD_FAILURE() << "the call never ended";
            return;
        }
        ended.ok = outcome->value.has_value();
        ended.api = outcome->api;
        ended.transport = outcome->transport;
    };
    switch (call) {
    case Call::Status:
        take(runTask(capture(client.status(u"ja"_s, false))));
        break;
    case Call::Submit: {
        auto o = runTask(capture(client.submit(u"/api/rewrite"_s, QJsonObject{{u"text"_s, u"t"_s}})));
        take(o);
        if (o && o->value)
            ended.id = *o->value;
        break;
    }
    case Call::ExpectOK: {
        auto o = runTask(capture(client.expectOK(u"/api/cancel"_s, {}, customTimeout)));
        take(o);
        if (o && o->value)
            ended.answer = *o->value;
        break;
    }
    case Call::ExpectAccountOK:
        take(runTask(capture(client.expectAccountOK(u"/api/account/logout"_s, {}))));
        break;
    }
    return ended;
}

const Call allCalls[] = {Call::Status, Call::Submit, Call::ExpectOK, Call::ExpectAccountOK};

} // namespace

TEST(BackendTransport, WithoutAPortNothingIsSent)
{
    ScopedStub stub(enginePort, fixed(200, R"({"model_ok": true, "id": "x"})"));
    auto client = developmentClient(std::nullopt);
    for (const Call call : allCalls) {
        const Ended e = run(*client, call);
        ASSERT_TRUE(e.api.has_value());
        EXPECT_EQ(e.api->key, u"status_error_generic"_s);
        EXPECT_EQ(e.api->code, 0);
    }
    EXPECT_TRUE(stub.requests().isEmpty());
}

TEST(BackendTransport, EmbeddedLayoutSendsOnlyWhileItsOwnEngineRuns)
{
    QTemporaryDir support(TestSupport::tempRoot() + u"/support-XXXXXX"_s);
    ScopedStub stub(enginePort, fixed(200, R"({"model_ok": true})"));
    TestBackend client(AppConfig(), false, embeddedLayout(support));
    ASSERT_TRUE(client.authKey().has_value());
    client.adopt(enginePort);

    Ended e = run(client, Call::Status);
    ASSERT_TRUE(e.api.has_value());
    EXPECT_EQ(e.api->code, 0);
    EXPECT_TRUE(stub.requests().isEmpty());

    client.holdProcess(runningChild());
    EXPECT_TRUE(run(client, Call::Status).ok);
    EXPECT_EQ(stub.requests().size(), 1);

    endChild(client.process());
    e = run(client, Call::Status);
    ASSERT_TRUE(e.api.has_value());
    EXPECT_EQ(e.api->key, u"status_error_generic"_s);
    EXPECT_EQ(e.api->code, 0);
    EXPECT_EQ(stub.requests().size(), 1);

    // The development layout has no such guard.
    auto development = developmentClient();
    EXPECT_TRUE(run(*development, Call::Status).ok);
}

TEST(BackendTransport, KeyHeaderExactlyWhenAKeyIsHeld)
{
    QTemporaryDir support(TestSupport::tempRoot() + u"/support-XXXXXX"_s);
    ScopedStub stub(enginePort, fixed(200, R"({"model_ok": true, "id": "j"})"));

    auto development = developmentClient();
    EXPECT_TRUE(run(*development, Call::Status).ok);
    EXPECT_TRUE(run(*development, Call::Submit).ok);

    TestBackend embedded(AppConfig(), false, embeddedLayout(support));
    embedded.adopt(enginePort);
    embedded.holdProcess(runningChild());
    EXPECT_TRUE(run(embedded, Call::Status).ok);
    EXPECT_TRUE(run(embedded, Call::Submit).ok);
    endChild(embedded.process());

    const QList<StubRequest> seen = stub.requests();
    ASSERT_EQ(seen.size(), 4);
    EXPECT_FALSE(seen[0].hasHeader("X-KIVO-Vavad-Key"));
    EXPECT_FALSE(seen[1].hasHeader("X-KIVO-Vavad-Key"));
    EXPECT_EQ(seen[2].header("X-KIVO-Vavad-Key"), embedded.authKey()->toLatin1());
    EXPECT_EQ(seen[3].header("X-KIVO-Vavad-Key"), embedded.authKey()->toLatin1());
    EXPECT_EQ(seen[3].method, u"POST"_s);
}

TEST(BackendTransport, ExactOnTheWire)
{
    ScopedStub stub(enginePort, fixed(200, R"({"model_ok": true, "id": "j"})"));
    auto client = developmentClient();
    const QJsonObject body{{u"text"_s, u"改行\n\"x\""_s}, {u"n"_s, 3}, {u"f"_s, 1.5}, {u"b"_s, true},
                           {u"none"_s, QJsonValue::Null}, {u"list"_s, QJsonArray{1, u"a"_s}}};
    auto id = runTask(capture(client->submit(u"/api/rewrite"_s, body)));
    ASSERT_TRUE(id && id->value);
    EXPECT_EQ(*id->value, u"j"_s);
    EXPECT_TRUE(runTask(capture(client->status(u"ja"_s, true))));
    EXPECT_TRUE(runTask(capture(client->expectOK(u"/api/warmup"_s, {}, customTimeout))));

    const QList<StubRequest> seen = stub.requests();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].method, u"POST"_s);
    EXPECT_EQ(seen[0].path, u"/api/rewrite"_s);
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].body, QJsonDocument(body).toJson(QJsonDocument::Compact));
    EXPECT_EQ(seen[0].jsonBody(), body);
    EXPECT_TRUE(seen[0].jsonBody().value(u"n"_s).toVariant().typeId() == QMetaType::LongLong);

    EXPECT_EQ(seen[1].method, u"GET"_s);
    EXPECT_EQ(seen[1].path, u"/api/status"_s);
    EXPECT_EQ(seen[1].rawQuery, u"lang=ja&unsent=1"_s);
    EXPECT_TRUE(seen[1].body.isEmpty());
    EXPECT_FALSE(seen[1].hasHeader("Content-Type"));

    // An endpoint without a body sends the empty object.
    EXPECT_EQ(seen[2].body, "{}");
}

TEST(BackendTransport, EachCallCarriesItsTimeOut)
{
    ScopedStub stub(enginePort, fixed(200, R"({"model_ok": true, "id": "j"})"));
    auto client = developmentClient();
    for (const Call call : allCalls)
        run(*client, call);
    const QList<StubRequest> seen = stub.requests();
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0].timeoutMs, 3000);
    EXPECT_EQ(seen[1].timeoutMs, 15000);
    EXPECT_EQ(seen[2].timeoutMs, 7000);
    EXPECT_EQ(seen[3].timeoutMs, 30000);
}

TEST(BackendTransport, AnswersAndRefusals)
{
    struct Case
    {
        Call call;
        int status;
        const char* body;
        std::optional<QString> key;   // none: the call succeeds
        int code = 0;
    };
    const QString generic = u"status_error_generic"_s;
    const Case cases[] = {
        {Call::ExpectOK, 200, "", std::nullopt},
        {Call::ExpectOK, 200, "not json", std::nullopt},
        {Call::ExpectAccountOK, 200, "", std::nullopt},
        {Call::Submit, 200, "", generic, 200},
        {Call::Submit, 200, R"({"id": 5})", generic, 200},
        {Call::Submit, 200, R"({"id": 5, "error": "busy"})", u"busy"_s, 200},
        {Call::Status, 200, "", generic, 200},
        {Call::Status, 200, "[1]", generic, 200},
        {Call::Status, 200, R"({"state": "ready"})", generic, 200},
        {Call::Status, 403, R"({"error": "forbidden", "model_ok": true})", generic, 403},
        {Call::ExpectAccountOK, 200, R"({"ok": false, "error": "x"})", u"x"_s, 200},
        {Call::ExpectAccountOK, 200, R"({"ok": false})", generic, 200},
        {Call::ExpectAccountOK, 200, R"({"ok": 0})", generic, 200},
        {Call::ExpectAccountOK, 200, R"({"ok": "false"})", std::nullopt},
        {Call::ExpectAccountOK, 200, R"({"ok": 2})", std::nullopt},
        {Call::ExpectAccountOK, 200, R"({})", std::nullopt},
        {Call::ExpectAccountOK, 200, R"([false])", std::nullopt},
    };
    for (const Case& c : cases) {
        ScopedStub stub(enginePort, fixed(c.status, c.body));
        auto client = developmentClient();
        const Ended e = run(*client, c.call);
        EXPECT_FALSE(e.transport.has_value()) << c.body;
        if (!c.key) {
            EXPECT_TRUE(e.ok) << c.status << " " << c.body;
            continue;
        }
        ASSERT_TRUE(e.api.has_value()) << c.status << " " << c.body;
        EXPECT_EQ(e.api->key, *c.key) << c.body;
        EXPECT_EQ(e.api->code, c.code) << c.body;
    }

    // Every status but 200 refuses, each helper alike.
    for (const int status : {201, 204, 302, 400, 404, 409, 500, 503}) {
        for (const char* body : {"", "<html>", "[1]", R"({"error": 5})", R"({"error": "busy"})"}) {
            for (const Call call : allCalls) {
                ScopedStub stub(enginePort, fixed(status, body));
                auto client = developmentClient();
                const Ended e = run(*client, call);
                ASSERT_TRUE(e.api.has_value()) << status << " " << body;
                const bool keyed = QByteArray(body) == R"({"error": "busy"})" && call != Call::Status;
                EXPECT_EQ(e.api->key, keyed ? u"busy"_s : generic) << status << " " << body;
                EXPECT_EQ(e.api->code, status);
                EXPECT_EQ(e.api->reverts, std::nullopt);
            }
        }
    }
}

TEST(BackendTransport, SubmitReadsIdsAndRefusedRanges)
{
    struct Case { int status; const char* body; std::optional<QString> id; std::optional<RedoRange> reverts; };
    const Case cases[] = {
        {200, R"({"id": ""})", QString(), std::nullopt},
        {200, R"({"id": "job-1", "reverts": [2, 3]})", u"job-1"_s, std::nullopt},
        {409, R"({"error": "redo_reverts_edit", "reverts": [2, 3]})", std::nullopt, RedoRange{2, 3}},
        {409, R"({"error": "redo_reverts_edit"})", std::nullopt, std::nullopt},
        {409, R"({"error": "redo_reverts_edit", "reverts": [3, 2]})", std::nullopt, std::nullopt},
        {200, R"({"reverts": [1, 1]})", std::nullopt, RedoRange{1, 1}},
    };
    for (const Case& c : cases) {
        ScopedStub stub(enginePort, fixed(c.status, c.body));
        auto client = developmentClient();
        const Ended e = run(*client, Call::Submit);
        if (c.id) {
            EXPECT_TRUE(e.ok) << c.body;
            EXPECT_EQ(e.id, *c.id);
            continue;
        }
        ASSERT_TRUE(e.api.has_value()) << c.body;
        EXPECT_EQ(e.api->code, c.status);
        EXPECT_EQ(e.api->reverts, c.reverts) << c.body;
    }
}

TEST(BackendTransport, ExpectOKReturnsTheParsedAnswer)
{
    ScopedStub stub(enginePort, fixed(200, R"({"ok": true, "warm": "sent"})"));
    auto client = developmentClient();
    const Ended e = run(*client, Call::ExpectOK);
    ASSERT_TRUE(e.ok);
    ASSERT_TRUE(e.answer.has_value());
    EXPECT_EQ(e.answer->toObject().value(u"warm"_s).toString(), u"sent"_s);
}

TEST(BackendTransport, NoAnswerIsATransportErrorNotARefusal)
{
    // Held past the call's time-out.
    {
        ScopedStub stub(enginePort, [](const StubRequest&, StubResponder) {});
        auto client = developmentClient();
        auto o = runTask(capture(client->expectOK(u"/api/cancel"_s, {}, std::chrono::milliseconds(30))));
        ASSERT_TRUE(o.has_value());
        EXPECT_FALSE(o->api.has_value());
        ASSERT_TRUE(o->transport.has_value());
        EXPECT_TRUE(o->transport->timedOut());
    }
    // A real port with nothing listening.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closed = probe.serverPort();
    probe.close();
    auto client = developmentClient(closed);
    const Ended e = run(*client, Call::Status);
    EXPECT_FALSE(e.api.has_value());
    ASSERT_TRUE(e.transport.has_value());
    EXPECT_FALSE(e.transport->timedOut());
}

TEST(BackendTransport, AddressesThatDoNotFormSendNothing)
{
    for (const int port : {-1, 0, 65536, 100000}) {
        auto client = developmentClient(port);
        const Ended e = run(*client, Call::Status);
        ASSERT_TRUE(e.api.has_value()) << port;
        EXPECT_EQ(e.api->code, 0);
    }
}

TEST(BackendQuery, PercentEncodingKeepsOnlyLettersMarksAndDigits)
{
    struct Case { QString value; QString encoded; };
    const Case cases[] = {
        {u"ja"_s, u"ja"_s},
        {u"en-GB"_s, u"en%2DGB"_s},
        {u"a b&c=d+e/f?g#h%"_s, u"a%20b%26c%3Dd%2Be%2Ff%3Fg%23h%25"_s},
        {u"._~"_s, u"%2E%5F%7E"_s},
        {u"日本語"_s, u"日本語"_s},
        {u"é"_s, u"é"_s},
        {u"e\u0301"_s, u"e\u0301"_s},
        {u"²½"_s, u"²½"_s},
        {u"\U0001F600"_s, u"%F0%9F%98%80"_s},
        {u"\U00020BB7"_s, u"\U00020BB7"_s},         // a letter outside the BMP
        {u"\u00A0"_s, u"%C2%A0"_s},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Backend::encodeQueryValue(c.value), c.encoded) << c.value.toStdString();

    // A lone surrogate cannot go as UTF-8: it becomes U+FFFD, never a raw value.
    const QChar lone[] = {u'a', QChar(0xD800), u'b', QChar(0xDC00)};
    EXPECT_EQ(Backend::encodeQueryValue(QStringView(lone, 4)), u"a%EF%BF%BDb%EF%BF%BD"_s);

    EXPECT_EQ(Backend::withQuery(u"/api/result"_s, {{u"id"_s, u"j 1"_s}, {u"n"_s, u"2"_s}}), u"/api/result?id=j%201&n=2"_s);
    EXPECT_EQ(Backend::withQuery(u"/api/x"_s, {}), u"/api/x"_s);
}

TEST(BackendQuery, StatusLanguageArrivesEncoded)
{
    ScopedStub stub(enginePort, fixed(200, R"({"model_ok": true})"));
    auto client = developmentClient();
    const QChar lone[] = {u'j', QChar(0xDBFF)};
    for (const QString& lang : {u"x y&unsent=1"_s, QString(lone, 2), u"日本"_s})
        EXPECT_TRUE(runTask(capture(client->status(lang, false))));
    const QList<StubRequest> seen = stub.requests();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].rawQuery, u"lang=x%20y%26unsent%3D1"_s);
    EXPECT_EQ(seen[0].query.keys(), QStringList{u"lang"_s});
    EXPECT_EQ(seen[0].query.value(u"lang"_s), u"x y&unsent=1"_s);
    EXPECT_EQ(seen[1].query.value(u"lang"_s), u"j\uFFFD"_s);
    EXPECT_EQ(seen[2].query.value(u"lang"_s), u"日本"_s);
    EXPECT_EQ(seen[2].rawQuery, u"lang=%E6%97%A5%E6%9C%AC"_s);
}

namespace {

// A loopback server that answers every request with one canned reply, or never answers.
class CannedServer
{
public:
    explicit CannedServer(std::optional<QByteArray> reply)
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, reply] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, reply] {
                    socket->readAll();
                    if (reply) {
                        socket->write(*reply);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    int port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

} // namespace

TEST(BackendRealSocket, RefusalWithAStatusIsNeverATransportError)
{
    for (const QByteArray& status : {"404 Not Found"_ba, "500 Internal Server Error"_ba, "503 Service Unavailable"_ba,
                                    "401 Unauthorized"_ba, "302 Found"_ba}) {
        const QByteArray body = R"({"error": "nope"})";
        CannedServer server("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nLocation: /elsewhere\r\n"
                            "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        auto client = developmentClient(server.port());
        const Ended e = run(*client, Call::ExpectOK);
        EXPECT_FALSE(e.transport.has_value()) << status.constData();
        ASSERT_TRUE(e.api.has_value()) << status.constData();
        EXPECT_EQ(e.api->key, u"nope"_s);
        EXPECT_EQ(e.api->code, status.left(3).toInt());
    }
}

TEST(BackendRealSocket, SilentServerTimesOutAsTransportError)
{
    CannedServer server(std::nullopt);
    auto client = developmentClient(server.port());
    auto o = runTask(capture(client->expectOK(u"/api/cancel"_s, {}, std::chrono::milliseconds(100))));
    ASSERT_TRUE(o.has_value());
    EXPECT_FALSE(o->api.has_value());
    ASSERT_TRUE(o->transport.has_value());
    EXPECT_TRUE(o->transport->timedOut()) << o->transport->description.toStdString();
}

TEST(BackendRealSocket, OkAnswerIsRead)
{
    const QByteArray body = R"({"model_ok": true, "state": "ready"})";
    CannedServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    auto client = developmentClient(server.port());
    auto o = runTask(capture(client->status(u"ja"_s, false)));
    ASSERT_TRUE(o && o->value);
    EXPECT_EQ(o->value->state, u"ready"_s);
}
