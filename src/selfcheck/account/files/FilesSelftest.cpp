/*
 * Runs the file-rewriting checks in one fixed sequence on the application's shared model and
 * collects the failures as texts. It starts with the parse and copy tables, then switches the
 * model over to a stub client and a fixture input, runs the remaining tables one after another,
 * and puts the model back. The tables report through check(), which records a broken rule without
 * stopping, so later tables still run after a failure. The count and the failure list are static
 * and cleared at the start, so two runs must not overlap.
 */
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

// In milliseconds; a wait with a limit of 5000 comes to 250 such steps.
constexpr int step = 20;

// Hands back what the step returns, so a coroutine table has to be awaited by the caller, while a
// plain table is finished when this returns.
template <typename Table>
decltype(auto) named(const QString& table, Table&& body)
{
    return StepLog::step(u"files: "_s + table, std::forward<Table>(body));
}

} // namespace

QCoro::Task<QStringList> FilesSelftest::run()
{
    s_checks = 0;
    s_failures.clear();
    named(u"parse"_s, [&] { parseTable(); });
    named(u"copy keys and words"_s, [&] { keysTable(); });

    AppModel& app = AppModel::shared();
    FilesFlow& files = app.files();
    FilesStub& stub = FilesStub::shared();
    // Kept for the end of the run: the flow's checks expect "ja" in the request bodies, whatever
    // language the user writes in.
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
    named(u"gate"_s, [&] { gateTable(app, files); });
    // The lambda returns the table's task and is no coroutine itself, so its captures need not
    // outlive the call. The co_await holds the next table back until this one has finished with
    // the shared flow and stub.
    co_await named(u"flow"_s, [&] { return flowTable(app, files, stub); });
    co_await named(u"refusal"_s, [&] { return refusalTable(app, files, stub); });
    co_await named(u"stop"_s, [&] { return stopTable(app, files, stub); });
    co_await named(u"start refused"_s, [&] { return startRefusedTable(app, files, stub); });
    co_await named(u"adopt"_s, [&] { return adoptTable(app, files, stub); });
    named(u"rewrite start"_s, [&] { rewriteStartTable(app, files); });
    co_await named(u"hold"_s, [&] { return holdTable(app, files, stub); });
    co_await named(u"lost job"_s, [&] { return lostTable(app, files, stub); });
    co_await named(u"sign-out"_s, [&] { return signOutTable(app, files, stub); });
    named(u"round-2 parse"_s, [&] { round2ParseTable(); });
    named(u"round-2 rules"_s, [&] { round2RulesTable(); });
    co_await named(u"folder"_s, [&] { return folderTable(app, files, stub); });
    co_await named(u"round-2 flow"_s, [&] { return round2FlowTable(app, files, stub); });
    named(u"round-3 rules"_s, [&] { round3RulesTable(); });
    co_await named(u"round-3 flow"_s, [&] { return round3FlowTable(app, files, stub); });
    named(u"round-4 rules"_s, [&] { round4RulesTable(); });
    co_await named(u"round-4 flow"_s, [&] { return round4FlowTable(app, files, stub); });
    named(u"round-5 rules"_s, [&] { round5RulesTable(); });
    co_await named(u"round-5 flow"_s, [&] { return round5FlowTable(app, files, stub); });

    files.showJobForSelftest(std::nullopt);
    files.setPlan(std::nullopt);
    app.setInput(QString());
    app.ingestStatusForSelftest(std::nullopt);
    // The stub client is taken out of the model before the protocol behind it is removed.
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
    // Counted whether or not the rule holds, so the logged total includes the failures.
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
