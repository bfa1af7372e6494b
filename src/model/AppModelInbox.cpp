// The two steps that end a status pass: the guide decision for the signed-in account, and the
// intake of a text an AI application left in the engine's inbox; and the user's own take of a
// text that waits.
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/Units.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/HeldInbox.h"
#include "model/KeypointFieldsModel.h"
#include "model/Presenter.h"
#include "training/GuideRules.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QPointer>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

// The guide's error while the engine loads the account that signed in.
const QString accountLoadingKey = u"onb_account_loading"_s;

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// User-perceived characters.
qsizetype characters(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString notOpenedLine(const std::optional<GuideInfo>& guide, bool here)
{
    QString style = u"-"_s;
    QString training = u"-"_s;
    bool open = false;
    if (guide) {
        style = flag(guide->hasVavad);
        if (guide->training)
            training = guide->training->state;
        open = guide->train && guide->train->open;
    }
    return u"guide: not opened by itself (style="_s + style + u", training="_s + training + u", open="_s + flag(open)
        + u", here="_s + flag(here) + u")"_s;
}

} // namespace

bool AppModel::composing() const
{
    return m_presenter && m_presenter->inputComposing();
}

void AppModel::takeReopening()
{
    if (!reopenWritingScreenPending)
        return;
    reopenWritingScreenPending = false;
    if (m_tab == Tab::Onboarding)
        Onboarding::shared().open();
}

QCoro::Task<void> AppModel::decideGuide(StatusSnapshot status, Backend* backend)
{
    if (status.engine != u"cloud"_s || m_selftest)
        co_return;
    if (status.signedIn != true) {
        seenSignedOut();
        co_return;
    }
    m_signedInSeen = true;
    // The style-training tab that waited for this sign-in opens its session now: that needs the
    // account, not a loaded model, and nothing loads the model while that tab is in front, so an
    // idle engine would leave the tab waiting for good.
    if (m_presenter && m_presenter->mainWindowShowing())
        takeReopening();
    if (m_guideDecided)
        co_return;
    const bool noStyle = status.state == u"error"_s && status.errorKey == u"status_error_no_profile"_s;
    if ((status.state != u"ready"_s && !noStyle) || !m_presenter || !m_presenter->mainWindowShowing()) {
        // Both menus offer another use from the account's guide: read as soon as the engine has
        // the account, while its model still loads or the window is away, so that their first
        // opening after a sign-in has it. The decision waits for the window and a settled engine.
        if (!Onboarding::shared().guide() && status.state != u"error"_s)
            co_await readAccountGuide(backend);
        co_return;
    }
    m_guideDecided = true;

    QPointer<AppModel> self(this);
    const AccountGuide read = co_await readAccountGuide(backend);
    if (!self || !read.current)
        co_return;
    if (read.loading) {
        m_guideDecided = false;
        co_return;
    }
    const std::optional<GuideInfo>& guide = read.guide;
    if (!noStyle)
        co_return;
    const bool here = TrainingMonitor::shared().isRunning();
    if (GuideRules::opensByItself(guide, here)) {
        NativeLog::write(u"guide: opened by itself (no style, nothing training)"_s);
        if (m_tab != Tab::Onboarding)
            setTab(Tab::Onboarding);
    } else {
        NativeLog::write(notOpenedLine(guide, here));
    }
}

QCoro::Task<AppModel::AccountGuide> AppModel::readAccountGuide(Backend* backend)
{
    QPointer<AppModel> self(this);
    const int account = m_accountEpoch;
    AccountGuide read;
    try {
        read.guide = co_await backend->guide(true);
    } catch (const std::exception&) {
    }
    // An answer asked for under an account that has since gone says nothing of the next one:
    // neither its guide nor its consent state, nor a tab switch, may reach it.
    if (!self || m_accountEpoch != account)
        co_return AccountGuide{};
    read.current = true;
    // Right after a sign-in the engine may call itself ready while it still loads the account:
    // such a guide holds none of the account's training, so the offers and the tab would follow
    // an account with nothing. It is read again with a later status.
    if (read.guide && read.guide->errorKey == accountLoadingKey) {
        NativeLog::write(u"guide: the engine still loads the account; read again with a later status"_s);
        read.loading = true;
        co_return read;
    }
    if (read.guide)
        Onboarding::shared().noteGuide(*read.guide);
    co_return read;
}

bool AppModel::inputIsEmpty() const
{
    return !composing() && Units::norm(m_input).isEmpty();
}

void AppModel::holdInbox(const InboxItem& item, const QString& why)
{
    m_heldInbox = item;
    HeldInbox::keep(item);
    NativeLog::write(u"inbox: "_s + why + u" (chars="_s + QString::number(characters(item.text)) + u")"_s);
    emit changed();
}

