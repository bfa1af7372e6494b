// The steps of the rewrite-job run once the engine is ready: style switch, long rewrite and
// cancel, finished job and diff, hand correction and history, Services entry and login item.
#include "selfcheck/live/V2Selftest.h"

#include "selfcheck/live/V2SelftestRun.h"

#include "core/NativeLog.h"
#include "desktop/LoginItem.h"
#include "desktop/MenuBarController.h"
#include "desktop/ServicesProvider.h"
#include "desktop/Shortcuts.h"
#include "engine/answers/HistoryItem.h"
#include "engine/answers/ProfileRef.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "selfcheck/shared/CheckText.h"

#include <QMenu>

using namespace Qt::StringLiterals;
using namespace V2SelftestText;

namespace {

// The waits of the run, in seconds.
constexpr double styleSeconds = 10;
constexpr double partialSeconds = 120;
constexpr double cancelSeconds = 60;
constexpr double jobSeconds = 120;
constexpr double diffSeconds = 10;
constexpr double saveSeconds = 30;
constexpr double historySeconds = 10;
// The samples line shows this many.
constexpr qsizetype samplesShown = 8;
// Both sides of the partial-output rule.
constexpr qsizetype samplesWanted = 3;
// The sampler needs this many parts as well as samplesWanted different lengths; one of the two
// alone does not end the wait.
constexpr int chunksWanted = 2;

const QString& prefix = V2Selftest::prefix;
using CheckText::flag;

// A canceled job keeps its partial text. One canceled after some of its parts were written is
// shown as stopped without an error (it can be redone by parts); both count.
const QString* canceledText(const AppModel& model)
{
    // The pointer leads into the model's result and is not a copy, so callers read it at once,
    // with no wait in between.
    if (const auto* canceled = model.result().canceled())
        return &canceled->partial;
    // A stop that carries an error key is not accepted as a cancel: it falls through to null, and
    // a wait on this function goes on.
    if (const auto* stopped = model.result().stopped(); stopped && !stopped->errorKey)
        return &stopped->partial;
    return nullptr;
}

bool loginItemEnabled()
{
    return LoginItem::status() == LoginItem::Status::Enabled;
}

// Whether the status menu, built as it opens now, has a submenu whose entries are these styles.
bool styleSubmenuShown(const QList<ProfileRef>& profiles)
{
    MenuBarController* controller = Shortcuts::shared().menuBar();
    // The test for an empty list matters for the comparison below: with no profiles, a submenu
    // without entries would otherwise count as a match.
    if (!controller || profiles.isEmpty())
        return false;
    QStringList sids;
    for (const ProfileRef& profile : profiles)
        sids.append(profile.sid);
    QMenu menu;
    // Filling a local menu through the controller's own update gives the entries without opening
    // anything on the screen.
    controller->menuNeedsUpdate(&menu);
    for (const QAction* item : menu.actions()) {
        const QMenu* sub = item->menu();
        if (!sub)
            continue;
        QStringList entries;
        for (const QAction* entry : sub->actions())
            entries.append(entry->data().toString());
        // The whole lists are compared, so number and order count too. A separator among the
        // entries would add an empty string and break the match.
        if (entries == sids)
            return true;
    }
    return false;
}

} // namespace

// Checks that the submenu is there exactly when two or more profiles exist, then selects a profile
// other than the current one and waits for the model to report it. This step does not switch back,
// so the steps after it run with the chosen style.
QCoro::Task<void> V2Selftest::switchStyle(Run& r)
{
    AppModel& model = AppModel::shared();
    // 5.
    const QList<ProfileRef> profiles = model.profiles();
    QStringList titles;
    for (const ProfileRef& profile : profiles)
        titles.append(model.profileMenuTitle(profile));
    const bool submenu = styleSubmenuShown(profiles);
    NativeLog::write(prefix + u"profiles="_s + quotedList(titles) + u" current="_s
                     + model.currentProfileSid().value_or(u"-"_s) + u" submenuShown="_s + flag(submenu));
    const bool several = profiles.size() >= 2;
    if (submenu != several)
        r.failures.append(u"the status menu "_s + (submenu ? u"shows"_s : u"has no"_s) + u" styles submenu with "_s
                          + QString::number(profiles.size()) + u" styles"_s);
    // With fewer than two profiles there is nothing to switch to. That ends the step without a
    // failure, unless the submenu was shown after all.
    if (!several) {
        if (!submenu)
            NativeLog::write(prefix + u"fewer than two profiles, submenu correctly absent"_s);
        co_return;
    }
    // The status, or the profile in it, may be absent; the search below then takes the first
    // profile.
    const std::optional<QString> current =
        model.status() && model.status()->profile ? std::optional<QString>(model.status()->profile->sid) : std::nullopt;
    QString chosen;
    for (const ProfileRef& profile : profiles) {
        // With profiles a and b and a current, b is chosen; with no current profile, a is.
        if (!current || profile.sid != *current) {
            chosen = profile.sid;
            break;
        }
    }
    // Still empty when each profile has the current id.
    if (chosen.isEmpty())
        co_return;

    // 6.
    model.selectProfile(chosen, false);
    // The id is captured by value and the model by reference; the condition is evaluated while
    // this coroutine is suspended.
    const std::function<bool()> switched = [&model, chosen] { return model.currentProfileSid() == chosen; };
    const bool done = co_await waitFor(styleSeconds, switched);
    NativeLog::write(prefix + u"switched to "_s + chosen + u" = "_s + flag(done));
    if (!done)
        r.failures.append(u"the profile did not switch"_s);
}

