// The rule that a reopen after the close button brings the one main window back and never makes
// a second one.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "desktop/MainWindow.h"
#include "platform/ReopenRequest.h"
#include "selfcheck/shared/WaitFor.h"

#include <QApplication>
#include <QCoroTimer>
#include <QMainWindow>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds look = 200ms;
constexpr std::chrono::seconds hideLimit = 2s;
constexpr std::chrono::seconds reopenLimit = 5s;
// Time for a second window to appear once the first came back.
constexpr std::chrono::seconds secondWindowGrace = 2s;

} // namespace

// Hidden windows are found as well, because topLevelWidgets() lists them too; callers that want
// shown ones must test that themselves. An empty title matches nothing.
QList<QWidget*> ShotsSelftest::windowsTitled(const QString& title)
{
    QList<QWidget*> found;
    if (title.isEmpty())
        return found;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (MainWindow::isMainWindow(window) && window->windowTitle() == title)
            found.append(window);
    }
    return found;
}

// No answer is awaited, so a logged send does not prove that a window came back; callers poll for
// that.
void ShotsSelftest::sendReopenToSelf()
{
    const std::optional<QString> error = ReopenRequest::sendNoReply(MainWindow::reopenServiceName());
    NativeLog::write(error ? prefix + u"reopen to self failed: "_s + *error : prefix + u"sent reopen to self"_s);
}

QCoro::Task<void> ShotsSelftest::reopenKeepsOneWindow(QMainWindow* window)
{
    // The window may be destroyed while this coroutine is suspended, and the guarded pointer then
    // turns null instead of dangling. The title is copied up front for the same reason.
    const QPointer<QMainWindow> watched(window);
    const QString title = window->windowTitle();
    const qsizetype before = windowsTitled(title).size();

    // The close button's own path: the application's close handling only hides the window.
    window->close();
    // A destroyed window counts as gone here but can never count as shown below, so a replacement
    // window does not satisfy the check.
    const std::function<bool()> hidden = [watched] { return !watched || !watched->isVisible(); };
    // The reopen must wait for this, or the next poll could see the window still open and take it
    // for one that came back.
    const bool hid = co_await pollFor(hidden, hideLimit, look);

    sendReopenToSelf();
    const std::function<bool()> shown = [watched] { return watched && watched->isVisible(); };
    const bool cameBack = co_await pollFor(shown, reopenLimit, look);
    // The count waits a little longer, since a second window may turn up only after the first is
    // back.
    co_await QCoro::sleepFor(secondWindowGrace);

    const QList<QWidget*> after = windowsTitled(title);
    qsizetype visible = 0;
    for (const QWidget* w : after)
        visible += w->isVisible() ? 1 : 0;
    // One window before and two after fails even if just one of them is visible. A window that
    // never hid fails as well, though all three counts may then read 1.
    const bool holds = hid && cameBack && before == 1 && after.size() == 1 && visible == 1;
    NativeLog::write(prefix + u"a reopen after the red button brings the one window back and opens no second one "_s
                     + u"(windows titled \""_s + title + u"\": before "_s + QString::number(before) + u", after "_s
                     + QString::number(after.size()) + u", shown "_s + QString::number(visible) + u"): "_s
                     + (holds ? u"true"_s : u"false"_s));
    if (!holds)
        failures.append(u"reopen: "_s + QString::number(before) + u" window(s) before, "_s
                        + QString::number(after.size()) + u" after the Dock icon, "_s + QString::number(visible)
                        + u" shown (want one, shown)"_s);
}
