// Choosing documents and asking the engine for a plan.
#include "files/FilesFlow.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "engine/Backend.h"
#include "engine/answers/FilesRules.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

// What one plan request carries and what its answer is checked against.
struct FilesFlow::PlanAsk
{
    // Weak, so a client deleted between two asks reads as null in runPlan().
    QPointer<Backend> client;
    QStringList paths;
    QString lang;
    QString planID;
    // Set when the flow recently cancelled a reading itself; a "busy" refusal is then asked again
    // before it is shown.
    bool quiet = false;
    int epoch = 0;
    int ticket = 0;
    // Folders are not sent to the engine; takePlan() adds their rows to its answer.
    std::vector<FilesPlan::File> folders;
};

namespace {

// The refusal travels as a plan, so it is shown through m_plan and keeps busy() true until
// cleared.
FilesPlan refusedPlan(const QString& key)
{
    FilesPlan plan;
    plan.refusal = key;
    return plan;
}

// The row carries its error from the start, because the engine is not asked about folders.
FilesPlan::File folderRow(const QString& path)
{
    FilesPlan::File row;
    row.path = path;
    row.name = FilesRules::lastComponent(path);
    row.ext = FilesRules::dottedExtension(path);
    row.error = u"files_error_unsupported"_s;
    return row;
}

QString n(qsizetype count)
{
    return QString::number(count);
}

} // namespace

void FilesFlow::pick()
{
    if (!canStart())
        return;
    if (host.showRewriteTab)
        host.showRewriteTab();
    if (!showOpenPanel) {
        NativeLog::write(u"files: no open panel in this build; nothing to choose from"_s);
        return;
    }
    const std::optional<FilesInfo> block = info();
    // The status may have no files block, for instance when a self-check forces the feature on, so
    // default extensions stand in.
    pickFilter = std::make_unique<FilesPickFilter>(block ? block->exts : FilesInfo::defaultExts());
    const QString title = host.strings().t(u"files_pick_title"_s);
    const int captured = m_epoch;
    QPointer<FilesFlow> self(this);
    auto done = [self, captured](bool accepted, QList<QUrl> urls) {
        if (self) {
            // Done for a dismissed panel too, before the early return, so neither member outlasts
            // the choice.
            self->pickFilter.reset();
            self->openPanel.clear();
        }
        // A sign-out while the panel was up drops the choice.
        if (!accepted || !self || self->m_epoch != captured)
            return;
        self->picked(urls);
    };
    openPanel = showOpenPanel(*pickFilter, title, std::move(done));
}

void FilesFlow::picked(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    // Asked again because a rewrite, a job or another plan may have begun while the panel was
    // open.
    if (canStart()) {
        ask(urls);
        return;
    }
    // The refusal is shown only when no plan is up or being read, so it cannot overwrite one.
    if ((host.isWorking() || host.isStartPending()) && !m_plan && !m_planPending) {
        NativeLog::write(u"files: "_s + n(urls.size()) + u" file(s) picked while a rewrite runs; not read (status_busy)"_s);
        setPlan(refusedPlan(u"status_busy"_s));
        return;
    }
    NativeLog::write(u"files: "_s + n(urls.size()) + u" file(s) picked when nothing can be started; not read"_s);
}

void FilesFlow::ask(const QList<QUrl>& urls)
{
    QList<QUrl> local;
    for (const QUrl& url : urls) {
        // URLs that name no local file, such as a dragged web address, are dropped without a
        // message.
        if (url.isLocalFile())
            local.append(url);
    }
    // Tested here as well as in picked(), since dropped URLs need not come through the panel.
    if (!canStart() || local.isEmpty() || !host.client())
        return;

    QStringList files;
    std::vector<FilesPlan::File> folders;
    for (const QUrl& url : local) {
        const QString path = url.toLocalFile();
        const QFileInfo entry(path);
        // A path that does not exist goes with the files, leaving the verdict on it to the engine.
        if (entry.exists() && entry.isDir())
            folders.push_back(folderRow(path));
        else
            files.append(path);
    }
    // With folders alone the plan is built here: no request is sent and nothing becomes pending.
    if (files.isEmpty()) {
        NativeLog::write(u"files: "_s + n(qsizetype(folders.size())) + u" folder(s) only; nothing to read"_s);
        FilesPlan plan;
        plan.files = std::move(folders);
        setPlan(std::move(plan));
        return;
    }

    PlanAsk ask;
    ask.client = host.client();
    ask.paths = files;
    ask.lang = host.writing();
    setPlanPending(true);
    ask.epoch = m_epoch;
    // If the counter was 4, both it and this request now carry 5, so an answer still due for 4 no
    // longer matches.
    ask.ticket = ++m_planTicket;
    planID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    ask.planID = *planID;
    // With the default window of 5 s, a cancel at 100.0 makes an ask at 104.0 quiet and one at
    // 106.0 not. Without an earlier cancel it is false.
    ask.quiet = ownPlanCancelAt && uptime() - *ownPlanCancelAt <= timings.quietWindowSeconds;
    ask.folders = folders;
    QString line = u"files: plan for "_s + n(files.size()) + u" file(s)"_s;
    if (!folders.empty())
        line += u", "_s + n(qsizetype(folders.size())) + u" folder(s) left out"_s;
    NativeLog::write(line);
    // Set before the coroutine is created, which may run straight through to takePlan() and clear
    // it.
    m_planTask = true;
    DetachedTask::start(u"files plan"_s, runPlan(std::move(ask)));
}

