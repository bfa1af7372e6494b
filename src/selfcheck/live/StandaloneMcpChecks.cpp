// The standalone run's MCP leg: the AI-connect button, the written extension read back, and the
// bundle's MCP script started as the extension starts it, whose tool text must reach the input
// box.
#include "selfcheck/live/StandaloneSelftest.h"

#include "aiconnect/AIConnect.h"
#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "model/AppModel.h"
#include "platform/DesktopEntry.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/LineBuffer.h"
#include "selfcheck/shared/WaitFor.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Also the pace of the polls below. Each limit is only the longest wait, since a poll can end as
// soon as its condition holds.
constexpr auto look = 200ms;
constexpr auto answerLimit = 60s;
constexpr auto arrivalLimit = 20s;
constexpr auto endLimit = 10s;
// An int of milliseconds because QProcess::waitForFinished takes one. It can be spent twice, once
// after terminate() and once after kill(), so a stubborn child holds the run for up to 6 s.
constexpr int killGraceMs = 3000;

const QString expectedServer = u"kivo-style"_s;
// Compared whole with the tool's text, both languages and the " / " between them, so a change to
// the script's wording has to be repeated here.
const QString expectedAnswer =
    u"Sent to the KIVO Vavad input box. Nothing has been rewritten yet; the user presses Rewrite in the app. / "
    u"KIVO Vavadの入力欄に送りました。書き換えは、ユーザーが「書き換える」を押すと始まります。"_s;
// Made up: only its identity is compared; nothing needs to be installed there.
const QString probeApp = u"/usr/share/applications/standalone-selftest-probe.desktop"_s;

// The return after the switch covers a value outside the three enumerators; it reads the same as
// no outcome at all.
QString outcomeText(const std::optional<AppModel::ClaudeOutcome>& outcome)
{
    if (!outcome)
        return u"none"_s;
    switch (*outcome) {
    case AppModel::ClaudeOutcome::Opened: return u"opened"_s;
    case AppModel::ClaudeOutcome::Missing: return u"missing"_s;
    case AppModel::ClaudeOutcome::Failed: return u"failed"_s;
    }
    return u"none"_s;
}

QString jsonValueText(const QJsonValue& value)
{
    if (value.isBool())
        return CheckText::flag(value.toBool());
    // Has to come before the wrapping below, where a missing key could no longer be told from a
    // JSON null.
    if (value.isUndefined())
        return u"absent"_s;
    // QJsonDocument holds only an array or an object, so the value is wrapped in an array and the
    // brackets are cut off again: null becomes [null], then null.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Stands in for the opener: it notes what it was given and reports success without opening
// anything. The arguments are taken by value because a coroutine can outlive the call that made
// it.
QCoro::Task<bool> recordOpening(std::shared_ptr<AIConnectOpenedBox> box, QString bundle, QString app)
{
    box->bundle = std::move(bundle);
    box->app = std::move(app);
    co_return true;
}

// One request to the child, answered by position: the n-th non-empty output line answers
// request n; a line still without its line feed is not an answer yet.
QCoro::Task<std::optional<QJsonObject>> ask(QProcess* child, LineBuffer* out, int number, QString method,
                                            QJsonObject params)
{
    // The id is sent but not compared in the answer. Callers therefore have to number their
    // requests from 1 without gaps, and an extra line on the child's standard output would shift
    // the answers that follow.
    const QJsonObject request{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, number}, {u"method"_s, method}, {u"params"_s, params}};
    child->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const std::function<bool()> answered = [out, number] { return out->completeLines() >= number; };
    const bool came = co_await pollFor(answered, answerLimit, look);
    if (!came)
        co_return std::nullopt;
    // Checked again because the wait counted complete lines while the index below goes into this
    // list; reading past its end is not allowed.
    const QStringList lines = out->lines();
    if (lines.size() < number)
        co_return std::nullopt;
    // Request 1 is answered by index 0. Text that is not JSON gives a null document, so a broken
    // answer and a timeout both reach the caller as nullopt.
    const QJsonDocument doc = QJsonDocument::fromJson(lines.at(number - 1).toUtf8());
    if (!doc.isObject())
        co_return std::nullopt;
    co_return doc.object();
}

} // namespace

