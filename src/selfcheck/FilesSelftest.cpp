#include "selfcheck/FilesSelftest.h"

#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/FilesStub.h"
#include "selfcheck/StubClient.h"
#include "selfcheck/WaitFor.h"

#include <QCoroTimer>

using namespace Qt::StringLiterals;

int FilesSelftest::s_checks = 0;
QStringList FilesSelftest::s_failures;

namespace {

constexpr int step = 20;

} // namespace

QCoro::Task<QStringList> FilesSelftest::run()
{
    s_checks = 0;
    s_failures.clear();
    parseTable();
    // The copy keys table (its own file) runs here once it is built.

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
    // gate table leaves a ready status with the feature on). The places of the tables that are
    // not in this build yet are marked; each comes as a file of its own.
    gateTable(app, files);
    co_await flowTable(app, files, stub);
    co_await refusalTable(app, files, stub);
    co_await stopTable(app, files, stub);
    co_await startRefusedTable(app, files, stub);
    co_await adoptTable(app, files, stub);
    rewriteStartTable(app, files);
    // hold, lost and sign-out tables
    // round-two parse and round-two rules tables
    // folder and round-two flow tables
    // round-three rules and round-three flow tables
    // round-four rules and round-four flow tables
    // round-five rules and round-five flow tables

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
