/*
 * Runs the split-rewrite tables one after another against an in-process stub and returns the
 * number of checks with the texts of the broken ones. run saves the hooks and the language, points
 * the shared model at the stub, awaits each table and then puts things back. The tables report
 * through check, which writes to one static outcome, wait with until and sleep, and build engine
 * answers with the JSON helpers.
 */
#include "selfcheck/account/split/SplitSelftest.h"

#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "selfcheck/account/split/SplitStub.h"
#include "selfcheck/shared/StepLog.h"
#include "selfcheck/shared/StubClient.h"
#include "selfcheck/shared/WaitFor.h"

#include <QCoroTimer>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

// Shared by all tables and emptied when run starts, so two runs must not overlap.
SplitSelftest::Outcome SplitSelftest::s_outcome;

namespace {

constexpr int step = 10;

// Passes on whatever StepLog::step returns, so the same helper serves the coroutine tables, whose
// result is awaited, and the plain parse table.
template <typename Table>
decltype(auto) named(const QString& table, Table&& body)
{
    return StepLog::step(u"split: "_s + table, std::forward<Table>(body));
}

// What a run may change and puts back.
struct SavedHooks
{
    double stoppedWatchSeconds = 0;
    decltype(AppModel::stoppedWatchIsActive) stoppedWatchIsActive;
    decltype(AppModel::writeStoppedCopy) writeStoppedCopy;

    // Copies the values at construction, so it has to be built before a table replaces a hook.
    explicit SavedHooks(const AppModel& app)
        : stoppedWatchSeconds(app.stoppedWatchSeconds)
        , stoppedWatchIsActive(app.stoppedWatchIsActive)
        , writeStoppedCopy(app.writeStoppedCopy)
    {
    }

    // Has to be called explicitly, as nothing is put back when the object is destroyed.
    void restore(AppModel& app) const
    {
        app.stoppedWatchSeconds = stoppedWatchSeconds;
        app.stoppedWatchIsActive = stoppedWatchIsActive;
        app.writeStoppedCopy = writeStoppedCopy;
    }
};

} // namespace

QCoro::Task<SplitSelftest::Outcome> SplitSelftest::run()
{
    s_outcome = Outcome{};
    AppModel& app = AppModel::shared();
    SplitStub& stub = SplitStub::shared();
    const SavedHooks saved(app);
    const QString savedLang = app.writingLang();
    // The drafts are Japanese text. The language is changed only if it differs, and the same test
    // at the end decides whether to put it back.
    if (savedLang != u"ja"_s)
        app.setWritingLang(u"ja"_s);
    SplitStubProtocol::install();
    stub.reset();
    // Clears the status, the account, the result and the input, so the first table does not depend
    // on what ran before.
    app.ingestStatusForSelftest(std::nullopt);
    app.seenSignedOut();
    app.showEmptyForSelftest();
    app.setInput(QString());
    app.setBackendForSelftest(stubClient(SplitStub::port));

    // Each table is awaited before the next one starts, because they share the model, the stub and
    // the outcome.
    co_await named(u"note"_s, [&] { return noteTable(app, stub); });
    co_await named(u"confirm"_s, [&] { return confirmTable(app, stub); });
    co_await named(u"hot-key busy"_s, [&] { return hotkeyBusyTable(app, stub); });
    co_await named(u"stopped"_s, [&] { return stoppedTable(app, stub); });
    co_await named(u"redo by parts"_s, [&] { return redoPartsTable(app, stub); });
    co_await named(u"hand-correction revert"_s, [&] { return redoEditTable(app, stub); });
    co_await named(u"stop kinds"_s, [&] { return stopKindsTable(app, stub); });
    co_await named(u"partial history rows"_s, [&] { return historyPartialTable(app, stub); });
    co_await named(u"keep-awake"_s, [&] { return awakeTable(app, stub); });
    co_await named(u"sign-out"_s, [&] { return signOutTable(app, stub); });
    co_await named(u"warning lines"_s, [&] { return warnTable(app, stub); });
    co_await named(u"warm-up"_s, [&] { return warmTable(app, stub); });
    // Not a coroutine, so there is nothing to await.
    named(u"parse"_s, [&] { parseTable(); });

    saved.restore(app);
    app.setSelftestInputForm(std::nullopt);
    app.showEmptyForSelftest();
    app.setInput(QString());
    app.ingestStatusForSelftest(std::nullopt);
    // The model lets go of the stub's client before the stub is removed, so it does not keep a
    // client for a port that is no longer served.
    app.setBackendForSelftest(nullptr);
    SplitStubProtocol::remove();
    stub.reset();
    if (savedLang != u"ja"_s)
        app.setWritingLang(savedLang);
    co_return s_outcome;
}