// Answers false only when the draft is refused, after endWith() has been called. Later problems
// are added to the failures and the answer stays true, so a poor sample or a failed cancel does
// not by itself end the run.
QCoro::Task<bool> V2Selftest::longRewriteAndCancel(Run& r)
{
    AppModel& model = AppModel::shared();
    // 7.
    model.setInput(longDraft());
    if (!model.rewrite(std::nullopt)) {
        endWith(r, u"the long draft was refused"_s);
        co_return false;
    }

    // 8. The sampler: a length per change of the partial text, and the largest part count.
    r.samples.clear();
    r.monotonic = true;
    r.mostChunks = 0;
    // The wait condition does the measuring itself, as a side effect of being evaluated. Lengths
    // of 0, 40, 40 and 90 leave the samples 0, 40, 90, and the wait ends there if two parts have
    // been seen by then. Without a busy job it answers false and records nothing.
    const std::function<bool()> sampler = [&model, &r] {
        const AppModel::Running* running = model.result().busy();
        if (!running)
            return false;
        const qsizetype n = graphemes(running->partial);
        // Has to come before the append, which would make the last sample equal to n. A drop from
        // 90 to 80 clears the flag and is then stored as a sample as well.
        if (!r.samples.isEmpty() && n < r.samples.constLast())
            r.monotonic = false;
        if (r.samples.isEmpty() || n != r.samples.constLast())
            r.samples.append(n);
        // The maximum is kept because the part count and the number of samples may reach their
        // goals at different moments.
        r.mostChunks = std::max(r.mostChunks, running->chunks);
        return r.samples.size() >= samplesWanted && r.mostChunks >= chunksWanted;
    };
    const bool grew = co_await waitFor(partialSeconds, sampler);

    // 9.
    QStringList shown;
    for (qsizetype i = 0; i < std::min(r.samples.size(), samplesShown); ++i)
        shown.append(QString::number(r.samples.at(i)));
    // Read before the cancel below, so that it can be compared with the part count of the long
    // rewrite.
    const QString statusLine = model.statusLine();
    NativeLog::write(prefix + u"partial samples=["_s + shown.join(u", "_s) + u"]… monotonic="_s + flag(r.monotonic)
                     + u" chunks="_s + QString::number(r.mostChunks) + u" statusLine="_s + quoted(statusLine));
    if (!grew)
        r.failures.append(u"partial never grew across several chunks"_s);
    if (!r.monotonic)
        r.failures.append(u"partial went backwards"_s);
    // Tested only once enough parts were seen; a run that stayed below that has already been
    // reported as not growing.
    if (r.mostChunks >= chunksWanted && !statusLine.contains(QString::number(r.mostChunks)))
        r.failures.append(u"the status line does not carry the chunk count"_s);

    // 10. The cancel is sent whether or not the button is offered.
    r.pasteBeforeCancel = model.lastCompletedOutput();
    if (!model.canCancel())
        r.failures.append(u"cancel_button was not offered mid-run"_s);
    model.cancelRewrite();

    // 11.
    const std::function<bool()> canceled = [&model] { return canceledText(model) != nullptr; };
    const bool ended = co_await waitFor(cancelSeconds, canceled);
    // Looked up again, because the wait answers only yes or no. It is null when the cancel never
    // came through.
    const QString* kept = canceledText(model);
    // Null and an empty partial both give 0. A job that never reached the canceled state is
    // therefore usually reported twice, here and by the wait.
    const qsizetype keptLength = kept ? graphemes(*kept) : 0;
    NativeLog::write(prefix + u"canceled="_s + flag(ended) + u" kept="_s + QString::number(keptLength)
                     + u" chars working="_s + flag(model.working()));
    if (!ended)
        r.failures.append(u"the job never reached the canceled state"_s);
    if (keptLength == 0)
        r.failures.append(u"the canceled partial was thrown away"_s);
    // Both sides are optional: if nothing had been completed before the cancel, there must still
    // be nothing now.
    if (model.lastCompletedOutput() != r.pasteBeforeCancel)
        r.failures.append(u"a canceled rewrite became what ⌥V pastes"_s);
    co_return true;
}

