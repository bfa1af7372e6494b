#pragma once

#include "core/TextDiff.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractScrollArea;
class QWidget;

// The rewrite-job self-check run ("--v2-selftest"): the text diff on a fixed table, the
// Accessibility read and write of a selection on the application's own window, then against the
// engine of the normal start a style switch, a long rewrite watched while it grows, a cancel, a
// finished job with its diff, a hand correction, the history, the Services entry and the login
// item. Ends the process with status 0 or 1 after stopping that engine.
class V2Selftest
{
public:
    V2Selftest() = delete;

    static inline const QString prefix = QStringLiteral("v2selftest: ");

    // Four numbered paragraphs, 1530 characters: long enough to be cut into parts.
    static const QString& longDraft();
    // The second draft, and the text of the Services entry (190 characters).
    static const QString& servicesSentence();

    // Begins the run on the event loop and returns at once.
    static void start();

    // --- The checks made before the engine is needed -------------------------------------------

    // The diff rules on the fixed table; logs the summary line and answers the failures.
    static QStringList checkDiffTable();
    // The same rules on any diff (tests hand in broken ones).
    using Diff = std::function<QList<TextDiff::Run>(const QString& from, const QString& to)>;
    static QStringList diffTableFailures(const Diff& diff);

    // The accessibility read and write of a selection in the window's first text view; skipped
    // (no failure) without the service, a window or a text view. Puts the input box back.
    static QCoro::Task<QStringList> checkAccessibilityRoutes();
    // The first plain or rich text editor below the widget, depth first in child order, passing
    // over hidden widgets.
    static QAbstractScrollArea* firstTextView(QWidget* view);

    // Looks at the condition every 100 ms until it holds or the seconds have passed, then once
    // more; answers the last look.
    static QCoro::Task<bool> waitFor(double seconds, std::function<bool()> condition);

private:
    struct Run;

    static QCoro::Task<void> run();
    // The steps after the engine is ready; each answers false when the run must end.
    static QCoro::Task<void> switchStyle(Run& r);
    static QCoro::Task<bool> longRewriteAndCancel(Run& r);
    static QCoro::Task<bool> finishedJob(Run& r);
    static QCoro::Task<void> handCorrection(Run& r);
    static QCoro::Task<void> servicesAndLoginItem(Run& r);
    // Reports, stops the engine and ends the process.
    static void finish(QStringList failures);
    // Ends the run early: the failures so far and the one that ends it.
    static void endWith(Run& r, const QString& text);
};
