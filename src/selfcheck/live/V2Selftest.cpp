// The rewrite-job run: its fixtures, its order of steps, its waits and its report.
#include "selfcheck/live/V2Selftest.h"

#include "selfcheck/live/V2SelftestRun.h"

#include "core/Boot.h"
#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/RunReport.h"
#include "selfcheck/shared/WaitFor.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto look = 100ms;
constexpr double engineSeconds = 120;

// The line is written after the shutdown has been awaited, so its presence in the log shows that
// the shutdown returned.
QCoro::Task<void> stopEngine(int status)
{
    co_await AppModel::shared().shutdown();
    NativeLog::write(V2Selftest::prefix + u"backend stopped, exiting "_s + QString::number(status));
}

QCoro::Task<void> report(QStringList failures)
{
    const int status = RunReport::exitStatus(failures);
    RunReport::Ending ending;
    ending.stopEngine = [status] { return stopEngine(status); };
    co_await RunReport::finish(V2Selftest::prefix, std::move(failures), std::move(ending));
}

} // namespace

// Built on the first call and kept, so the reference stays valid. Each paragraph has 13 characters
// of heading and twice the 184 of the sentence, 381 in all; four of them and three two-character
// breaks make 1530.
const QString& V2Selftest::longDraft()
{
    static const QString text = [] {
        const QString sentence = u"This paragraph is here to give the engine something to chew on, and it is padded out "
                                 u"so that the chunker has to cut the draft into several pieces rather than passing it "
                                 u"through whole. "_s;
        QStringList paragraphs;
        for (int i = 0; i < 4; ++i)
            paragraphs.append(u"Paragraph "_s + QString::number(i) + u". "_s + sentence + sentence);
        return paragraphs.join(u"\n\n"_s);
    }();
    return text;
}

const QString& V2Selftest::servicesSentence()
{
    static const QString text = u"KIVO Vavad services selftest. This sentence arrives through the Services menu entry "
                                u"point rather than through the clipboard, and it is long enough for the engine to "
                                u"accept without complaint."_s;
    return text;
}

void V2Selftest::start()
{
    DetachedTask::start(u"rewrite-job self-check"_s, run());
}

// The seconds are cut to whole milliseconds: 0.25 becomes 250 ms, and anything finer is dropped.
QCoro::Task<bool> V2Selftest::waitFor(double seconds, std::function<bool()> condition)
{
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
    co_return co_await pollFor(std::move(condition), limit, look);
}

QCoro::Task<void> V2Selftest::run()
{
    AppModel& model = AppModel::shared();
    // Lives in this coroutine's frame, so the steps can take it by reference as long as they are
    // awaited here.
    Run r;

    // 1, 2.
    NativeLog::write(prefix + u"begin (mock="_s + CheckText::flag(Boot::mock()) + u')');
    r.failures = checkDiffTable();
    r.failures += co_await checkAccessibilityRoutes();

    // 3, 4. The checks above are not reported when the engine never comes.
    const std::function<bool()> ready = [&model] { return model.status() && model.status()->state == u"ready"_s; };
    if (!co_await waitFor(engineSeconds, ready)) {
        finish({u"the backend never became ready"_s});
        co_return;
    }
    // -1 in the log means that the status carried no port.
    NativeLog::write(prefix + u"backend ready on port "_s + QString::number(model.status()->port.value_or(-1)));

    co_await switchStyle(r);
    // A step that answers false must have ended the run itself, through endWith or finish. Nothing
    // is reported here, so without that the process would not end.
    if (!co_await longRewriteAndCancel(r))
        co_return;
    if (!co_await finishedJob(r))
        co_return;
    co_await handCorrection(r);
    co_await servicesAndLoginItem(r);
    finish(std::move(r.failures));
}

// Starts the report as a task of its own, so the caller goes on at once and has to return. A run
// should come here once, as each call starts another report.
void V2Selftest::finish(QStringList failures)
{
    DetachedTask::start(u"rewrite-job self-check report"_s, report(std::move(failures)));
}

// Moves the failures out of the run, so the caller must not add to them afterwards.
void V2Selftest::endWith(Run& r, const QString& text)
{
    r.failures.append(text);
    finish(std::move(r.failures));
}
