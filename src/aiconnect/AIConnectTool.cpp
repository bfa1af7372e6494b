#include "aiconnect/AIConnect.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// How long a launch may take, and how long a terminated child is given before it is killed.
constexpr int launchLimitMs = 10'000;
constexpr int terminateGraceMs = 1'000;

QByteArray runBlocking(const QString& python, const QStringList& arguments, const std::optional<QByteArray>& input,
                       int limitMs, bool* launched)
{
    QProcess child;
    child.setProgram(python);
    child.setArguments(arguments);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start();
    *launched = child.waitForStarted(launchLimitMs);
    if (!*launched) {
        child.kill();
        child.waitForFinished(terminateGraceMs);
        return {};
    }
    if (input)
        child.write(*input);
    child.closeWriteChannel();

    // waitForFinished also ends when the child exits while a grandchild still holds the
    // output open: what was written so far is kept, the rest is not waited for.
    const QDeadlineTimer deadline(limitMs);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired())
        child.waitForFinished(int(std::max<qint64>(1, deadline.remainingTime())));
    if (child.state() != QProcess::NotRunning) {
        child.terminate();
        if (!child.waitForFinished(terminateGraceMs)) {
            child.kill();
            child.waitForFinished(terminateGraceMs);
        }
    }
    return child.readAllStandardOutput();
}

} // namespace

std::optional<QJsonObject> AIConnect::answerIn(const QByteArray& output)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(output);
    if (decoder.hasError())
        return std::nullopt;
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(lines.last().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QCoro::Task<std::optional<QJsonObject>> AIConnect::runTool(QString python, QString tool, QStringList args,
                                                           std::optional<QByteArray> input, double seconds)
{
    const QStringList arguments = QStringList{u"-I"_s, u"-B"_s, u"-X"_s, u"utf8"_s, tool} + args;
    const int limitMs = seconds > 0 ? int(std::min(seconds * 1000.0, double(std::numeric_limits<int>::max()))) : 0;
    // The run blocks a worker thread, never the GUI thread; the work is a named local (GCC 12).
    auto work = [python, arguments, input, limitMs] {
        bool launched = false;
        const QByteArray output = runBlocking(python, arguments, input, limitMs, &launched);
        return launched ? answerIn(output) : std::nullopt;
    };
    co_return co_await QtConcurrent::run(std::move(work));
}