// Rewrites a short text to the end and checks its diff. It stores the output in r.doneOutput,
// which handCorrection() builds on, so that step needs a true answer from this one. A refusal, a
// timeout or an error calls endWith() and answers false.
QCoro::Task<bool> V2Selftest::finishedJob(Run& r)
{
    AppModel& model = AppModel::shared();
    // 12.
    model.setInput(servicesSentence());
    if (!model.rewrite(std::nullopt)) {
        endWith(r, u"the second draft was refused"_s);
        co_return false;
    }
    // 13.
    const std::function<bool()> idle = [&model] { return !model.working(); };
    // The wait's own answer is not used; the model is asked directly on the next line.
    co_await waitFor(jobSeconds, idle);
    if (model.working()) {
        endWith(r, u"the second rewrite never finished"_s);
        co_return false;
    }
    const AppModel::Done* done = model.result().done();
    // A null result here covers each ending that is not a finished one, such as a stopped job.
    if (!done || done->isError) {
        endWith(r, u"the second rewrite ended in an error"_s);
        co_return false;
    }
    // Pairs and output are copied out now, because done points into the model's result and a wait
    // follows before the pairs are compared.
    const QList<DiffPair> pairs = done->pairs;
    r.doneOutput = done->output;

    // 14.
    NativeLog::write(prefix + u"done pairs="_s + QString::number(pairs.size()) + u" output="_s
                     + QString::number(graphemes(r.doneOutput)) + u" chars canShowDiff="_s + flag(model.canShowDiff()));
    if (pairs.isEmpty())
        r.failures.append(u"the finished job carried no pairs"_s);
    if (!model.canShowDiff())
        r.failures.append(u"the diff checkbox was not offered"_s);

    // 15. The runs are worked out off the GUI thread once the box is ticked; they are there
    // when the pane can draw them.
    model.setShowDiff(true);
    // An empty list stands for "not there yet". If it is still empty when the time is up, the
    // blocks check below reports it, so the wait's answer can be dropped.
    const std::function<bool()> computed = [&model] { return !model.diffPairRuns().isEmpty(); };
    co_await waitFor(diffSeconds, computed);
    const QList<QList<TextDiff::Run>> blocks = model.diffPairRuns();
    int added = 0;
    int removed = 0;
    int equal = 0;
    for (const QList<TextDiff::Run>& block : blocks) {
        for (const TextDiff::Run& run : block) {
            // Counts runs, not characters: a block of equal, removed, added, equal adds 1 to
            // added, 1 to removed and 2 to equal.
            added += run.op == TextDiff::Op::Added ? 1 : 0;
            removed += run.op == TextDiff::Op::Removed ? 1 : 0;
            equal += run.op == TextDiff::Op::Equal ? 1 : 0;
        }
    }
    NativeLog::write(prefix + u"diff blocks="_s + QString::number(blocks.size()) + u" added="_s + QString::number(added)
                     + u" removed="_s + QString::number(removed) + u" equal="_s + QString::number(equal));
    if (blocks.isEmpty())
        r.failures.append(u"the diff produced nothing"_s);
    // Only added runs are required; the removed and equal counts go to the log alone.
    if (added == 0)
        r.failures.append(u"the diff found nothing added"_s);
    // Stops at the shorter of the two lists, so neither is read past its end.
    for (qsizetype i = 0; i < pairs.size() && i < blocks.size(); ++i) {
        // The same rule as D1 and D2 in the diff table, applied to live pairs: leaving out the
        // added runs must give the text before, leaving out the removed runs the text after.
        if (joinedWithout(blocks.at(i), TextDiff::Op::Added) != pairs.at(i).before
            || joinedWithout(blocks.at(i), TextDiff::Op::Removed) != pairs.at(i).after)
            r.failures.append(u"diff block "_s + QString::number(i) + u" does not reconstruct its pair"_s);
    }
    co_return true;
}