// Collects failures and carries on, so one run reports as much as it can. Only two things end it
// early: no entry to start, and a child that does not start. The model has to outlive the
// coroutine, which holds a plain pointer to it across its waits.
QCoro::Task<QStringList> StandaloneSelftest::mcpChecks(AppModel* model, ServerLayout layout)
{
    QStringList failures;
    const std::optional<AIConnect::Entry> entry = AIConnect::entry();
    if (!entry)
        co_return QStringList{u"mcp: the bundle has no interpreter and kivostyle_mcp.py for the AI app to start"_s};
    if (AIConnect::unavailable())
        failures.append(u"mcp: the sheet would show no lines in this build"_s);
    // The path is looked for in the form jsonString gives it, since escaping can make it differ
    // from the raw path.
    if (!AIConnect::snippet(*entry).contains(AIConnect::jsonString(entry->script)))
        failures.append(u"mcp: the lines do not name the script"_s);
    // Logged only: whether the application is installed, and what it opens, depends on the machine
    // and is no failure of the build.
    if (const std::optional<DesktopEntry> installed = DesktopEntry::find(AIConnect::claudeDesktopId.toString()))
        NativeLog::write(StandaloneSelftest::line(u"this Mac's Claude opens .mcpb="_s
                                  + CheckText::flag(AIConnect::opensExtensions(installed->path()))));

    // The button press, with the AI application and the opener stood in for.
    const auto box = std::make_shared<AIConnectOpenedBox>();
    // The two overrides are shared state of AIConnect, not of this run. They have to be in place
    // before connectClaude() and stay until it has finished.
    AIConnect::overrideClaudeApp = [] { return std::optional<QString>(probeApp); };
    AIConnect::overrideOpener = [box](QString bundle, QString app) {
        return recordOpening(box, std::move(bundle), std::move(app));
    };
    co_await model->connectClaude();
    AIConnect::overrideClaudeApp = nullptr;
    AIConnect::overrideOpener = nullptr;
    const std::optional<AppModel::ClaudeOutcome> outcome = model->claudeConnect();
    NativeLog::write(StandaloneSelftest::line(u"claude button -> "_s + outcomeText(outcome) + u" opened="_s + box->bundle.value_or(u"-"_s)));
    // The outcome alone would not show what was opened, so the bundle and the application handed
    // to the opener must match too. An opener that was not called leaves the box empty and fails
    // here.
    const bool pressed = outcome == AppModel::ClaudeOutcome::Opened && box->bundle == AIConnect::bundlePath()
                         && box->app == probeApp;
    if (!pressed)
        failures.append(u"mcp: the Claude button came to "_s + outcomeText(outcome) + u", opener got "_s
                        + box->bundle.value_or(u"nothing"_s));
    model->clearClaudeConnect();

    // Its problems are reported one by one, and the launch it read, if there is one, decides how
    // the child is started below.
    const AIConnect::BundleCheck readBack =
        co_await AIConnect::checkWrittenBundle(*entry, model->strings().t(u"ai_connect_mcpb_description"_s));
    NativeLog::write(StandaloneSelftest::line(u"claude extension read back: "_s
                              + (readBack.problems.isEmpty() ? u"ok"_s : readBack.problems.join(u"; "_s))));
    for (const QString& problem : readBack.problems)
        failures.append(u"mcp: extension: "_s + problem);

    // Eight hex digits of a fresh UUID make the text differ from one run to the next, so text left
    // in the input box by an earlier run does not pass for this one.
    const QString marker = u"確認用の文-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const QString sentence = u"これはAIアプリから届いた確認用の文です。"_s;
    // Sent with CR LF but expected with a lone LF, so the arrival check also covers the line
    // ending being normalised on the way.
    const QString sent = sentence + u"\r\n"_s + marker;
    const QString expected = sentence + u"\n"_s + marker;

    // The child exactly as the extension starts it, with only the extension's environment.
    const QString program = readBack.launch ? readBack.launch->command : entry->python;
    const QStringList args = readBack.launch ? readBack.launch->args : AIConnect::launchArgs(*entry);
    QMap<QString, QString> env = readBack.launch ? readBack.launch->env : QMap<QString, QString>();
    const QString stateKey = u"KIVO_VAVAD_STATE_DIR"_s;
    // A missing key is no failure; only a different folder is. The insert below then sets this
    // run's folder in either case, so the child works with this run's state.
    if (env.contains(stateKey) && env.value(stateKey) != layout.stateDir)
        failures.append(u"mcp: the extension names "_s + env.value(stateKey) + u", not this run's state folder"_s);
    env.insert(stateKey, layout.stateDir);
    // Starts empty instead of from the system environment, so a variable such as PATH reaches the
    // child only if the extension names it.
    QProcessEnvironment childEnv;
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        childEnv.insert(it.key(), it.value());

    QProcess child;
    LineBuffer out;
    LineBuffer err;
    child.setProgram(program);
    child.setArguments(args);
    child.setProcessEnvironment(childEnv);
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &child,
                     [&child, &out] { out.feed(child.readAllStandardOutput()); });
    QObject::connect(&child, &QProcess::readyReadStandardError, &child,
                     [&child, &err] { err.feed(child.readAllStandardError()); });
    child.start();
    // Blocks until the process runs or fails to start. On failure there is nothing to ask, and
    // what was gathered so far is returned.
    if (!child.waitForStarted()) {
        failures.append(u"mcp: could not start the interpreter on kivostyle_mcp.py: "_s + child.errorString());
        co_return failures;
    }

    const QJsonObject initParams{{u"protocolVersion"_s, u"2025-06-18"_s},
                                 {u"capabilities"_s, QJsonObject()},
                                 {u"clientInfo"_s, QJsonObject{{u"name"_s, u"standalone-selftest"_s}, {u"version"_s, u"0"_s}}}};
    const std::optional<QJsonObject> hello = co_await ask(&child, &out, 1, u"initialize"_s, initParams);
    // A missing level turns into an empty object, so a timeout, an error answer and an answer
    // without a name all end as a value that is not a string, shown as "-".
    const QJsonValue name =
        hello ? hello->value(u"result"_s).toObject().value(u"serverInfo"_s).toObject().value(u"name"_s) : QJsonValue();
    if (!name.isString() || name.toString() != expectedServer)
        failures.append(u"mcp: initialize answered "_s + (name.isString() ? name.toString() : u"-"_s));

    // Taken before the request, so the time logged below covers the tool's answer as well as the
    // arrival.
    const auto callStarted = std::chrono::steady_clock::now();
    const QJsonObject callParams{{u"name"_s, u"send_to_kivo_vavad"_s},
                                 {u"arguments"_s, QJsonObject{{u"text"_s, sent}, {u"form"_s, u"draft"_s}}}};
    const std::optional<QJsonObject> called = co_await ask(&child, &out, 2, u"tools/call"_s, callParams);
    const QJsonObject result = called ? called->value(u"result"_s).toObject() : QJsonObject();
    // at(0) on an empty array gives an undefined value, which the next line turns into no text.
    const QJsonValue first = result.value(u"content"_s).toArray().at(0);
    const QJsonValue textValue = first.isObject() ? first.toObject().value(u"text"_s) : QJsonValue();
    const std::optional<QString> line = textValue.isString() ? std::optional(textValue.toString()) : std::nullopt;
    const QJsonValue isError = result.value(u"isError"_s);
    NativeLog::write(StandaloneSelftest::line(u"mcp tools/call -> isError="_s + jsonValueText(isError) + u" line="_s + line.value_or(u"-"_s)));
    // isError has to be present and a boolean false; an answer that leaves it out fails.
    if (!(isError.isBool() && !isError.toBool() && line == expectedAnswer))
        failures.append(u"mcp: tools/call answered "_s + line.value_or(u"nothing"_s) + u" (isError="_s
                        + jsonValueText(isError) + u")"_s);

    // Polled even when the tool's answer was wrong, which tells a bad answer from a text that did
    // not arrive. Awaiting keeps the event loop running, so the model can take the text meanwhile.
    const std::function<bool()> arrivedNow = [model, expected] { return model->input() == expected; };
    const bool arrived = co_await pollFor(arrivedNow, arrivalLimit, look);
    const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - callStarted).count();
    NativeLog::write(StandaloneSelftest::line(u"mcp text arrived="_s + CheckText::flag(arrived) + u" after "_s
                              + QString::asprintf("%.1f", after) + u"s"_s));
    if (!arrived)
        failures.append(u"mcp: the text never reached the input box ("_s + QString::number(CheckText::graphemes(model->input()))
                        + u" chars)"_s);
    if (err.text().contains(marker))
        failures.append(u"mcp: the child wrote the text to its standard error"_s);

    // End of input is the child's signal to stop. It comes after the last request because nothing
    // can be written to the child afterwards.
    child.closeWriteChannel();
    const std::function<bool()> ended = [&child] { return child.state() == QProcess::NotRunning; };
    const bool endedInTime = co_await pollFor(ended, endLimit, look);
    if (!endedInTime) {
        failures.append(u"mcp: kivostyle_mcp.py did not end when its input closed"_s);
        child.terminate();
        if (!child.waitForFinished(killGraceMs)) {
            child.kill();
            child.waitForFinished(killGraceMs);
        }
    }
    // The buffers are declared after the child and so destroyed before it. Without this, output
    // arriving while QProcess is being destroyed would be fed into a buffer that is gone.
    QObject::disconnect(&child, nullptr, &child, nullptr);
    co_return failures;
}
