/*
 * Runs the capture path once against whatever application is in front and logs each result. After
 * the trust check it hides the program's own windows, counts down, tries the direct read and, only
 * if that gives nothing, the synthetic copy. The paste side is merely asked about. Both ways out
 * go through finish(), so the closing line is logged either way.
 */
#include "desktop/AXProbe.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "desktop/AXAccess.h"
#include "desktop/AXText.h"
#include "desktop/Clipboard.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/Keystrokes.h"
#include "platform/SyntheticKeys.h"

#include <QApplication>
#include <QCoroTimer>
#include <QWidget>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Seconds the user has to select text in another application.
constexpr int countdownSeconds = 10;

void finish(bool exitWhenDone)
{
    NativeLog::write(u"axprobe: done"_s);
    // Flushed before the exit is requested, so the last lines are not left to the shutdown.
    NativeLog::flush();
    if (exitWhenDone)
        QCoreApplication::exit(0);
}

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace

void AXProbe::start()
{
    DetachedTask::start(u"axprobe"_s, run());
}

QCoro::Task<void> AXProbe::run(bool exitWhenDone, std::chrono::milliseconds step)
{
    NativeLog::write(u"axprobe: begin — select text in another app now"_s);
    NativeLog::write(u"axprobe: "_s + AXAccess::diagnostics());
    // Checked before the windows are hidden and the countdown starts, since without key access
    // neither would serve a purpose.
    if (!AXAccess::trusted()) {
        NativeLog::write(u"axprobe: NOT TRUSTED for Accessibility. Grant it in System Settings > Privacy & Security > Accessibility and run this again."_s);
        finish(exitWhenDone);
        co_return;
    }

    // Out of the way, so the application used before is in front.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        window->hide();

    // Ten rounds, from 10 down to 1, each logging first and then waiting one step: about ten
    // seconds at the default 1000 ms. The wait is awaited, not blocking, so the event loop runs on
    // and the hiding can take effect.
    for (int n = countdownSeconds; n >= 1; --n) {
        const QString front = DesktopPlatform::keys()->frontApplication();
        NativeLog::write(u"axprobe: "_s + QString::number(n) + u"s — front="_s + (front.isEmpty() ? u"-"_s : front)
                         + u" held="_s + Keystrokes::heldModifierNames());
        co_await QCoro::sleepFor(step);
    }

    NativeLog::write(u"axprobe: --- reading the selection ---"_s);
    // Lengths only: the selection is the user's text and never goes into the log.
    if (const std::optional<QString> text = co_await AXText::selectedText()) {
        NativeLog::write(u"axprobe: path=axtext WOULD WORK — "_s + QString::number(Clipboard::scalars(*text))
                         + u" chars"_s);
    } else {
        // The copy really presses keys in the other application, unlike the direct read, so it is
        // kept as the second choice.
        NativeLog::write(u"axprobe: path=axtext gave nothing. Either nothing was selected, or this app does not expose AXSelectedText. Falling through to the synthetic ⌘C…"_s);
        if (const std::optional<QString> copied = co_await Clipboard::copySelectionFromFrontApp())
            NativeLog::write(u"axprobe: path=synthcopy WOULD WORK — "_s + QString::number(Clipboard::scalars(*copied))
                             + u" chars"_s);
        else
            NativeLog::write(u"axprobe: path=synthcopy failed at every tap too; ⌥C would fall back to the clipboard as it stands"_s);
    }

    NativeLog::write(u"axprobe: --- paste side (asked, not performed) ---"_s);
    NativeLog::write(u"axprobe: "_s + AXText::describePasteTarget());
    // Asked only after the read side, because a synthetic copy that worked has by then called
    // Keystrokes::remember(). Without a proven tap the line names "session" and says proven=false.
    const std::optional<QString> tap = Keystrokes::provenTap();
    NativeLog::write(u"axprobe: blind sends would use the "_s + tap.value_or(u"session"_s) + u" tap (proven="_s
                     + flag(tap.has_value()) + u')');
    finish(exitWhenDone);
}
