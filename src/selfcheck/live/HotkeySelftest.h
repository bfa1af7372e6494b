#pragma once

#include "platform/Pasteboard.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The hot-key self-check run ("--hotkey-selftest"): with nobody pressing a key, proves that both
// global hot keys register and that the manual capture, the rewrite, the end of the job and the
// manual paste take their text through the clipboard, never copying a result over a clipboard
// that changed meanwhile. Runs beside the normal start, against the engine it reaches; ends the
// process with status 0 or 1 after stopping that engine.
class HotkeySelftest
{
public:
    HotkeySelftest() = delete;

    static inline const QString prefix = QStringLiteral("selftest: ");
    // What the run captures when the clipboard holds nothing usable (211 scalars).
    static const QString& draft();

    // Begins the run on the event loop and returns at once.
    static void start();

private:
    static QCoro::Task<void> run();
    // Reports, puts back the clipboard the run found (when it was the desktop's and the run
    // changed it), stops the engine and ends the process.
    static void finish(QStringList failures, std::optional<Pasteboard::Snapshot> before);
};
