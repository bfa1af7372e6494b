#include "selfcheck/live/HotkeySelftest.h"

#include "core/Boot.h"
#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "desktop/Clipboard.h"
#include "desktop/HotkeyCenter.h"
#include "desktop/Shortcuts.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/RunReport.h"
#include "selfcheck/shared/WaitFor.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The waits: the first two cover the normal start (hot keys, engine), the others one rewrite.
constexpr auto look = 200ms;
constexpr auto hotkeysLimit = 30s;
constexpr auto engineLimit = 120s;
constexpr auto rewriteLimit = 180s;
// A clipboard text within these scalar counts is captured as it is; else the draft is seeded.
constexpr qsizetype usableMin = 50;
constexpr qsizetype usableMax = 30000;

const QString& prefix = HotkeySelftest::prefix;

qsizetype scalars(const QString& text)
{
    return Clipboard::scalars(text);
}

QString count(qsizetype n)
{
    return QString::number(n);
}

QString boardText()
{
    return Clipboard::board().text().value_or(QString());
}

void putOnBoard(const QString& text)
{
    Pasteboard& board = Clipboard::board();
    board.clear();
    board.setText(text);
}

QString hudKey()
{
    return Shortcuts::shared().lastHudKey().value_or(u"-"_s);
}

QString lastOutput()
{
    return AppModel::shared().lastCompletedOutput().value_or(QString());
}

QCoro::Task<void> stopEngine(int status)
{
    co_await AppModel::shared().shutdown();
    NativeLog::write(prefix + u"backend stopped, exiting "_s + QString::number(status));
}

QCoro::Task<void> report(QStringList failures)
{
    const int status = RunReport::exitStatus(failures);
    RunReport::Ending ending;
    ending.stopEngine = [status] { return stopEngine(status); };
    co_await RunReport::finish(prefix, std::move(failures), std::move(ending));
}

} // namespace

const QString& HotkeySelftest::draft()
{
    static const QString text = u"KIVO Vavad hotkey selftest draft. This paragraph exists only to give the mock "
                                u"engine something long enough to accept, so the capture and paste handlers can be "
                                u"exercised without a person pressing any keys at all."_s;
    return text;
}

void HotkeySelftest::start()
{
    DetachedTask::start(u"hotkey self-check"_s, run());
}

