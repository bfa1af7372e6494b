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

QString outcomeLine(const QString& name, int checks, qsizetype failed)
{
    return AccountSelftest::prefix + name + u": "_s + QString::number(checks) + u" checks, "_s
        + QString::number(failed) + u" failed"_s;
}

// A group that throws has broken a rule too; the run goes on and still reaches its report.
QCoro::Task<QStringList> guarded(QString group, QCoro::Task<QStringList> task)
{
    try {
        co_return co_await std::move(task);
    } catch (const std::exception& e) {
        co_return QStringList{group + u": stopped by an error: "_s + QString::fromUtf8(e.what())};
    } catch (...) {
    }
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
    StepLog::running(u"status table"_s);
    failures += checkStatusParsing();
    StepLog::running(u"account table"_s);
    failures += checkAccountParsing();
    StepLog::running(u"refusal table"_s);
    failures += checkMessageKeys();
    StepLog::running(u"presenter walk"_s);
    failures += checkPresenter();
    StepLog::running(u"flow walk"_s);
    failures += co_await guarded(u"flow"_s, checkFlow());
    StepLog::running(u"app glue"_s);
    failures += co_await guarded(u"app"_s, checkAppGlue());
    StepLog::running(u"account switch"_s);
    failures += co_await guarded(u"account switch"_s, checkAccountSwitch());
    StepLog::running(u"split"_s);
    failures += co_await guarded(u"split"_s, checkSplit());
    StepLog::running(u"files"_s);
    failures += co_await guarded(u"files"_s, FilesSelftest::run());
    StepLog::running(u"plan"_s);
    failures += checkPlan();
    StepLog::running(u"guide"_s);
    failures += checkGuide();
    StepLog::running(u"copy"_s);
    failures += co_await guarded(u"copy"_s, checkCopy());
    StepLog::running(u"live"_s);
    failures += co_await guarded(u"live"_s, checkLive());
    co_await finish(std::move(failures));
}

QCoro::Task<void> AccountSelftest::finish(QStringList failures)
{
    // The account run stops no engine: it never started the application's own.
    co_await RunReport::finish(prefix, std::move(failures));
}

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
