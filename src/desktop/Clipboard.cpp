#include "desktop/Clipboard.h"

#include "core/Boot.h"
#include "core/NativeLog.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/Keystrokes.h"
#include "platform/Pasteboard.h"
#include "platform/PrivatePasteboard.h"

#include <QCoroTimer>
#include <QDeadlineTimer>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// How long an application gets to put its selection on the clipboard after the key-up.
constexpr auto copyWait = 300ms;
// How often the wait looks at the clipboard's change count.
constexpr auto copyLookInterval = 15ms;
constexpr quint32 copyKeyCode = 8;   // c

} // namespace

bool Clipboard::isPrivate()
{
    static const bool chosen = Boot::selftest() && !qEnvironmentVariableIsEmpty("KIVO_SELFTEST_PASTEBOARD");
    return chosen;
}

Pasteboard& Clipboard::board()
{
    static const std::shared_ptr<Pasteboard> chosen = []() -> std::shared_ptr<Pasteboard> {
        if (isPrivate())
            return std::make_shared<PrivatePasteboard>();
        return DesktopPlatform::generalPasteboard();
    }();
    return *chosen;
}

qsizetype Clipboard::scalars(const QString& text)
{
    return text.toUcs4().size();
}

QCoro::Task<std::optional<QString>> Clipboard::copySelectionFromFrontApp()
{
    // Always the desktop's clipboard, also in self-check runs: the other application copies there.
    const std::shared_ptr<Pasteboard> board = DesktopPlatform::generalPasteboard();
    const Pasteboard::Snapshot saved = board->snapshot();
    const int countBefore = board->changeCount();

    for (const QString& tap : Keystrokes::taps()) {
        const int count = board->changeCount();
        if (!co_await Keystrokes::send(copyKeyCode))
            continue;
        const QDeadlineTimer deadline(copyWait);
        std::optional<QString> copied;
        bool moved = false;
        while (!moved && !deadline.hasExpired()) {
            if (board->changeCount() != count) {
                moved = true;
                copied = board->text();
                break;
            }
            co_await QCoro::sleepFor(copyLookInterval);
        }
        if (copied) {
            board->restore(saved);
            NativeLog::write(u"capture: ⌘C via the "_s + tap + u" tap worked ("_s + QString::number(scalars(*copied))
                             + u" chars)"_s);
            Keystrokes::remember(tap);
            co_return copied;
        }
        NativeLog::write(u"capture: ⌘C via the "_s + tap + u" tap changed nothing"_s);
    }
    // A copy that left something other than text (or arrived late) must not cost the user the
    // clipboard either.
    if (board->changeCount() != countBefore)
        board->restore(saved);
    co_return std::nullopt;
}