QCoro::Task<void> HotkeySelftest::run()
{
    AppModel& model = AppModel::shared();
    Shortcuts& shortcuts = Shortcuts::shared();
    // The desktop's clipboard is the user's: what it held goes back at the end. A private board
    // ("KIVO_SELFTEST_PASTEBOARD") belongs to this process alone and is left as it is.
    std::optional<Pasteboard::Snapshot> before;
    if (!Clipboard::isPrivate())
        before = Clipboard::board().snapshot();
    QStringList failures;

    // 1.
    NativeLog::write(prefix + u"begin (mock="_s + CheckText::flag(Boot::mock()) + u')');

    // 2. Hot keys: both tried, and both taken.
    const std::function<bool()> bothTried = [] {
        const QHash<QString, bool>& registered = HotkeyCenter::shared().registered();
        return registered.contains(u"capture"_s) && registered.contains(u"paste"_s);
    };
    const bool tried = co_await pollFor(bothTried, hotkeysLimit, look);
    const bool capture = HotkeyCenter::shared().registered().value(u"capture"_s, false);
    const bool paste = HotkeyCenter::shared().registered().value(u"paste"_s, false);
    NativeLog::write(prefix + u"hotkeys registered="_s + CheckText::flag(tried) + u" capture="_s
                     + CheckText::flag(capture) + u" paste="_s + CheckText::flag(paste));
    if (!tried)
        failures.append(u"hotkeys were never registered"_s);
    if (!capture)
        failures.append(u"capture hotkey did not register"_s);
    if (!paste)
        failures.append(u"paste hotkey did not register"_s);

    // 3. Engine.
    const std::function<bool()> engineReady = [&model] {
        return model.status() && model.status()->state == u"ready"_s;
    };
    const bool ready = co_await pollFor(engineReady, engineLimit, look);
    NativeLog::write(prefix + u"backend state="_s + (model.status() ? model.status()->state : u"-"_s) + u" ready="_s
                     + CheckText::flag(ready));
    if (!ready) {
        failures.append(u"the backend never became ready"_s);
        finish(std::move(failures), std::move(before));
        co_return;
    }

    // 4. The text to capture: the clipboard's own when it is usable, else the draft.
    const QString trimmed = boardText().trimmed();
    const qsizetype n = scalars(trimmed);
    QString testText;
    if (n >= usableMin && n <= usableMax) {
        testText = trimmed;
        NativeLog::write(prefix + u"using the "_s + count(n) + u" chars already on the clipboard"_s);
    } else {
        testText = draft();
        putOnBoard(testText);
        NativeLog::write(prefix + u"clipboard held "_s + count(n) + u" usable chars; seeded "_s
                         + count(scalars(testText)) + u" instead"_s);
    }

    // 5. First capture: the text is in the box and the rewrite has begun when the call returns.
    shortcuts.capture(u"selftest"_s, true);
    if (model.input() != testText)
        failures.append(u"the draft did not reach the input field"_s);
    if (!model.working())
        failures.append(u"no rewrite started"_s);

    // 6.
    const std::function<bool()> firstDone = [&model] {
        return !model.working() && model.lastCompletedOutput().has_value();
    };
    const bool finished = co_await pollFor(firstDone, rewriteLimit, look);
    NativeLog::write(prefix + u"rewrite finished="_s + CheckText::flag(finished) + u" output="_s
                     + count(scalars(lastOutput())) + u" chars"_s);
    if (!finished) {
        failures.append(u"the rewrite never finished"_s);
        finish(std::move(failures), std::move(before));
        co_return;
    }

    // 7. The mock engine keeps the given text at the end and adds in front of it.
    const QString output = lastOutput();
    if (!output.endsWith(testText))
        failures.append(u"the result does not contain the draft"_s);
    if (scalars(output) <= scalars(testText))
        failures.append(u"the result was not rewritten at all"_s);

    // 8. Nobody touched the clipboard: the end of the job put the result there.
    const QString atEnd = boardText();
    const QString endKey = hudKey();
    NativeLog::write(prefix + u"at the end of the rewrite the clipboard holds "_s + count(scalars(atEnd))
                     + u" chars, hud="_s + endKey);
    if (atEnd != output)
        failures.append(u"the clipboard does not hold the result when the rewrite finishes"_s);
    if (endKey != u"hud_done_manual"_s)
        failures.append(u"the done line was "_s + endKey + u", not hud_done_manual"_s);

    // 9. Paste, whatever the clipboard holds.
    putOnBoard(QString());
    shortcuts.pasteResult(u"selftest"_s, true);
    const QString pasted = boardText();
    NativeLog::write(prefix + u"clipboard now holds "_s + count(scalars(pasted)) + u" chars"_s);
    if (pasted != output)
        failures.append(u"the clipboard does not hold the result"_s);

    // 10. Second capture; the same text copied again mid-rewrite still counts as a new copy.
    putOnBoard(testText);
    shortcuts.capture(u"selftest"_s, true);
    if (!model.working())
        failures.append(u"the second rewrite did not start"_s);
    putOnBoard(testText);

    // 11. The result must not go over what was copied meanwhile.
    const std::function<bool()> secondDone = [&model] { return !model.working(); };
    const bool secondFinished = co_await pollFor(secondDone, rewriteLimit, look);
    const QString afterSecond = boardText();
    const QString secondKey = hudKey();
    NativeLog::write(prefix + u"second rewrite finished="_s + CheckText::flag(secondFinished)
                     + u"; the clipboard holds "_s + count(scalars(afterSecond)) + u" chars, hud="_s + secondKey);
    if (!secondFinished)
        failures.append(u"the second rewrite never finished"_s);
    if (afterSecond != testText)
        failures.append(u"the result was put over what was copied during the rewrite"_s);
    if (secondKey != u"hud_done_not_copied"_s)
        failures.append(u"the done line was "_s + secondKey + u", not hud_done_not_copied"_s);

    // 12.
    finish(std::move(failures), std::move(before));
}

void HotkeySelftest::finish(QStringList failures, std::optional<Pasteboard::Snapshot> before)
{
    // The user's clipboard as it was; the run's own texts go with it.
    if (before && Clipboard::board().snapshot() != *before) {
        Clipboard::board().restore(*before);
        NativeLog::write(prefix + u"clipboard put back as it was before the run"_s);
    }
    DetachedTask::start(u"hotkey self-check report"_s, report(std::move(failures)));
}
