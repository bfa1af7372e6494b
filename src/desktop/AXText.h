#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The selected text of the focused application: first through the accessibility service (the
// focused element of the active window, for programs that export their widgets to it), else the
// PRIMARY selection, taken only when the program in front owns it. Only the accessibility
// service can replace a selection; elsewhere a paste falls back to a synthetic Ctrl+V.
class AXText
{
public:
    AXText() = delete;

    // None when nothing is selected in front or there is no display. The wait is bounded.
    static QCoro::Task<std::optional<QString>> selectedText();
    // Through the accessibility service: true only when the selection moved afterwards; logs
    // why not otherwise.
    static QCoro::Task<bool> replaceSelection(QString text);
    // One line: whether the direct paste would work here.
    static QString describePasteTarget();
};
