// The engine client against the real reference engine, started in mock mode on a free port of
// its own: the rewrite road, the account's sign-in and the training side's readers over live
// answers. One engine serves the suite and is quit (then killed if it lingers) at its end.
#include "account/SignInFlow.h"
#include "engine/Backend.h"

#include "support/EngineFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::runTask;

namespace {

using namespace std::chrono_literals;

// Whatever the call threw, as a test failure; none then.
template <typename T>
QCoro::Task<std::optional<T>> caught(QCoro::Task<T> task)
{
    // Only the client's two error types are turned into failures here; any other exception passes
    // through to whoever runs the task.
    try {
        co_return co_await std::move(task);
    } catch (const APIError& error) {
        ADD_FAILURE() << "refused: " << error.key.toStdString() << " (" << error.code << ")";
    } catch (const TransportError& error) {
        ADD_FAILURE() << "no answer: " << error.description.toStdString();
    }
    co_return std::nullopt;
}

// A void call has no value to wrap in an optional, so success is told by a bool.
QCoro::Task<bool> caughtVoid(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
        co_return true;
    } catch (const APIError& error) {
        ADD_FAILURE() << "refused: " << error.key.toStdString() << " (" << error.code << ")";
    } catch (const TransportError& error) {
        ADD_FAILURE() << "no answer: " << error.description.toStdString();
    }
    co_return false;
}

// The answer of a call that must succeed; none (and a failure) otherwise.
template <typename T>
std::optional<T> live(QCoro::Task<T> task, std::chrono::milliseconds limit = 10s)
{
    // The outer optional is empty when runTask hit the limit, the inner one when the call threw.
    // The inner case was already reported by caught, so only the timeout adds a failure here. T
    // may itself be an optional, as with kpSchema, which then leaves the caller two levels to
    // check.
    std::optional<std::optional<T>> result = runTask(caught(std::move(task)), limit);
    if (!result) {
        ADD_FAILURE() << "the call did not end in time";
        return std::nullopt;
    }
    return std::move(*result);
}

bool liveVoid(QCoro::Task<void> task, std::chrono::milliseconds limit = 10s)
{
    // A timeout gives false without a message of its own, so callers wrap this in ASSERT_TRUE.
    return runTask(caughtVoid(std::move(task)), limit).value_or(false);
}

void pause(std::chrono::milliseconds time)
{
    // A nested event loop is used and not a sleep, so that network replies and timers are still
    // handled during the wait.
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds, at most `limit`.
template <typename F>
bool waitUntil(F done, std::chrono::milliseconds limit = 15s)
{
    // The condition is tested before the clock, so it runs at least once and once more after the
    // last pause. The limit is not strict: a condition that itself runs a call can overrun it.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        pause(20ms);
    }
    return true;
}

// A Japanese draft of `length` characters that splits into sentences.
QString draft(qsizetype length)
{
    const QString sentence = u"今日は朝から雨が降っていて、駅までの道がとても長く感じられた。"_s;
    QString text;
    // The sentence has 31 characters. For a length of 240, eight copies make 248, the cut leaves
    // 239 and the closing mark brings it to 240. Length must be at least 1, since the mark is
    // appended in any case.
    while (text.size() < length)
        text += sentence;
    text.truncate(length - 1);
    return text + u'。';
}

} // namespace