// A broken rule does not end the table. Three checks with one broken give a count of 3 and one
// failure text.
void SplitSelftest::check(bool holds, const QString& text)
{
    ++s_outcome.checks;
    if (!holds)
        s_outcome.failures.append(u"split: "_s + text);
}

// The condition is moved into the wait, but what it captures by reference must live until the wait
// has been awaited.
QCoro::Task<bool> SplitSelftest::until(int limitMs, std::function<bool()> condition)
{
    return pollUntil(step, limitMs, std::move(condition));
}

QCoro::Task<void> SplitSelftest::sleep(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

QJsonObject SplitSelftest::planJSON(int parts, int etaSec, bool confirm)
{
    return QJsonObject{{u"parts"_s, parts}, {u"eta_sec"_s, etaSec}, {u"confirm"_s, confirm}, {u"limit"_s, 2500}};
}

// Without a redo the key is left out altogether rather than sent as null. The output and the
// partial text are the same, as for a job with nothing missing.
QJsonObject SplitSelftest::splitDone(const std::optional<QJsonObject>& redo)
{
    QJsonObject done{{u"state"_s, u"done"_s}, {u"output"_s, u"出力"_s}, {u"partial"_s, u"出力"_s},
                     {u"warns"_s, QJsonArray()},  {u"regen"_s, 0},        {u"took_sec"_s, 1.0},
                     {u"pairs"_s, QJsonArray()},  {u"parts"_s, 3}};
    if (redo)
        done.insert(u"redo"_s, *redo);
    return done;
}

// Starts from a network error after 2 of 5 parts. insert replaces a key that is already there, so
// an extra of done_parts 4 turns it into 4 of 5. The redo goes in last and wins over one in extra.
QJsonObject SplitSelftest::stoppedJSON(const QJsonObject& extra, const std::optional<QJsonObject>& redo)
{
    QJsonObject stopped{{u"state"_s, u"error"_s},   {u"error"_s, u"status_error_network"_s},
                        {u"partial"_s, u"あい"_s},   {u"done_parts"_s, 2},
                        {u"parts_total"_s, 5}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        stopped.insert(it.key(), it.value());
    if (redo)
        stopped.insert(u"redo"_s, *redo);
    return stopped;
}

// Numbers the parts from 1 and gives the whole text the largest count of its parts: 2, 0, 1 gives
// a left of 2 with head1 to head3. An empty list gives 0, as max_element would return the end
// there, which must not be dereferenced.
QJsonObject SplitSelftest::redoView(const QList<int>& left, const QString& root)
{
    QJsonArray parts;
    for (qsizetype i = 0; i < left.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        parts.append(QJsonObject{{u"i"_s, n}, {u"left"_s, left[i]}, {u"head"_s, u"head"_s + QString::number(n)}});
    }
    const int most = left.isEmpty() ? 0 : *std::max_element(left.begin(), left.end());
    return QJsonObject{{u"root"_s, root}, {u"left"_s, most}, {u"parts"_s, parts}};
}

// Part 1 has neither the edited nor the reverts key. Parts 2 and 3 carry the same pair 2, 3, and
// part 4 carries 4, 4. The left of 2 is the largest of 2, 1, 1 and 2, the same rule as in
// redoView.
QJsonObject SplitSelftest::editedView(const QString& root)
{
    const auto part = [](int i, int left, std::optional<QJsonArray> reverts) {
        QJsonObject p{{u"i"_s, i}, {u"left"_s, left}, {u"head"_s, u"head"_s + QString::number(i)}};
        if (reverts) {
            p.insert(u"edited"_s, true);
            p.insert(u"reverts"_s, *reverts);
        }
        return p;
    };
    const QJsonArray parts{part(1, 2, std::nullopt), part(2, 1, QJsonArray{2, 3}), part(3, 1, QJsonArray{2, 3}),
                           part(4, 2, QJsonArray{4, 4})};
    return QJsonObject{{u"root"_s, root}, {u"left"_s, 2}, {u"parts"_s, parts}};
}

QString SplitSelftest::draft(int units)
{
    // The character takes one QChar, so the length of the string equals the units: draft(300) is
    // 300 long.
    return QString(units, QChar(0x3042));
}

// Empties the pane first, so the wait cannot be met by an earlier done result. It returns nothing,
// also when 5 seconds pass without a result, so a caller that depends on one has to look at the
// model itself.
QCoro::Task<void> SplitSelftest::rewriteToDone(AppModel& app)
{
    app.showEmptyForSelftest();
    app.setInput(draft(300));
    app.rewriteFromWindow();
    const auto done = [&app] { return app.result().done() != nullptr; };
    co_await until(5000, done);
}
