#include "selfcheck/account/files/FilesSelftest.h"

#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/account/files/FilesStub.h"
#include "selfcheck/shared/StepLog.h"
#include "selfcheck/shared/StubClient.h"
#include "selfcheck/shared/WaitFor.h"

#include <QCoroTimer>

using namespace Qt::StringLiterals;

int FilesSelftest::s_checks = 0;
QStringList FilesSelftest::s_failures;

namespace {

constexpr int step = 20;

void running(const QString& table)
{
    StepLog::running(u"files: "_s + table);
}

} // namespace

QCoro::Task<QStringList> FilesSelftest::run()
{
    s_checks = 0;
    s_failures.clear();
    running(u"parse"_s);
    parseTable();
    running(u"copy keys and words"_s);
    keysTable();

    AppModel& app = AppModel::shared();
    FilesFlow& files = app.files();
    FilesStub& stub = FilesStub::shared();
    const QString savedLang = app.writingLang();
    if (savedLang != u"ja"_s)
        app.setWritingLang(u"ja"_s);
    FilesStubProtocol::install();
    stub.reset();
    app.showEmptyForSelftest();
    app.setInput(sampleText());
    app.setBackendForSelftest(stubClient(FilesStub::port));
    app.setSelftestInputForm(u"draft"_s);

    // The tables in their fixed order; each relies on the state the ones before it leave (the
    // gate table leaves a ready status with the feature on).
    running(u"gate"_s);
    gateTable(app, files);
    running(u"flow"_s);
    co_await flowTable(app, files, stub);
    running(u"refusal"_s);
    co_await refusalTable(app, files, stub);
    running(u"stop"_s);
    co_await stopTable(app, files, stub);
    running(u"start refused"_s);
    co_await startRefusedTable(app, files, stub);
    running(u"adopt"_s);
    co_await adoptTable(app, files, stub);
    running(u"rewrite start"_s);
    rewriteStartTable(app, files);
    running(u"hold"_s);
    co_await holdTable(app, files, stub);
    running(u"lost job"_s);
    co_await lostTable(app, files, stub);
    running(u"sign-out"_s);
    co_await signOutTable(app, files, stub);
    running(u"round-2 parse"_s);
    round2ParseTable();
    running(u"round-2 rules"_s);
    round2RulesTable();
    running(u"folder"_s);
    co_await folderTable(app, files, stub);
    running(u"round-2 flow"_s);
    co_await round2FlowTable(app, files, stub);
    running(u"round-3 rules"_s);
    round3RulesTable();
    running(u"round-3 flow"_s);
    co_await round3FlowTable(app, files, stub);
    running(u"round-4 rules"_s);
    round4RulesTable();
    running(u"round-4 flow"_s);
    co_await round4FlowTable(app, files, stub);
    running(u"round-5 rules"_s);
    round5RulesTable();
    running(u"round-5 flow"_s);
    co_await round5FlowTable(app, files, stub);

    files.showJobForSelftest(std::nullopt);
    files.setPlan(std::nullopt);
    app.setInput(QString());
    app.ingestStatusForSelftest(std::nullopt);
    app.setBackendForSelftest(nullptr);
    app.setSelftestInputForm(std::nullopt);
    FilesStubProtocol::remove();
    stub.reset();
    if (savedLang != u"ja"_s)
        app.setWritingLang(savedLang);

    NativeLog::write(u"accountselftest: files: "_s + QString::number(s_checks) + u" checks, "_s
                     + QString::number(s_failures.size()) + u" failed"_s);
    co_return s_failures;
}

void FilesSelftest::check(bool holds, const QString& text)
{
    ++s_checks;
    if (!holds)
        s_failures.append(u"files: "_s + text);
}

QCoro::Task<bool> FilesSelftest::until(int limitMs, std::function<bool()> condition)
{
    return pollUntil(step, limitMs, std::move(condition));
}

QCoro::Task<void> FilesSelftest::sleep(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}
