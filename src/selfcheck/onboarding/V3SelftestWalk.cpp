/*
 * Walks the first stretch of the written way: opening the tab, choosing a use and a route,
 * stepping back and forth, and handing in the warm-up piece. Run carries the state between steps;
 * the sid and the use set here are read again by the later parts of the walk. Actions go to the
 * model, and their effects are awaited by polling a condition with a time limit. A failed check is
 * recorded and the walk goes on, while a missing screen ends it with a text. Each step needs the
 * phase the one before it reached.
 */
#include "selfcheck/onboarding/V3Selftest.h"

#include "core/NativeLog.h"
#include "model/AppModel.h"
#include "selfcheck/onboarding/V3Text.h"
#include "training/OnbRules.h"
#include "training/OnbStore.h"
#include "training/Onboarding.h"

#include <QApplication>
#include <QMainWindow>
#include <QToolBar>

#include <array>

using namespace Qt::StringLiterals;

namespace {

using Phase = Onboarding::Phase;

// Two sentences and the exact text their joining must give.
struct JoinCase
{
    QString first;
    QString second;
    QString expected;
};

// The separator depends on the script and the end of the first text: none after the Japanese 。,
// one space after an English full stop, one space between Thai sentences. With either side empty
// the other comes back alone, with no stray space.
const std::array<JoinCase, 5> joinCases = {{
    {u"直さなくて構いません。"_s, u"素材の順番は"_s, u"直さなくて構いません。素材の順番は"_s},
    {u"fix the phrasing."_s, u"Don't"_s, u"fix the phrasing. Don't"_s},
    {u"ได้เลย"_s, u"ไม่ต้อง"_s, u"ได้เลย ไม่ต้อง"_s},
    {QString(), u"b"_s, u"b"_s},
    {u"a"_s, QString(), u"a"_s},
}};

// The character target the model must report before any piece is written.
constexpr qint64 walkTarget = 2000;
// Both the minimum and the goal of the warm-up, so the piece is full as soon as it may be sent.
constexpr qint64 warmupFloor = 150;

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

QString phaseText(const Onboarding& model)
{
    return Onboarding::toText(model.phase());
}

// An absent way back prints as "nil", so a failure text tells a missing button from one of the
// wrong kind.
QString wayBackText(const std::optional<Onboarding::WayBack>& wayBack)
{
    if (!wayBack)
        return u"nil"_s;
    return *wayBack == Onboarding::WayBack::Back ? u"back"_s : u"startOver"_s;
}

// Every top-level window of the application: its type, whether it is a content window, whether
// it shows.
QString describeWindows()
{
    QStringList rows;
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    for (const QWidget* widget : all) {
        QString type = QString::fromLatin1(widget->metaObject()->className());
        // Drops a namespace from the class name: "A::B" becomes "B". Without a colon lastIndexOf
        // gives -1, so mid(0) keeps the whole name.
        type = type.mid(type.lastIndexOf(u':') + 1);
        // Being a QMainWindow is not enough; the window type must be plain Qt::Window too, which
        // leaves out dialogs and tool windows.
        const bool main = qobject_cast<const QMainWindow*>(widget) && widget->windowType() == Qt::Window;
        rows.append(type + u" main="_s + flag(main) + u" visible="_s + flag(widget->isVisible()));
    }
    return rows.join(u" | "_s);
}

void checkWindows(V3Selftest::Run& run)
{
    const QList<QMainWindow*> windows = V3Selftest::contentWindows();
    // A run without a visible window is logged and not failed. The return also guards first()
    // further down, which needs a non-empty list.
    if (windows.isEmpty()) {
        NativeLog::write(V3Selftest::prefix + u"no window on screen; the window checks are skipped"_s);
        return;
    }
    run.check(windows.size() == 1, QString::number(windows.size()) + u" windows are on screen, not 1"_s);
    bool anyToolbar = false;
    for (const QMainWindow* window : windows)
        anyToolbar = anyToolbar || window->findChild<QToolBar*>() != nullptr;
    run.check(!anyToolbar, u"the window grew a toolbar; the switch is back in the title bar"_s);
    // The window manager draws the title bar; no view of the application can be put into it, so
    // there are no accessories to count, and none are claimed to be absent.
    NativeLog::write(V3Selftest::prefix + u"titlebar toolbar="_s
                     + flag(windows.first()->findChild<QToolBar*>() != nullptr)
                     + u" accessories=not applicable (the window manager draws the title bar; "
                       u"an application cannot put views into it)"_s);
}

// Gives false if the route screen has not appeared within 30 seconds. The use is compared as well
// as the phase, so a route screen for an earlier use does not count as success.
QCoro::Task<bool> pickUse(V3Selftest::Run& run, QString use)
{
    run.model.pick(use);
    Onboarding& model = run.model;
    const std::function<bool()> onRoute = [&model, use] { return model.phase() == Phase::Route && model.use() == use; };
    co_return co_await V3Selftest::waitFor(30, onRoute);
}

// Same pattern as pickUse: act, then poll for both the phase and the value that was asked for.
QCoro::Task<bool> chooseWritten(V3Selftest::Run& run)
{
    run.model.chooseRoute(u"write"_s, false);
    Onboarding& model = run.model;
    const std::function<bool()> writing = [&model] { return model.phase() == Phase::Write && model.route() == u"write"_s; };
    co_return co_await V3Selftest::waitFor(30, writing);
}

} // namespace