// Googletest makes a new fixture object for each test, so the engine, its folder and the client
// are static and live as long as the suite. State therefore carries over between tests: the one
// that signs out has to sign in again, or the next SetUp fails.
class LiveEngine : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const int port = EngineFixture::freePort();
        const QString portFile = QDir(s_dir->path()).filePath(u"engine.port"_s);
        // The engine inherits the environment of the test run, apart from the auth file setting,
        // which is removed so that a value from the developer's shell does not reach it. Its state
        // is pointed into the temporary folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"KIVO_VAVAD_AUTH_FILE"_s);
        env.insert(u"KIVO_VAVAD_STATE_DIR"_s, QDir(s_dir->path()).filePath(u"state"_s));
        // The cancel check in the rewrite test depends on this value: its pause of 700 ms is meant
        // to outlast two parts of 0.3 seconds. Raise both together.
        env.insert(u"KIVO_REFENGINE_PART_SEC"_s, u"0.3"_s);
        env.insert(u"KIVO_REFENGINE_LOAD_SEC"_s, u"0.1"_s);
        env.insert(u"KIVO_REFENGINE_ACCOUNT_LOADING_SEC"_s, u"0"_s);
        env.insert(u"KIVO_REFENGINE_SIGNIN_POLLS"_s, u"2"_s);
        env.insert(u"KIVO_REFENGINE_TRAIN_SEC"_s, u"1"_s);
        s_engine = new QProcess;
        s_engine->setProcessEnvironment(env);
        s_engine->setWorkingDirectory(s_dir->path());
        // SetUp prints what readAll returns when the start failed. Merging the channels puts the
        // error output, such as a Python traceback, into that text.
        s_engine->setProcessChannelMode(QProcess::MergedChannels);
        s_engine->start(EngineFixture::realPython(),
                        {EngineFixture::referenceServer(), u"--mock"_s, u"--port"_s, QString::number(port),
                         u"--port-file"_s, portFile, u"--parent-pid"_s,
                         QString::number(QCoreApplication::applicationPid())});
        // An assertion is not needed here: leaving early keeps s_backend null, and SetUp turns
        // that into a failure that shows the engine's output.
        if (!s_engine->waitForStarted())
            return;
        // The engine may move on to a higher port when the free one was taken meanwhile.
        std::optional<int> bound;
        // Watching the process state as well ends the wait early when the engine exits before it
        // has written its port, instead of using up the full 15 seconds.
        waitUntil([&] {
            bound = Backend::readPortFile(portFile);
            return bound.has_value() || s_engine->state() != QProcess::Running;
        });
        if (!bound)
            return;
        AppConfig config;
        config.portStart = *bound;
        ServerLayout layout;
        layout.kind = ServerLayout::Kind::Development;
        // The client gets a folder of its own beside the engine's "state", so the two do not write
        // into the same place.
        layout.stateDir = QDir(s_dir->path()).filePath(u"client"_s);
        s_backend = new Backend(config, true, layout);
        s_backend->adopt(*bound);
    }

    static void TearDownTestSuite()
    {
        // The order matters: the client must still exist to ask for the quit, and the process must
        // be gone before its working folder is deleted. Without a client no quit is sent, so an
        // engine still running is killed after five seconds.
        if (s_backend)
            runTask(s_backend->sendQuit(), 10s);
        if (s_engine) {
            if (!s_engine->waitForFinished(5000)) {
                s_engine->kill();
                s_engine->waitForFinished(5000);
            }
        }
        delete s_backend;
        delete s_engine;
        delete s_dir;
        // SetUp decides by s_backend whether the engine is up, so a stale pointer would pass for a
        // running one if the suite were run again in the same process.
        s_backend = nullptr;
        s_engine = nullptr;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests may use
        // s_backend without checking it.
        if (!s_backend) {
            const QString out = s_engine ? QString::fromUtf8(s_engine->readAll()) : QString();
            GTEST_FAIL() << "the reference engine did not start: " << out.toStdString();
        }
        // Every case starts from an engine that answers and has its account loaded.
        ASSERT_TRUE(waitUntil([] {
            const auto status = runTask(probeStatus());
            // Three things are checked in turn: the probe ended in time, the call succeeded, and
            // the account is known to be signed in. An unknown sign-in state counts as not yet.
            return status && *status && (*status)->signedIn.value_or(false);
        })) << "the engine is not signed in";
    }

    // Swallows whatever the call throws, because misses are normal while the engine is still
    // coming up. Polling through status() would record each miss as a test failure, even if a
    // later try succeeded.
    static QCoro::Task<std::optional<StatusSnapshot>> probeStatus()
    {
        try {
            co_return co_await s_backend->status(u"ja"_s, false);
        } catch (...) {
            co_return std::nullopt;
        }
    }

    static std::optional<StatusSnapshot> status() { return live(s_backend->status(u"ja"_s, false)); }

    // The AI extension's door: not a call of the application's client.
    static int postInbox(const QString& text)
    {
        // The request bypasses Backend and uses only its port, which must therefore be set. The
        // result is the HTTP status, or 0 when no answer came within five seconds, since the
        // missing attribute converts to 0.
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(u"http://127.0.0.1:"_s + QString::number(*s_backend->port()) + u"/api/inbox"_s));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        const QByteArray body = QJsonDocument(QJsonObject{{u"text"_s, text}, {u"form"_s, u"draft"_s}}).toJson();
        // Declared after the manager, so the reply is destroyed first; the manager would otherwise
        // delete it as its child and leave this pointer to delete it again.
        std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5s, &loop, &QEventLoop::quit);
        // A reply that has already finished will not emit the signal again, and the loop would
        // then run until the timer ends it.
        if (!reply->isFinished())
            loop.exec();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QProcess* s_engine = nullptr;
    static inline Backend* s_backend = nullptr;
};

