// Long drafts: the engine's plan behind the split note, the question before a long job starts,
// and captured long text held in the window.
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "core/Units.h"
#include "core/UnitsTable.h"
#include "engine/Backend.h"
#include "model/Presenter.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Drafts shorter than this are never planned, noted or asked about.
constexpr qint64 planThreshold = 500;

// etaSec counts seconds: 180 gives "3".
QString minutes(const SplitPlan& plan)
{
    return QString::number(plan.etaSec / 60);
}

} // namespace

// Keeps at most one live request for the split note. A draft under the threshold, or a missing
// client, drops the request, its key and the note at once; otherwise a changed key cancels the old
// request and starts a new one.
void AppModel::scheduleSplitPlan()
{
    const qint64 count = Units::count(m_input, m_writingLang);
    if (count < planThreshold || !m_backend) {
        if (m_splitPlanTask) {
            m_splitPlanTask->cancel();
            m_splitPlanTask.reset();
        }
        // With the key gone, a draft that grows back to its earlier length is planned again
        // instead of being taken for unchanged.
        m_splitPlanKey.clear();
        setSplitNotePlan(std::nullopt);
        return;
    }
    // Only the length, the form and the language make a new request: editing a draft without
    // changing its count keeps the note.
    const QString form = inputForm();
    // For example, 812 units in form "draft" and language "ja" give "812|draft|ja".
    const QString key = QString::number(count) + u'|' + form + u'|' + m_writingLang;
    if (key == m_splitPlanKey)
        return;
    // Set before the answer is there, so further calls with the same three values do not start a
    // second request while this one is on its way.
    m_splitPlanKey = key;
    if (m_splitPlanTask)
        m_splitPlanTask->cancel();
    // The coroutine holds its own share of the handle, so it can still see its cancellation after
    // this member points to a newer one.
    m_splitPlanTask = std::make_shared<TaskHandle>(this);
    DetachedTask::start(u"split note plan"_s,
                        runSplitNotePlan(count, m_writingLang, form, m_panesEpoch, m_splitPlanTask));
}

QCoro::Task<void> AppModel::runSplitNotePlan(qint64 units, QString lang, QString form, int epoch,
                                             std::shared_ptr<TaskHandle> handle)
{
    QPointer<AppModel> self(this);
    // Typing on during this pause changes the key, which cancels the handle, so a burst of edits
    // ends in one request.
    co_await handle->sleep(rewriteTimings.splitPlanDebounce);
    if (handle->cancelled() || !self || !m_backend)
        co_return;
    std::optional<SplitPlan> plan;
    try {
        plan = co_await m_backend->plan(units, lang, form);
    } catch (const std::exception&) {
    }
    // The draft, the model or the panes may have changed during the request. Such a late answer is
    // dropped without touching the note, which may already belong to a newer request.
    if (handle->cancelled() || !self || m_panesEpoch != epoch)
        co_return;
    // A failed request leaves plan empty, so it takes the note away just as a plan of one part
    // does.
    if (plan && plan->parts >= 2)
        setSplitNotePlan(plan);
    else
        setSplitNotePlan(std::nullopt);
}

void AppModel::setSplitNotePlan(const std::optional<SplitPlan>& plan)
{
    // Listeners hear only of a real change, not of each answer that repeats the plan.
    if (plan == m_splitNotePlan)
        return;
    m_splitNotePlan = plan;
    emit changed();
}

std::optional<QString> AppModel::splitNoteText() const
{
    if (m_working || !m_splitNotePlan || m_splitNotePlan->parts <= 1)
        return std::nullopt;
    return m_strings.fill(u"split_note_pattern"_s, {{u"min"_s, minutes(*m_splitNotePlan)}});
}

// Gives no plan for a short text, a missing client, a failed request or panes that changed
// meanwhile. The callers cannot tell these cases apart.
QCoro::Task<std::optional<SplitPlan>> AppModel::splitPlan(qint64 units, QString form)
{
    if (!m_backend || units < planThreshold)
        co_return std::nullopt;
    QPointer<AppModel> self(this);
    const int epoch = m_panesEpoch;
    const QString lang = m_writingLang;
    std::optional<SplitPlan> plan;
    try {
        plan = co_await m_backend->plan(units, lang, form);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!self || m_panesEpoch != epoch)
        co_return std::nullopt;
    co_return plan;
}

QCoro::Task<std::optional<SplitPlan>> AppModel::hotkeySplitPlan(qint64 units)
{
    QPointer<AppModel> self(this);
    const int epoch = m_panesEpoch;
    // Announced before the request, so the pending start shows while the plan is awaited.
    m_startPending = true;
    emit changed();
    const std::optional<SplitPlan> plan = co_await splitPlan(units, u"draft"_s);
    if (!self)
        co_return std::nullopt;
    // If the epoch moved on, the flag is no longer this call's to clear.
    if (m_panesEpoch == epoch) {
        m_startPending = false;
        emit changed();
    }
    co_return plan;
}

QCoro::Task<bool> AppModel::confirmLongStart(qint64 units, QString form)
{
    QPointer<AppModel> self(this);
    const std::optional<SplitPlan> plan = co_await splitPlan(units, form);
    if (!self)
        co_return false;
    // The question is asked only on a plan that wants it: a failed plan request does not hold up
    // the start.
    if (!plan || !plan->confirm)
        co_return true;
    NativeLog::write(u"rewrite: "_s + QString::number(plan->parts) + u" parts, about "_s + minutes(*plan)
                     + u" min; asking before it starts"_s);
    const QString body = m_strings.fill(u"split_confirm_body_pattern"_s, {{u"min"_s, minutes(*plan)}});
    const QString title = m_strings.t(u"split_confirm_title"_s);
    const QString start = m_strings.t(u"split_confirm_start"_s);
    const QString cancel = m_strings.t(u"split_confirm_cancel"_s);
    co_return co_await askSplitQuestion(title, body, start, cancel);
}

QCoro::Task<bool> AppModel::askSplitQuestion(QString title, QString body, QString start, QString cancel)
{
    // Nobody to ask: nothing long starts unasked.
    if (!m_presenter)
        co_return false;
    co_return co_await m_presenter->askStartOrCancel(title, body, start, cancel, m_strings.language());
}

// Nothing is started here. The tab is set before the window comes forward, so it opens on the
// screen that holds the text.
void AppModel::holdLongText(const QString& text)
{
    if (offersInputForm())
        setChosenInputForm(u"draft"_s);
    setInput(text);
    if (m_tab != Tab::Rewrite)
        setTab(Tab::Rewrite);
    NativeLog::write(u"hotkey: a long text held in the input box, not started ("_s
                     + QString::number(Units::count(text, m_writingLang)) + u' ' + limits().unit + u')');
    if (m_presenter)
        m_presenter->showMainWindow();
}
