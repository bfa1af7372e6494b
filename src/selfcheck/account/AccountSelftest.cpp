/*
 * Runs the account self-check's groups one after another and gathers what they find. A group
 * answers with a list of failure lines, empty when it passed; the lists are joined in running
 * order and handed to the report as the last act. Coroutine groups go through a wrapper that turns
 * an exception into a failure line of its own. The order is strictly serial because the flow and
 * glue groups both change the process-wide sign-in poll interval and put it back before they
 * return.
 */
#include "selfcheck/account/AccountSelftest.h"

#include "core/Boot.h"
#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "selfcheck/account/switch/AccountSwitchSelftest.h"
#include "selfcheck/account/files/FilesSelftest.h"
#include "selfcheck/shared/RunReport.h"
#include "selfcheck/account/split/SplitSelftest.h"
#include "selfcheck/shared/StepLog.h"

using namespace Qt::StringLiterals;

namespace {

// For the name "split" with 12 checks and no failure this gives "accountselftest: split: 12
// checks, 0 failed".
QString outcomeLine(const QString& name, int checks, qsizetype failed)
{
    return AccountSelftest::prefix + name + u": "_s + QString::number(checks) + u" checks, "_s
        + QString::number(failed) + u" failed"_s;
}

// A group that throws has broken a rule too; the run goes on and still reaches its report.
QCoro::Task<QStringList> guarded(QString group, QCoro::Task<QStringList> task)
{
    // The task keeps an exception thrown in the group and rethrows it at the await, so the await
    // itself has to stand inside the try.
    try {
        co_return co_await std::move(task);
    } catch (const std::exception& e) {
        co_return QStringList{group + u": stopped by an error: "_s + QString::fromUtf8(e.what())};
    } catch (...) {
    }
    // Reached only through the catch-all, since both other ways out return by themselves.
    co_return QStringList{group + u": stopped by an unknown error"_s};
}

} // namespace

void AccountSelftest::start()
{
    DetachedTask::start(u"account self-check"_s, run());
}

QCoro::Task<void> AccountSelftest::run()
{
    NativeLog::write(prefix + u"begin (mock="_s + (Boot::mock() ? u"true"_s : u"false"_s) + u")"_s);
    QStringList failures;
    failures += StepLog::step(u"status table"_s, [&] { return checkStatusParsing(); });
    failures += StepLog::step(u"account table"_s, [&] { return checkAccountParsing(); });
    failures += StepLog::step(u"refusal table"_s, [&] { return checkMessageKeys(); });
    failures += StepLog::step(u"presenter walk"_s, [&] { return checkPresenter(); });
    // The task is made inside the lambda because a QCoro task starts running as soon as it is
    // created; made outside, the group would begin before its step does.
    failures += co_await StepLog::step(u"flow walk"_s, [&] { return guarded(u"flow"_s, checkFlow()); });
    failures += co_await StepLog::step(u"app glue"_s, [&] { return guarded(u"app"_s, checkAppGlue()); });
    failures += co_await StepLog::step(u"account switch"_s,
                                       [&] { return guarded(u"account switch"_s, checkAccountSwitch()); });
    failures += co_await StepLog::step(u"split"_s, [&] { return guarded(u"split"_s, checkSplit()); });
    failures += co_await StepLog::step(u"files"_s, [&] { return guarded(u"files"_s, FilesSelftest::run()); });
    failures += StepLog::step(u"plan"_s, [&] { return checkPlan(); });
    failures += StepLog::step(u"guide"_s, [&] { return checkGuide(); });
    failures += co_await StepLog::step(u"copy"_s, [&] { return guarded(u"copy"_s, checkCopy()); });
    failures += co_await StepLog::step(u"live"_s, [&] { return guarded(u"live"_s, checkLive()); });
    co_await finish(std::move(failures));
}

QCoro::Task<void> AccountSelftest::finish(QStringList failures)
{
    // The account run stops no engine: it never started the application's own.
    co_await RunReport::finish(prefix, std::move(failures));
}

// The number of checks cannot travel in a failure list, so it is logged here and only the failure
// lines go up to the run.
QCoro::Task<QStringList> AccountSelftest::checkAccountSwitch()
{
    const AccountSwitchSelftest::Outcome outcome = co_await AccountSwitchSelftest::run();
    NativeLog::write(outcomeLine(u"account switch"_s, outcome.checks, outcome.failures.size()));
    co_return outcome.failures;
}

QCoro::Task<QStringList> AccountSelftest::checkSplit()
{
    const SplitSelftest::Outcome outcome = co_await SplitSelftest::run();
    NativeLog::write(outcomeLine(u"split"_s, outcome.checks, outcome.failures.size()));
    co_return outcome.failures;
}