// nullopt lets the walk go on; a text ends it and says why. An empty text ends it too, when a
// recorded check already holds the reason.
QCoro::Task<V3Selftest::Fatal> V3Selftest::walkOpen(Run& run)
{
    Onboarding& model = run.model;
    AppModel& app = run.app;

    // Opening the style-training tab.
    run.check(app.tab() == AppModel::Tab::Rewrite,
              u"the window did not open on the rewrite tab ("_s + AppModel::toText(app.tab()) + u")"_s);
    app.openOnboarding();
    const std::function<bool()> picker = [&model] { return model.phase() == Phase::Intro; };
    if (!co_await waitFor(60, picker))
        co_return u"the use picker never appeared (phase="_s + phaseText(model) + u")"_s;
    // Kept in the run because walkToTarget later compares the resumed session with it.
    run.sid = model.sid();
    const QList<OnbUse> uses = model.uses();
    NativeLog::write(prefix + u"sid="_s + run.sidOrEmpty() + u" uses="_s + QString::number(uses.size()) + u" tab="_s
                     + AppModel::toText(app.tab()) + u" windows=["_s + describeWindows() + u"]"_s);
    run.check(run.sidOrEmpty().startsWith(u"onb-"_s), u"the sid is not an onb- session: "_s + run.sidOrEmpty());
    run.check(!uses.isEmpty(), u"no uses came back from /api/onb/tasks"_s);
    run.check(model.target() == walkTarget, u"target is "_s + QString::number(model.target()) + u", not "_s
                                                + QString::number(walkTarget));
    // Needs neither engine nor session; it holds the pure joining rule to the table above.
    for (const JoinCase& row : joinCases) {
        const QString joined = OnbRules::joinSentences(row.first, row.second);
        run.check(joined == row.expected, u"joinSentences("_s + row.first + u", "_s + row.second + u") = "_s + joined
                                              + u", not "_s + row.expected);
    }
    run.check(app.tab() == AppModel::Tab::Onboarding,
              u"menu_onboarding did not select the onboarding tab ("_s + AppModel::toText(app.tab()) + u")"_s);
    checkWindows(run);
    // Nothing to pick from: the walk cannot go on, and the failure above says why.
    if (uses.isEmpty())
        co_return QString();

    // Use, way and 「戻る」.
    OnbUse chosen = uses.first();
    // Prefers work_mail if it is offered and otherwise keeps the first use. The list is known to
    // be non-empty here, as the return above covers the other case.
    for (const OnbUse& use : uses) {
        if (use.id == u"work_mail"_s) {
            chosen = use;
            break;
        }
    }
    // Set before the pick, and needed later: walkTask1 takes the expected goal from it and the
    // hint check its id.
    run.use = chosen;
    if (!co_await pickUse(run, chosen.id))
        co_return u"the route choice never appeared after the use (phase="_s + phaseText(model) + u")"_s;
    run.check(model.leadText().isEmpty(), u"the route screen still carries intro_lead"_s);
    co_await shot(u"v13-route"_s, false);

    run.check(model.wayBack() == Onboarding::WayBack::Back,
              u"back: the way's choice has no 「戻る」 ("_s + wayBackText(model.wayBack()) + u")"_s);
    model.goBack();
    // Checked at once, without waiting: going back has to change the phase within the call itself.
    // The two picks around it are awaited instead.
    run.check(model.phase() == Phase::Intro,
              u"back: 「戻る」 did not go back to the choice of a use (phase="_s + phaseText(model) + u")"_s);
    if (!co_await pickUse(run, chosen.id))
        co_return u"back: the use could not be chosen again after 「戻る」 (phase="_s + phaseText(model) + u")"_s;
    if (!co_await chooseWritten(run))
        co_return u"the use was never accepted"_s;
    run.check(model.wayBack() == Onboarding::WayBack::Back,
              u"back: the first piece's screen has no 「戻る」 ("_s + wayBackText(model.wayBack()) + u")"_s);
    model.goBack();
    run.check(model.phase() == Phase::Route,
              u"back: 「戻る」 did not go back to the way's choice (phase="_s + phaseText(model) + u")"_s);
    if (!co_await chooseWritten(run))
        co_return u"back: the written way could not be chosen again after 「戻る」 (phase="_s + phaseText(model)
            + u")"_s;
    NativeLog::write(prefix + u"back: way's choice → use, writing → way's choice, chosen again (sid="_s
                     + V3Text::orDash(model.sid()) + u")"_s);

    // The warm-up piece.
    const OnbTask warmup = model.currentTask();
    NativeLog::write(prefix + u"warmup warm="_s + flag(warmup.warm) + u" min="_s
                     + QString::number(model.minimum(warmup)) + u" goal="_s + QString::number(model.goal(warmup))
                     + u" material="_s + flag(warmup.material.has_value()));
    run.check(warmup.warm, u"piece 0 is not the warmup"_s);
    run.check(model.minimum(warmup) == warmupFloor, u"the warmup floor is "_s + QString::number(model.minimum(warmup)));
    run.check(model.goal(warmup) == warmupFloor, u"the warmup goal is "_s + QString::number(model.goal(warmup)));
    run.check(model.leadText().isEmpty(), u"the warmup still has a lead line: "_s + model.leadText());
    run.check(!warmup.prompt.isEmpty(), u"the warmup has no prompt"_s);
    // 149 characters, one short of 150, must keep the button away; 160 further down must bring it.
    // Together they pin the floor from both sides.
    model.setText(filler(warmupFloor - 1));
    run.check(!model.canGoNext(), u"次へ was offered one character under the floor"_s);
    run.check(model.progress() <= 1, u"the bar went past full"_s);
    model.setText(filler(160));
    run.check(model.canGoNext(), u"次へ was not offered at the floor"_s);
    model.textChanged();
    const QString sid = run.sidOrEmpty();
    // The draft is stored per session and piece index, 0 being the warm-up. A missing draft
    // compares unequal to the text, so the poll simply goes on.
    const std::function<bool()> draftStored = [&model, sid] { return OnbStore::draft(sid, 0) == model.text(); };
    const bool stored = co_await waitFor(5, draftStored);
    NativeLog::write(prefix + u"draft stored="_s + flag(stored));
    run.check(stored, u"the draft was not stored while typing"_s);
    model.submit();
    // Exactly one piece, since this is the first one of a new session. A refusal leaves the count
    // at 0, so it shows up as a timeout with its key in the text.
    const std::function<bool()> accepted = [&model] { return model.pieces() == 1; };
    if (!co_await waitFor(30, accepted))
        co_return u"the warmup piece was never accepted (refusal="_s + V3Text::orDash(model.refusalKey()) + u")"_s;
    run.check(!model.consentRefused(), u"the first piece put up the consent card"_s);
    // Once the piece is accepted its draft must be gone, or a resume could offer text that was
    // already handed in.
    run.check(!OnbStore::draft(sid, 0).has_value(), u"the draft outlived the piece it belonged to"_s);
    // Compares with the floor and not with 160, so the engine may count somewhat differently from
    // the editor.
    run.check(model.chars() >= warmupFloor,
              u"the server counted "_s + QString::number(model.chars()) + u" characters for the warmup"_s);
    co_return std::nullopt;
}
