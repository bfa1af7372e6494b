// The paste road and the end of a hot-key job: the result onto the clipboard, over the
// selection when it can be, and every outcome in the notice.
#include "desktop/Shortcuts.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "desktop/AXAccess.h"
#include "desktop/AXText.h"
#include "desktop/Clipboard.h"
#include "desktop/Keystrokes.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "platform/Pasteboard.h"

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 pasteKeyCode = 9;   // v

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace

void Shortcuts::pasteResult(const QString& source, bool manualOnly)
{
    NativeLog::write(u"paste: requested from "_s + source + u" | "_s + AXAccess::diagnostics());
    // A start that only waits (for a plan or a question) does not hold a paste back.
    if (m_model.working() || m_model.files().busy()) {
        hudKey(u"hud_busy"_s);
        return;
    }
    const std::optional<QString>& output = m_model.lastCompletedOutput();
    if (!output || output->isEmpty()) {
        hudKey(u"hud_no_result"_s);
        NativeLog::write(u"paste: nothing finished yet"_s);
        return;
    }
    DetachedTask::start(u"paste"_s, runPaste(source, manualOnly));
}

QCoro::Task<void> Shortcuts::runPaste(QString source, bool manualOnly)
{
    Q_UNUSED(source);
    QPointer<Shortcuts> self(this);
    const QString output = m_model.lastCompletedOutput().value_or(QString());
    const bool trusted = !manualOnly && AXAccess::trusted();
    if (!trusted)
        explainAX(false);

    Pasteboard& board = Clipboard::board();
    board.clear();
    board.setText(output);

    QString path = u"clipboard"_s;
    if (trusted) {
        ++m_requestsRunning;
        const bool set = co_await AXText::replaceSelection(output);
        if (!self)
            co_return;
        if (set) {
            path = u"axset"_s;
        } else {
            const bool posted = co_await synthesizePaste();
            if (!self)
                co_return;
            if (posted)
                path = u"synthpaste"_s;
        }
        --m_requestsRunning;
    }
    if (path == u"clipboard"_s) {
        // No paste key was sent (a terminal without one, or no way to send keys): the result is
        // the selection too, which such programs paste with Shift+Insert or the middle button.
        board.setSelectionText(output);
    }
    hudKey(path == u"clipboard"_s ? u"hud_copied_result"_s : u"hud_pasted"_s);
    NativeLog::write(u"paste: path="_s + path + u" chars="_s + QString::number(Clipboard::scalars(output))
                     + u" trusted="_s + flag(trusted));
}

QCoro::Task<bool> Shortcuts::synthesizePaste()
{
    const std::optional<QString> proven = Keystrokes::provenTap();
    const QString tap = proven.value_or(u"session"_s);
    if (!co_await Keystrokes::send(pasteKeyCode)) {
        NativeLog::write(u"paste: ⌘V could not be posted at all"_s);
        co_return false;
    }
    NativeLog::write(u"paste: ⌘V posted via the "_s + tap + u" tap (proven="_s + flag(proven.has_value()) + u')');
    co_return true;
}

void Shortcuts::jobFinished(const std::optional<QString>& output, const std::optional<QString>& errorKey)
{
    ++m_jobsFinished;
    const std::optional<int> mark = m_pasteboardMarkAtCapture;
    m_pasteboardMarkAtCapture.reset();
    if (errorKey) {
        const QString hud = *errorKey + u"_hud"_s;
        const QString key = m_model.strings().values().contains(hud) ? hud : *errorKey;
        hudKey(m_model.formKey(key, u"draft"_s));
        return;
    }
    if (!output)
        return;
    if (!m_lastCaptureForcedManual && AXAccess::trusted()) {
        hudKey(u"hud_done_auto"_s, {{u"key"_s, pasteKeyText()}});
        return;
    }
    Pasteboard& board = Clipboard::board();
    if (mark && board.changeCount() == *mark) {
        board.clear();
        board.setText(*output);
        hudKey(u"hud_done_manual"_s);
        NativeLog::write(u"done: the result is on the clipboard ("_s + QString::number(Clipboard::scalars(*output))
                         + u" chars)"_s);
        return;
    }
    hudKey(u"hud_done_not_copied"_s);
    NativeLog::write(u"done: the clipboard changed during the rewrite; the result was not copied over it"_s);
}
