// The capture road: the selection of the front application, its checks, and the start of a
// hot-key rewrite.
#include "desktop/Shortcuts.h"

#include "core/DetachedTask.h"
#include "core/Fmt.h"
#include "core/NativeLog.h"
#include "core/Units.h"
#include "core/UnitsTable.h"
#include "desktop/AXAccess.h"
#include "desktop/AXText.h"
#include "desktop/Clipboard.h"
#include "engine/answers/SplitPlan.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "platform/Pasteboard.h"

using namespace Qt::StringLiterals;

namespace {

// From this many units on, the engine's plan is asked before a captured text starts.
constexpr qint64 planFromUnits = 500;
constexpr int secondsPerMinute = 60;

} // namespace

// Returns true when the request must stop, having shown and logged the refusal itself, so callers
// only return. It runs at capture, again in ingest and once more after a plan, because the model
// can become busy while a request waits.
bool Shortcuts::refuseWhenBusy(const QString& logLine)
{
    // An open hand correction counts: a captured text would replace the box and drop it.
    if (!m_model.working() && !m_model.startPending() && !m_model.files().busy() && !m_model.isEditing())
        return false;
    hudKey(u"hud_busy"_s);
    NativeLog::write(logLine);
    return true;
}

void Shortcuts::capture(const QString& source, bool manualOnly)
{
    NativeLog::write(u"capture: requested from "_s + source + u" | "_s + AXAccess::diagnostics());
    if (refuseWhenBusy(u"capture: refused, a rewrite or a file job is under way"_s))
        return;
    DetachedTask::start(u"capture"_s, runCapture(source, manualOnly));
}

// Tries the sources in order: text access, then a synthetic copy, then the clipboard as it stands.
// The source is taken by value because the coroutine outlives the caller's references.
QCoro::Task<void> Shortcuts::runCapture(QString source, bool manualOnly)
{
    // The controller may be destroyed during a wait, so this pointer is tested after each co_await
    // before a member is touched.
    QPointer<Shortcuts> self(this);
    ++m_requestsRunning;
    std::optional<QString> text;
    QString path = u"clipboard"_s;
    if (!manualOnly && AXAccess::trusted()) {
        text = co_await AXText::selectedText();
        if (!self)
            co_return;
        path = u"axtext"_s;
        // Only a missing answer leads to the synthetic copy. An empty but present text is kept,
        // and ingest then reports it as nothing to take.
        if (!text) {
            text = co_await Clipboard::copySelectionFromFrontApp();
            if (!self)
                co_return;
            path = u"synthcopy"_s;
        }
        // Both reads gave nothing, so the log must name the clipboard, which is read below.
        if (!text)
            path = u"clipboard"_s;
    } else {
        explainAX(false);
    }
    if (!text)
        text = Clipboard::board().text().value_or(QString());
    --m_requestsRunning;
    NativeLog::write(u"capture: path="_s + path + u" chars="_s + QString::number(Clipboard::scalars(*text)));
    ingest(*text, source, manualOnly);
}

// Trims, measures and checks the text, then starts it directly or after a plan. Lengths equal to
// rewriteMin or rewriteMax pass.
void Shortcuts::ingest(const QString& text, const QString& source, bool manualOnly)
{
    const QString refusedLine = source + u": refused, a rewrite or a file job is under way"_s;
    if (refuseWhenBusy(refusedLine))
        return;
    const QString trimmed = text.trimmed();
    // Taken after a possible synthetic copy and before the plan is asked, so jobFinished compares
    // against the clipboard as it was here: a change during the plan wait also counts as a change.
    const int mark = Clipboard::board().changeCount();
    if (trimmed.isEmpty()) {
        hudKey(u"hud_clipboard_empty"_s);
        NativeLog::write(source + u": nothing to take"_s);
        return;
    }
    const UnitsTable limits = m_model.limits();
    const qint64 n = Units::count(trimmed, m_model.writingLang());
    const QString measure = QString::number(n) + u' ' + limits.unit;
    if (n < limits.rewriteMin) {
        hudKey(u"input_too_short"_s);
        NativeLog::write(source + u": "_s + measure + u", too short"_s);
        return;
    }
    if (n > limits.rewriteMax) {
        hudKey(m_model.unitKey(u"input_too_long"_s));
        NativeLog::write(source + u": "_s + measure + u", too long"_s);
        return;
    }
    // At 499 units the text starts at once; at 500 the plan is asked first, if there is a backend.
    if (n >= planFromUnits && m_model.backend()) {
        DetachedTask::start(u"capture start"_s,
                            startAfterPlan(m_model.hotkeySplitPlan(n), trimmed, n, source, manualOnly, mark));
        return;
    }
    startRewrite(trimmed, n, source, manualOnly, mark);
}

QCoro::Task<void> Shortcuts::startAfterPlan(QCoro::Task<std::optional<SplitPlan>> planTask, QString text,
                                            qint64 units, QString source, bool manualOnly, int mark)
{
    QPointer<Shortcuts> self(this);
    ++m_requestsRunning;
    const std::optional<SplitPlan> plan = co_await std::move(planTask);
    if (!self)
        co_return;
    --m_requestsRunning;
    // The model may have moved on while the plan was asked.
    if (refuseWhenBusy(source + u": refused, a rewrite or a file job is under way"_s))
        co_return;
    // Without a plan the text starts as a short one would; only a plan that asks for confirmation
    // holds it back.
    if (plan && plan->confirm) {
        m_model.holdLongText(text);
        hudKey(u"hud_split_confirm"_s);
        // Whole minutes, rounded down: an etaSec of 150 is logged as 2 min, and 45 as 0.
        NativeLog::write(source + u": "_s + QString::number(units) + u' ' + m_model.limits().unit + u", about "_s
                         + QString::number(plan->etaSec / secondsPerMinute) + u" min in "_s
                         + QString::number(plan->parts) + u" parts; held in the window, not started"_s);
        co_return;
    }
    startRewrite(text, units, source, manualOnly, mark);
}

void Shortcuts::startRewrite(const QString& text, qint64 units, const QString& source, bool manualOnly, int mark)
{
    const QString unit = m_model.limits().unit;
    // Set first: a refusal decided at once ends the job before the start returns.
    const bool previousManual = m_lastCaptureForcedManual;
    const std::optional<int> previousMark = m_pasteboardMarkAtCapture;
    m_lastCaptureForcedManual = manualOnly;
    m_pasteboardMarkAtCapture = mark;
    // With 4 ends counted so far, a job that ends inside the start call makes it 5, and the method
    // then returns without the started notice, which would otherwise follow the refusal's own.
    const quint64 finishedBefore = m_jobsFinished;
    if (!m_model.startHotkeyRewrite(text)) {
        // The job was not taken, so the values from before this attempt are put back for
        // jobFinished.
        m_lastCaptureForcedManual = previousManual;
        m_pasteboardMarkAtCapture = previousMark;
        hudKey(u"status_error_generic"_s);
        NativeLog::write(source + u": the backend would not take the job"_s);
        return;
    }
    // A job refused before anything was sent has shown its own notice already.
    if (m_jobsFinished != finishedBefore)
        return;
    const QString key = unit == u"words"_s ? u"hud_started_pattern_words"_s : u"hud_started_pattern"_s;
    const QString shown = m_model.strings().fill(key, {{u"n"_s, Fmt::integer(units)}});
    notify(shown, true);
    NativeLog::write(u"hud: \""_s + shown + u'"');
    NativeLog::write(source + u": "_s + QString::number(units) + u' ' + unit + u" sent"_s);
}