// Follows one job from loading the model to its row in the history, with a canceled job in
// between, then passes a text through the inbox. The steps build on each other: the history check
// compares against the id, input and output of the first job.
TEST_F(LiveEngine, RewriteRoadFromLoadToHistoryAndInbox)
{
    Backend& backend = *s_backend;
    ASSERT_TRUE(liveVoid(backend.load()));
    // A successful load call does not yet mean the model is usable, so the status is polled until
    // it reads ready.
    ASSERT_TRUE(waitUntil([] {
        const auto s = status();
        return s && s->state == u"ready"_s && s->modelOK;
    })) << "the model never read as ready";

    // Long enough to be split, which the check for at least two parts further down relies on.
    const QString text = draft(1530);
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
        // A failed read ends the polling at once. It leaves last empty, so the assertion after the
        // loop stops the test.
        if (!last)
            return true;
        if (last->state == u"running"_s) {
            EXPECT_GE(last->partial.size(), longestPartial) << "the partial output shrank";
            longestPartial = std::max(longestPartial, last->partial.size());
            // The flag stays set once any running read has shown text. Reads come about every 20
            // ms, well below the configured part time, so the running state should be seen several
            // times.
            partialWhileRunning = partialWhileRunning || !last->partial.isEmpty();
        }
        return last->ended();
    }, 20s));
    ASSERT_TRUE(last.has_value());
    EXPECT_TRUE(partialWhileRunning) << "no part was shown before the end";
    EXPECT_EQ(last->state, u"done"_s) << last->errorKey.value_or(QString()).toStdString();
    // The mock engine is expected to give the input back unchanged after some text of its own,
    // hence both the ending and the greater length.
    EXPECT_TRUE(last->output.endsWith(text)) << last->output.toStdString();
    EXPECT_GT(last->output.size(), text.size());
    EXPECT_FALSE(last->pairs.isEmpty());
    EXPECT_GE(last->parts.value_or(0), 2);

    // A second job canceled at once stays canceled.
    const std::optional<QString> second = live(backend.rewrite(draft(3000), u"ja"_s, u"draft"_s));
    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(liveVoid(backend.cancel(*second)));
    const std::optional<JobResult> canceled = live(backend.result(*second));
    ASSERT_TRUE(canceled.has_value());
    EXPECT_EQ(canceled->state, u"canceled"_s);
    pause(700ms);   // longer than two parts would take
    // Read again after the pause, to catch a worker that carries on and overwrites the canceled
    // state with a later one.
    const std::optional<JobResult> later = live(backend.result(*second));
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->state, u"canceled"_s);

    const std::optional<HistoryPage> page = live(backend.historyPage());
    ASSERT_TRUE(page.has_value());
    // Searched by job id and not by position, because other jobs, such as the canceled one, may be
    // listed too. The assertion below must come before row is dereferenced.
    const auto row = std::find_if(page->items.begin(), page->items.end(),
                                  [&](const HistoryItem& item) { return item.jobId == *id; });
    ASSERT_NE(row, page->items.end()) << "the finished job is not in the history";
    EXPECT_EQ(row->input, text);
    EXPECT_EQ(row->output, last->output);

    // A text handed in from outside is reported once by the status and taken once.
    const QString handed = u"Handed in by the extension.\nSecond line."_s;
    ASSERT_EQ(postInbox(handed), 200);
    // The status has to be read before the text is taken, since taking it clears the flag; the
    // last lines of this test check that it is then false.
    const auto withInbox = status();
    ASSERT_TRUE(withInbox.has_value());
    EXPECT_TRUE(withInbox->inbox);
    // The outer optional tells whether the call was answered, the inner one whether a text was
    // waiting. The second take must still be answered, only with nothing inside.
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
    // The fallback is the opposite of what is expected, so an unknown sign-in state fails the
    // check. The check after signing in does the same with false.
    EXPECT_FALSE(out->signedIn.value_or(true));

    // The interval is static and shared by all flows, so it is saved here and put back below. Only
    // EXPECT checks stand in between: a failing ASSERT would return early and leave the 50 ms in
    // force for later tests.
    const auto interval = SignInFlow::pollInterval();
    SignInFlow::setPollInterval(50ms);
    // Declared outside the block so that it outlives the flow, whose callback holds a reference to
    // it.
    int signedIn = 0;
    {
        SignInFlow flow(SignInFlow::Transport::backend([] { return s_backend; }));
        flow.onSignedIn = [&] { ++signedIn; };
        flow.start();
        EXPECT_TRUE(waitUntil([&] { return signedIn > 0; }, 15s))
            << "the sign-in never completed: " << flow.errorKey().value_or(u"-"_s).toStdString();
        EXPECT_FALSE(flow.errorKey().has_value());
        // Four polling intervals of 50 ms: a flow that went on polling would have time to complete
        // again, and the count of exactly 1 below would fail.
        pause(200ms);   // a finished wait reads no further
    }
    SignInFlow::setPollInterval(interval);
    EXPECT_EQ(signedIn, 1);

    const auto in = status();
    ASSERT_TRUE(in.has_value());
    EXPECT_FALSE(in->asksForSignIn());
    EXPECT_TRUE(in->signedIn.value_or(false));
}

