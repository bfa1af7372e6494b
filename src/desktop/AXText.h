#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The selected text of the focused application. On X11 that is the PRIMARY selection, taken
// only when the program in front owns it; it can be read but not set, so a paste always falls
// back to a synthetic Ctrl+V.
class AXText
{
public:
    AXText() = delete;

    // None when nothing is selected in front or there is no display. The wait is bounded.
    static QCoro::Task<std::optional<QString>> selectedText();
    // Never possible on X11: logs why and answers false.
    static bool replaceSelection(const QString& text);
    // One line: whether the direct paste would work here.
    static QString describePasteTarget();
};
