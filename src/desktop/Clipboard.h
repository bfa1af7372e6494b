#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class Pasteboard;

// The clipboard of the capture and paste road, and the synthetic copy of another application's
// selection.
class Clipboard
{
public:
    Clipboard() = delete;

    // Chosen once: a self-check run with "KIVO_SELFTEST_PASTEBOARD" set gets a private board of
    // its own, everything else the desktop's clipboard.
    static Pasteboard& board();
    // The board is the self-check run's private one, not the desktop's.
    static bool isPrivate();

    // Copies the focused application's selection with a synthetic Ctrl+C and answers the copied
    // text. Whatever the user had on the clipboard is put back afterwards, every type of it,
    // whether the copy worked or not.
    static QCoro::Task<std::optional<QString>> copySelectionFromFrontApp();

    // The number of Unicode scalars of a text, as the log lines count.
    static qsizetype scalars(const QString& text);
};
