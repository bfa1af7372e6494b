/*
 * Gives the selftest legs their shared tools: a polled wait, filler text of an exact length,
 * searches through widgets and windows, a filter for missing keys and a picture of the main
 * window. The wait and the picture are coroutines that sleep without blocking the event loop, so
 * the application goes on working meanwhile. The picture takes the first window contentWindows
 * finds, can scroll its tallest area to the end, and gives up quietly when there is no folder,
 * window or image.
 */
#include "selfcheck/onboarding/V3Selftest.h"

#include "core/FileKeys.h"
#include "core/NativeLog.h"
#include "desktop/MainWindow.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoroTimer>
#include <QDir>
#include <QMainWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString fillerSentence = u"This is filler for the onboarding selftest, long enough to clear the floor the window "
                               u"puts under a piece and short enough to read. "_s;

// The scroll areas of a tree, the view itself first, depth-first.
void collectScrolls(QWidget* view, QList<QAbstractScrollArea*>& into)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view))
        into.append(area);
    // Direct children only, since the recursion goes deeper itself; a search of the whole tree at
    // each level would list nested areas more than once.
    const QList<QWidget*> children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        collectScrolls(child, into);
}

// The height of what an area scrolls over: its viewport plus the range it can scroll.
int contentHeight(const QAbstractScrollArea* area)
{
    const QScrollBar* bar = area->verticalScrollBar();
    // With a viewport of 600 and a bar running from 0 to 900 this gives 1500.
    return area->viewport()->height() + (bar ? bar->maximum() - bar->minimum() : 0);
}

} // namespace

QCoro::Task<bool> V3Selftest::waitFor(double seconds, std::function<bool()> condition)
{
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    while (std::chrono::steady_clock::now() < deadline) {
        // Tested before the first sleep, so a condition that already holds costs no delay. What
        // the condition captures by reference must outlive the wait.
        if (condition())
            co_return true;
        co_await QCoro::sleepFor(100ms);
    }
    // One last test after the deadline catches a change during the final sleep; with 0 seconds it
    // is the only test.
    co_return condition();
}

QString V3Selftest::filler(qint64 n)
{
    QList<char32_t> scalars;
    // Counted in code points, not UTF-16 units. Whole sentences are appended until there are
    // enough, then the surplus is cut. The sentence must not be empty, or the loop would not end.
    const QList<uint> sentence = fillerSentence.toUcs4();
    while (scalars.size() < n) {
        for (uint scalar : sentence)
            scalars.append(char32_t(scalar));
    }
    // A negative n skips the loop and is raised to 0 here, giving an empty string.
    scalars.resize(std::max<qint64>(n, 0));
    return QString::fromUcs4(scalars.constData(), scalars.size());
}

QWidget* V3Selftest::firstTextView(QWidget* view)
{
    if (!view)
        return nullptr;
    // The view itself is tried before its children, and read-only editors are passed over though
    // their children are still searched.
    if (auto* text = qobject_cast<QTextEdit*>(view); text && !text->isReadOnly())
        return text;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(view); plain && !plain->isReadOnly())
        return plain;
    const QList<QWidget*> children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // A hidden view is not one the user could type into (the key-point fields under a draft).
        if (child->isHidden())
            continue;
        if (QWidget* found = firstTextView(child))
            return found;
    }
    return nullptr;
}

QList<QMainWindow*> V3Selftest::contentWindows()
{
    QList<QMainWindow*> windows;
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    for (QWidget* widget : all) {
        // The cast below checks nothing itself and relies on isMainWindow having accepted the
        // widget.
        if (MainWindow::isMainWindow(widget) && widget->isVisible())
            windows.append(static_cast<QMainWindow*>(widget));
    }
    return windows;
}

QStringList V3Selftest::countedMissing(const QStringList& missing)
{
    QStringList counted;
    for (const QString& key : missing) {
        // Keys still listed as pending are left out; the others keep their order.
        if (!FileKeys::pending().contains(key))
            counted.append(key);
    }
    return counted;
}

QCoro::Task<void> V3Selftest::shot(QString name, bool bottom)
{
    const QString folder = qEnvironmentVariable("KIVO_SELFTEST_SHOTS");
    if (folder.isEmpty())
        co_return;
    const QList<QMainWindow*> windows = contentWindows();
    if (windows.isEmpty() || !windows.first()->centralWidget())
        co_return;
    // The window can be closed during the sleeps, so it is held weakly and tested again after each
    // of them.
    QPointer<QMainWindow> window = windows.first();
    co_await QCoro::sleepFor(800ms);
    if (!window || !window->centralWidget())
        co_return;
    if (bottom) {
        QList<QAbstractScrollArea*> areas;
        collectScrolls(window->centralWidget(), areas);
        QAbstractScrollArea* tallest = nullptr;
        for (QAbstractScrollArea* area : areas) {
            // On a tie the earlier area stays, which is the outer one when the two are nested.
            if (!tallest || contentHeight(area) > contentHeight(tallest))
                tallest = area;
        }
        if (tallest && tallest->verticalScrollBar()) {
            tallest->verticalScrollBar()->setValue(tallest->verticalScrollBar()->maximum());
            co_await QCoro::sleepFor(400ms);
            if (!window || !window->centralWidget())
                co_return;
        }
    }
    const QPixmap picture = window->centralWidget()->grab();
    if (picture.isNull())
        co_return;
    // Plain write that replaces a picture of the same name; a failed write is not the run's.
    picture.save(QDir(folder).filePath(name + u".png"_s), "PNG");
    NativeLog::write(prefix + u"shot "_s + name);
}
