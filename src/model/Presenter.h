#pragma once

#include "core/AppConfig.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// What the model asks of the windows and the desktop, and the one way questions reach the user.
// The model shows nothing itself: the application hands it the real presenter at start;
// self-check runs and tests hand their own. A question is awaited: while it is open the event
// loop runs on as usual, so whoever asks checks that what it asked about is still there once
// the answer comes.
class Presenter
{
public:
    virtual ~Presenter() = default;

    // Shows the start-up problem (message, one problem per line); ends once it is put away.
    virtual QCoro::Task<void> showStartupAlert(QString message, QString problems) = 0;

    // A warning whose default is keeping the work; true means the second button (quit) was chosen.
    virtual QCoro::Task<bool> askKeepOrQuit(QString title, QString body, QString keep, QString quit,
                                            QString uiLanguage) = 0;

    // A warning whose first button (start) answers yes; asked before a long rewrite in parts.
    virtual QCoro::Task<bool> askStartOrCancel(QString title, QString body, QString start, QString cancel,
                                               QString uiLanguage) = 0;

    // Brings the application forward and shows the main window.
    virtual void showMainWindow() = 0;

    // The main window is on screen: shown and not minimized.
    virtual bool mainWindowShowing() const = 0;

    // A warning with the toolkit's own "OK" and "Cancel"; true means OK was chosen.
    virtual QCoro::Task<bool> askOkOrCancel(QString message, QString uiLanguage) = 0;

    // The application is the one in front.
    virtual bool applicationActive() const = 0;

    // A warning with the toolkit's own "OK" and "Cancel" and an optional detail under the
    // message; true means OK was chosen.
    virtual QCoro::Task<bool> askConfirm(QString message, std::optional<QString> detail, QString uiLanguage) = 0;

    // The main window's focused text box holds an open input-method composition.
    virtual bool inputComposing() const { return false; }

    // The settings were read (none when they could not be): the hot keys follow them.
    virtual void installHotkeys(const std::optional<AppConfig>& settings) = 0;
};
