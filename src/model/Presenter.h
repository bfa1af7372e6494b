#pragma once

#include "core/AppConfig.h"

#include <QString>

#include <optional>

// What the model asks of the windows and the desktop. The model shows nothing itself: the
// application hands it the real presenter at start; self-check runs and tests hand their own.
class Presenter
{
public:
    virtual ~Presenter() = default;

    // Shows the start-up problem (message, one problem per line) and returns once it is put away.
    virtual void showStartupAlert(const QString& message, const QString& problems) = 0;

    // A warning whose default is keeping the work; true means the second button (quit) was chosen.
    virtual bool askKeepOrQuit(const QString& title, const QString& body, const QString& keep,
                               const QString& quit, const QString& uiLanguage) = 0;

    // A warning whose first button (start) answers yes; asked before a long rewrite in parts.
    virtual bool askStartOrCancel(const QString& title, const QString& body, const QString& start,
                                  const QString& cancel, const QString& uiLanguage) = 0;

    // Brings the application forward and shows the main window.
    virtual void showMainWindow() = 0;

    // The main window is on screen: shown and not minimized.
    virtual bool mainWindowShowing() const = 0;

    // A warning with the toolkit's own "OK" and "Cancel"; true means OK was chosen.
    virtual bool askOkOrCancel(const QString& message, const QString& uiLanguage) = 0;

    // The application is the one in front.
    virtual bool applicationActive() const = 0;

    // The settings were read (none when they could not be): the hot keys follow them.
    virtual void installHotkeys(const std::optional<AppConfig>& settings) = 0;
};
