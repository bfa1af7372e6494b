// The Accessibility routes of capture and paste, on the application's own window: the selection
// of its first text view read back, then replaced, through the accessibility service.
#include "selfcheck/live/V2Selftest.h"

#include "selfcheck/live/V2SelftestRun.h"

#include "core/NativeLog.h"
#include "desktop/AXAccess.h"
#include "desktop/AXText.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/MainWindow.h"
#include "model/AppModel.h"
#include "platform/AccessibleText.h"
#include "selfcheck/shared/CheckText.h"

#include <QClipboard>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace V2SelftestText;

namespace {

const QString draft = u"ax route check: alpha bravo charlie delta"_s;
const QString selected = u"bravo"_s;
const QString replacement = u"ZULU"_s;
// Put into the PRIMARY selection after "bravo" was selected: a read that falls back to PRIMARY
// instead of asking the accessibility service gives this, not "bravo".
const QString primaryDecoy = u"primary decoy"_s;
// Time for the box to show the new text, then for the selection to reach the service.
constexpr auto showPause = 400ms;
constexpr auto selectPause = 200ms;
constexpr auto writePause = 200ms;
// A window that just showed is announced on the accessibility bus a little later; a busy machine
// may take longer than the pauses above.
constexpr auto announceLimit = 5s;
constexpr auto announceLook = 100ms;
// The skip line quotes this many characters of what the view shows.
constexpr qsizetype quotedCharacters = 30;

const QString& prefix = V2Selftest::prefix;

QString viewText(QAbstractScrollArea* view)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(view))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(view))
        return rich->toPlainText();
    return {};
}

void select(QAbstractScrollArea* view, qsizetype start, qsizetype length)
{
    const auto range = [&](QTextCursor cursor) {
        cursor.setPosition(int(start));
        cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
        return cursor;
    };
    if (auto* plain = qobject_cast<QPlainTextEdit*>(view))
        plain->setTextCursor(range(plain->textCursor()));
    else if (auto* rich = qobject_cast<QTextEdit*>(view))
        rich->setTextCursor(range(rich->textCursor()));
}

// Until the service sees a selection in the focused element, or the limit has passed.
QCoro::Task<void> waitForAnnouncedSelection()
{
    const std::shared_ptr<AccessibleText> service = DesktopPlatform::accessibility();
    const auto deadline = std::chrono::steady_clock::now() + announceLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        const AccessibleText::Read read = co_await service->selectedText();
        if (read.text)
            co_return;
        co_await QCoro::sleepFor(announceLook);
    }
}

QString firstCharacters(const QString& text, qsizetype n)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

QAbstractScrollArea* V2Selftest::firstTextView(QWidget* view)
{
    if (!view)
        return nullptr;
    if (qobject_cast<QPlainTextEdit*>(view) || qobject_cast<QTextEdit*>(view))
        return static_cast<QAbstractScrollArea*>(view);
    const QObjectList children = view->children();
    for (QObject* child : children) {
        // A hidden widget stands for a view that is not in the window at all (the key-point
        // fields while the draft is typed, the other tab).
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || widget->isHidden())
            continue;
        if (QAbstractScrollArea* found = firstTextView(widget))
            return found;
    }
    return nullptr;
}

QCoro::Task<QStringList> V2Selftest::checkAccessibilityRoutes()
{
    AppModel& model = AppModel::shared();
    // 1, 2.
    NativeLog::write(prefix + u"ax "_s + AXAccess::diagnostics());
    if (!co_await AXAccess::selectionServiceEnabled()) {
        NativeLog::write(prefix + u"not trusted for Accessibility; skipping the AXSelectedText checks"_s);
        co_return QStringList();
    }
    // 3.
    QMainWindow* window = MainWindow::window();
    if (!window) {
        NativeLog::write(prefix + u"no window to focus; skipping the AX checks"_s);
        co_return QStringList();
    }
    // 4.
    window->raise();
    window->activateWindow();
    QAbstractScrollArea* view = firstTextView(window->centralWidget());
    if (!view) {
        NativeLog::write(prefix + u"no NSTextView in the window; skipping the AX checks"_s);
        co_return QStringList();
    }
    const QPointer<QAbstractScrollArea> guard(view);

    // 5, 6.
    view->setFocus(Qt::OtherFocusReason);
    const QString before = model.input();
    model.setInput(draft);
    co_await QCoro::sleepFor(showPause);

    // 7.
    const QString shown = guard ? viewText(guard) : QString();
    if (shown != draft) {
        NativeLog::write(prefix + u"the text view did not take the draft ("_s
                         + quoted(firstCharacters(shown, quotedCharacters)) + u"); skipping the AX checks"_s);
        model.setInput(before);
        co_return QStringList();
    }

    // 8.
    select(guard, draft.indexOf(selected), selected.size());
    co_await QCoro::sleepFor(selectPause);
    co_await waitForAnnouncedSelection();
    // Selecting also set PRIMARY to "bravo"; it now holds other text of this window's own.
    QGuiApplication::clipboard()->setText(primaryDecoy, QClipboard::Selection);
    NativeLog::write(prefix + u"the PRIMARY selection now holds "_s + quoted(primaryDecoy));

    // 9.
    QStringList failures;
    const std::optional<QString> read = co_await AXText::selectedText();
    const QString readText = read ? quoted(*read) : u"nil"_s;
    NativeLog::write(prefix + u"AXSelectedText read back "_s + readText);
    if (read != selected)
        failures.append(u"AXSelectedText read "_s + readText + u" where "_s + quoted(selected) + u" was selected"_s);

    // 10, 11.
    const bool written = co_await AXText::replaceSelection(replacement);
    co_await QCoro::sleepFor(writePause);
    const QString now = guard ? viewText(guard) : QString();
    NativeLog::write(prefix + u"AXSelectedText write returned "_s + CheckText::flag(written) + u", the view now reads "_s
                     + quoted(now));

    // 12.
    if (!written)
        failures.append(u"writing AXSelectedText was refused"_s);
    QString expected = draft;
    expected.replace(selected, replacement);
    if (now != expected)
        failures.append(u"writing AXSelectedText did not replace the selection"_s);

    // 13, 14.
    NativeLog::write(prefix + u"ax routes checked, "_s + QString::number(failures.size()) + u" problems"_s);
    model.setInput(before);
    co_return failures;
}