bool AppModel::inboxWaits() const
{
    return m_heldInbox || (m_inboxWaited && m_status && m_status->inbox);
}

bool AppModel::canTakeInbox() const
{
    return inboxWaits() && m_backend && !m_takingInbox && !m_working && !m_startPending && !m_files->busy()
        && !m_shuttingDown;
}

void AppModel::takeInbox()
{
    if (!canTakeInbox())
        return;
    NativeLog::write(u"inbox: the user puts the waiting text into the input box"_s);
    DetachedTask::start(u"inbox take"_s, bringInboxIn(m_backend.get(), true));
}

void AppModel::noteInboxWaited()
{
    if (m_inboxWaited)
        return;
    m_inboxWaited = true;
    if (inboxWaits())
        emit changed();
}

QCoro::Task<void> AppModel::receiveInbox(Backend* backend)
{
    if (m_takingInbox)
        co_return;
    // A text that cannot come in now waits. Once it has waited it comes only into an empty box:
    // by then the box may hold the user's own draft, rewritten or not, which it must not replace.
    if (m_working || m_files->busy()) {
        noteInboxWaited();
        co_return;
    }
    const bool waited = m_heldInbox || m_inboxWaited;
    // The item is taken only when it will be applied: taking deletes it at the engine, so while
    // the box holds unsent typing it stays there and is asked for again later.
    if (inputIsUnsent() || (waited && !inputIsEmpty())) {
        noteInboxWaited();
        const QString line = inputIsUnsent()
            ? u"inbox: kept in the engine, the input box has typing that was not rewritten"_s
                + (composing() ? u" (a conversion is open)"_s : QString())
            : u"inbox: waits until the input box is empty"_s;
        if (line != m_inboxWaitLine) {
            m_inboxWaitLine = line;
            NativeLog::write(line);
        }
        co_return;
    }
    co_await bringInboxIn(backend, false);
}

QCoro::Task<void> AppModel::bringInboxIn(Backend* backend, bool asked)
{
    m_inboxWaitLine.clear();
    if (m_heldInbox) {
        const InboxItem item = *m_heldInbox;
        m_heldInbox.reset();
        applyInbox(item.text, item.form);
        HeldInbox::drop();
        emit changed();
        co_return;
    }

    QPointer<AppModel> self(this);
    const int panes = m_panesEpoch;
    m_takingInbox = true;
    std::optional<InboxItem> item;
    try {
        item = co_await backend->takeInbox();
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    m_takingInbox = false;
    if (!item) {
        // Taken by no one here: the window offers it again, or no longer when it is gone.
        emit changed();
        co_return;
    }
    m_inboxWaited = false;
    // The panes were put away meanwhile: the text was sent for the account that left.
    if (m_panesEpoch != panes) {
        NativeLog::write(u"inbox: dropped, it came for panes that were put away (chars="_s
                         + QString::number(characters(item->text)) + u")"_s);
        emit changed();
        co_return;
    }
    // Typing that began while the item was on its way is kept, unless the user asked for the
    // text in its place; the item waits here for a free box, as it does for the next start when
    // the application quits meanwhile.
    if (m_shuttingDown || m_working || m_files->busy() || (!asked && inputIsUnsent())) {
        holdInbox(*item, u"held until the input box is free"_s);
        co_return;
    }
    applyInbox(item->text, item->form);
    emit changed();
}

QCoro::Task<void> AppModel::keepInboxAtQuit(Backend* backend)
{
    // The engine holds a text in memory only: taken now, it waits in the support folder for the
    // next start instead of ending with the engine.
    if (m_selftest || m_heldInbox || m_takingInbox || !backend->port())
        co_return;
    QPointer<AppModel> self(this);
    std::optional<InboxItem> item;
    try {
        item = co_await backend->takeInbox(true);
    } catch (const std::exception&) {
    }
    if (self && item)
        holdInbox(*item, u"kept for the next start"_s);
}

void AppModel::restoreHeldInbox()
{
    if (m_selftest || m_heldInbox)
        return;
    m_heldInbox = HeldInbox::read();
    if (m_heldInbox)
        NativeLog::write(u"inbox: a text held at the last quit waits for the input box (chars="_s
                         + QString::number(characters(m_heldInbox->text)) + u")"_s);
}

void AppModel::applyInbox(const QString& text, const QString& form)
{
    if (offersInputForm())
        setChosenInputForm(form);
    if (form == u"keypoints"_s)
        m_kp->showFreeForExternalText();
    setInput(text);
    m_inputBaseline = text;
    NativeLog::write(u"inbox: from an AI app form="_s + form + u" chars="_s + QString::number(characters(text)));
    if (m_tab != Tab::Rewrite)
        setTab(Tab::Rewrite);
    bringWindowForward();
}