// Walks the training calls against the engine to see that each typed reader accepts a real answer.
// The session id from onbStart links the steps, from the first piece to the training status at the
// end.
TEST_F(LiveEngine, TrainingSideReadersTakeLiveAnswers)
{
    Backend& backend = *s_backend;
    for (const QString& lang : {u"ja"_s, u"en"_s}) {
        const std::optional<QJsonObject> tasks = live(backend.onbTasks(lang));
        ASSERT_TRUE(tasks.has_value()) << lang.toStdString();
        EXPECT_FALSE(tasks->isEmpty()) << lang.toStdString();
    }

    const std::optional<QString> sid = live(backend.onbStart(u"ja"_s));
    ASSERT_TRUE(sid.has_value());
    ASSERT_FALSE(sid->isEmpty());
    // Read before anything is written, as the baseline for the piece and character counts checked
    // after the first piece.
    const std::optional<OnbSession> fresh = live(backend.onbSession(*sid));
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->sid, *sid);
    EXPECT_EQ(fresh->lang, u"ja"_s);
    EXPECT_EQ(fresh->pieces, 0);

    const QString piece = draft(240);
    // The engine's own count must agree with the 240 characters that draft promises, both in this
    // answer and in the session read afterwards. The target must lie above that, so one piece does
    // not complete it.
    const std::optional<OnbPieceResult> written =
        live(backend.onbPiece(*sid, u"t1"_s, 1, std::nullopt, piece, 42));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->n, 1);
    EXPECT_EQ(written->chars, 240);
    EXPECT_GT(written->target, written->chars);
    const std::optional<OnbSession> session = live(backend.onbSession(*sid));
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->pieces, 1);
    EXPECT_EQ(session->chars, 240);
    EXPECT_EQ(session->route, u"write"_s);

    // An empty outer optional means the call failed, an empty inner one that it was answered but
    // the reader refused the schema. The assembled text and the guide below are checked in the
    // same two steps.
    const std::optional<std::optional<KPSchema>> schema = live(backend.kpSchema(std::nullopt));
    ASSERT_TRUE(schema.has_value());
    ASSERT_TRUE(schema->has_value()) << "the key-point schema did not read";
    ASSERT_FALSE((*schema)->fields.empty());
    QMap<QString, QString> values;
    // The fields come from the engine, so the test does not rely on their ids. Giving each the
    // same sentence means it must turn up in the assembled text whichever fields there are.
    for (const KPField& field : (*schema)->fields)
        values.insert(field.id, u"会議の日程を来週の火曜日に変更したい"_s);
    const std::optional<std::optional<KPAssembled>> assembled = live(backend.kpAssemble((*schema)->use, values));
    ASSERT_TRUE(assembled.has_value());
    ASSERT_TRUE(assembled->has_value()) << "the assembled key points did not read";
    EXPECT_TRUE((*assembled)->text.contains(u"会議の日程を来週の火曜日に変更したい"_s)) << (*assembled)->text.toStdString();
    EXPECT_GT((*assembled)->chars, 0);

    const std::optional<std::optional<GuideInfo>> guide = live(backend.guide(false));
    ASSERT_TRUE(guide.has_value());
    ASSERT_TRUE(guide->has_value()) << "the guide did not read";
    EXPECT_TRUE((*guide)->signedIn);

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(u"note.txt"_s);
    {
        // The block closes the file before the engine is asked about it; until then the text could
        // still sit in QFile's buffer and the engine would see an empty file.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(draft(300).toUtf8());
    }
    const std::optional<FilesPlan> plan = live(backend.filesPlan({path}, u"ja"_s, std::nullopt));
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->files.size(), 1u);
    EXPECT_EQ(plan->files[0].path, path);
    EXPECT_EQ(plan->files[0].ext, u".txt"_s);
    EXPECT_GT(plan->files[0].chars, 0);
    // The message after the check is evaluated only when it fails, which is exactly when error
    // holds a value to dereference.
    EXPECT_FALSE(plan->files[0].error.has_value()) << plan->files[0].error->toStdString();
    EXPECT_GE(plan->totalChars, plan->files[0].chars);

    const std::optional<TrainStatus> training = live(backend.trainStatus(*sid));
    ASSERT_TRUE(training.has_value());
    EXPECT_FALSE(training->state.isEmpty());
    // This test starts no training, so no particular state is expected; only a run that finished
    // as failed is ruled out.
    EXPECT_FALSE(training->isFinished() && training->state == u"failed"_s);
}