// Edits the output that finishedJob() left in the pane, then checks that the correction has
// replaced it in the paste text, the result and the history. The calls must stay in the order
// begin, set, save; the checks between them look at the editor before it is changed.
QCoro::Task<void> V2Selftest::handCorrection(Run& r)
{
    AppModel& model = AppModel::shared();
    // 16.
    if (!model.canEdit())
        r.failures.append(u"edit_button was not offered"_s);
    model.beginEdit();
    if (!model.isEditing())
        r.failures.append(u"the editor did not open"_s);
    if (model.editingText() != r.doneOutput)
        r.failures.append(u"the editor was not seeded with the output"_s);
    // The suffix makes the new text differ from the old one, so a place that still holds the old
    // output cannot pass for corrected.
    r.corrected = r.doneOutput + u" [hand corrected]"_s;
    model.setEditingText(r.corrected);
    model.saveEdit();

    // 17.
    const std::function<bool()> saved = [&model] { return !model.isEditing() && !model.savingEdit(); };
    // Both halves are needed: the editor must have closed and no save may still be under way. An
    // editor that stays open keeps this waiting until the limit.
    const bool savedFlag = co_await waitFor(saveSeconds, saved);
    NativeLog::write(prefix + u"edit saved="_s + flag(savedFlag) + u" error="_s + model.editErrorKey().value_or(u"-"_s)
                     + u" note="_s + flag(model.editedNoteVisible()) + u" canShowDiff="_s + flag(model.canShowDiff()));
    if (!savedFlag)
        r.failures.append(u"the correction never saved"_s);
    // Separate from the timeout above, so a save that ended with an error key is named as a
    // refusal.
    if (model.editErrorKey())
        r.failures.append(u"the correction was refused"_s);
    if (model.lastCompletedOutput() != r.corrected)
        r.failures.append(u"⌥V does not paste the corrected text"_s);
    if (const AppModel::Done* done = model.result().done()) {
        if (done->output != r.corrected)
            r.failures.append(u"the pane kept the old output"_s);
        if (!done->edited)
            r.failures.append(u"the result was not marked as corrected"_s);
    }
    if (model.canShowDiff())
        r.failures.append(u"the diff checkbox survived a correction"_s);
    if (!model.editedNoteVisible())
        r.failures.append(u"edited_saved_note was not shown"_s);

    // 18.
    const QString corrected = r.corrected;
    // The emptiness test guards constFirst(). The corrected text must be in the first row; finding
    // it further down does not count.
    const std::function<bool()> head = [&model, corrected] {
        return !model.history().isEmpty() && model.history().constFirst().output == corrected;
    };
    const bool follows = co_await waitFor(historySeconds, head);
    NativeLog::write(prefix + u"history head follows the correction = "_s + flag(follows));
    if (!follows)
        r.failures.append(u"the history row was not replaced"_s);
}

QCoro::Task<void> V2Selftest::servicesAndLoginItem(Run& r)
{
    AppModel& model = AppModel::shared();
    // 19. The call the Services entry makes with the text it was handed.
    ServicesProvider::shared();
    Shortcuts::shared().ingest(servicesSentence(), u"service"_s, false);
    // Read straight after ingest() with no wait in between, so the job has to be under way when
    // that call returns. Comparing the input as well ties the running job to this text.
    const bool started = model.working() && model.input() == servicesSentence();
    NativeLog::write(prefix + u"service path started="_s + flag(started));
    if (!started)
        r.failures.append(u"the Services entry point did not start a job"_s);
    const std::function<bool()> idle = [&model] { return !model.working(); };
    // Lets the job come to rest before the login item is touched; how it ended is not judged here.
    co_await waitFor(jobSeconds, idle);

    // 20. On, then off; a user who had it on gets it back.
    const bool before = loginItemEnabled();
    NativeLog::write(prefix + u"login item before="_s + flag(before));
    const bool registered = LoginItem::set(true);
    // The call's answer and the status read afterwards are logged side by side, because they need
    // not agree.
    NativeLog::write(prefix + u"register -> "_s + flag(registered) + u", isEnabled="_s + flag(loginItemEnabled()));
    const bool unregistered = LoginItem::set(false);
    NativeLog::write(prefix + u"unregister -> "_s + flag(unregistered) + u", isEnabled="_s + flag(loginItemEnabled()));
    // Has to run before the setting is put back, or a login item the user had on would be reported
    // as left behind.
    if (loginItemEnabled())
        r.failures.append(u"the login item was left registered"_s);
    if (before) {
        const bool back = LoginItem::set(true);
        NativeLog::write(prefix + u"login item put back as it was before the run -> "_s + flag(back));
    }
    // A refused registration is only noted in the log and does not fail the run.
    if (!registered)
        NativeLog::write(prefix + u"NOTE register refused for this bundle; check the login item on the installed .app"_s);
}