QCoro::Task<void> FilesFlow::runPlan(PlanAsk ask)
{
    QPointer<FilesFlow> self(this);
    bool firstBusy = true;
    double deadline = 0;
    QString key;
    // Every repeated ask sends the same id, so a single cancel names the reading whichever ask
    // began it.
    const std::optional<QString> id = ask.planID;
    for (;;) {
        std::optional<FilesPlan> answer;
        // Reset in each round, so a request without an answer is not reported with the previous
        // round's "busy".
        key = u"status_error_generic"_s;
        try {
            if (!ask.client)
                throw APIError::generic(0);
            answer = co_await ask.client->filesPlan(ask.paths, ask.lang, id);
        } catch (const APIError& refusal) {
            key = errorKey(refusal.key);
        } catch (...) {
            // No answer, or one that does not read as a plan.
        }
        if (!self)
            co_return;
        if (answer) {
            takePlan(ask, std::move(*answer), false);
            co_return;
        }
        if (key != u"status_busy"_s || !ask.quiet)
            break;
        // The engine is still letting the reading we cancelled go: ask again quietly for a while.
        const double now = uptime();
        // The deadline is fixed once, at the first "busy". With the default 5 s, a refusal at
        // 100.0 gives 105.0; asks then repeat after 250 ms pauses, and the first "busy" seen at
        // 105.0 or later is shown.
        if (firstBusy && deadline == 0) {
            deadline = now + timings.quietDeadlineSeconds;
            NativeLog::write(u"files: the server is still letting the last reading go (busy); asking again quietly"_s);
        }
        if (deadline <= now) {
            NativeLog::write(u"files: still busy "_s + QString::number(timings.quietDeadlineSeconds)
                             + u" s after the reading was let go; said as it is"_s);
            break;
        }
        co_await QCoro::sleepFor(timings.quietReask);
        if (!self)
            co_return;
        // Let go during the pause: asking again would start a reading nobody waits for. takePlan()
        // sees the same mismatch, counts the answer as dropped and does not show the refusal.
        if (m_epoch != ask.epoch || m_planTicket != ask.ticket) {
            takePlan(ask, refusedPlan(key), false);
            co_return;
        }
        firstBusy = false;
    }
    // This key means that the reading was stopped, so takePlan() ends the pending state without
    // showing a refusal.
    const bool stopped = key == u"files_plan_cancelled"_s;
    if (!stopped)
        NativeLog::write(u"files: plan refused ("_s + key + u")"_s);
    takePlan(ask, refusedPlan(key), stopped);
}

void FilesFlow::takePlan(const PlanAsk& ask, FilesPlan plan, bool stopped)
{
    // Returns before touching anything but the drop count, because m_planTask and planID may by
    // now belong to a newer request.
    if (m_epoch != ask.epoch || m_planTicket != ask.ticket) {
        ++droppedPlanAnswers;
        NativeLog::write(u"files: the plan's answer came after it was let go; dropped"_s
                         + (stopped ? u" (the server stopped reading)"_s : QString()));
        return;
    }
    m_planTask = false;
    planID.reset();
    // Cleared ahead of the exits below, so a stopped or unshown plan does not leave the flow
    // pending.
    setPlanPending(false);
    if (stopped) {
        NativeLog::write(u"files: the server let the reading of the files go (files_plan_cancelled); nothing is asked"_s);
        return;
    }
    // A rewrite can begin after ask() made its checks; the plan is then discarded, not kept for
    // later.
    if (host.isWorking() || host.isStartPending()) {
        NativeLog::write(u"files: the plan came while a rewrite runs; not shown"_s);
        return;
    }
    // Folder rows go after the engine's rows; a refusal stays without rows.
    if (!plan.refusal)
        plan.files.insert(plan.files.end(), ask.folders.begin(), ask.folders.end());
    setPlan(std::move(plan));
}

void FilesFlow::cancelPlan()
{
    if (!m_planPending)
        return;
    // Raised before changed() is sent, so the reading already counts as let go when listeners
    // react. planID is kept, since tellServerPlanCancelled() needs it.
    ++m_planTicket;
    m_planTask = false;
    setPlanPending(false);
    NativeLog::write(u"files: the reading of the files was cancelled before the question"_s);
    tellServerPlanCancelled();
}

void FilesFlow::tellServerPlanCancelled()
{
    if (!planID)
        return;
    Backend* client = host.client();
    if (!client)
        return;
    const QString id = *planID;
    // Taken out at once, so the same plan is not cancelled twice.
    planID.reset();
    // Starts the quiet window that ask() measures, counted from the sending of the cancel and not
    // from its answer.
    ownPlanCancelAt = uptime();
    // Client and id are parameters, not captures, because the coroutine outlives this lambda
    // object.
    const auto tell = [](QPointer<Backend> client, QString id) -> QCoro::Task<void> {
        try {
            if (!client)
                throw APIError::generic(0);
            const int status = co_await client->filesPlanCancel(id);
            if (status == 200)
                NativeLog::write(u"files: the server was told to stop reading the files"_s);
            else if (status == 404)
                NativeLog::write(u"files: the server has no plan cancel (404, an older one); its answer is dropped"_s);
            else
                NativeLog::write(u"files: the plan cancel was answered "_s + QString::number(status)
                                 + u"; its answer is dropped all the same"_s);
        } catch (const APIError& refusal) {
            NativeLog::write(u"files: the plan cancel was not sent ("_s + refusal.key + u")"_s);
        } catch (...) {
            NativeLog::write(u"files: the plan cancel was not sent (no answer)"_s);
        }
    };
    DetachedTask::start(u"files plan cancel"_s, tell(QPointer<Backend>(client), id));
}
