#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The selected text of the focused element of whichever application has the focus, read and
// replaced through the desktop's accessibility service. Only applications that export their
// widgets to that service can be reached; every call is awaited and bounded in time.
class AccessibleText
{
public:
    struct Read
    {
        std::optional<QString> text;   // none: nothing focused, nothing selected, or no service
        QString note;                  // what happened, for the log
    };
    struct Write
    {
        bool moved = false;            // the selection (or caret) moved after the write
        QString note;
    };

    virtual ~AccessibleText() = default;

    // The desktop's own service (AT-SPI on the session bus).
    static std::shared_ptr<AccessibleText> system();

    // The service is running and switched on.
    virtual QCoro::Task<bool> enabled() = 0;
    virtual QCoro::Task<Read> selectedText() = 0;
    // Replaces the focused element's selection (at the caret when nothing is selected).
    virtual QCoro::Task<Write> replaceSelection(QString text) = 0;
};
