#pragma once

#include "model/Presenter.h"

// The model's presenter in the running application: modal alerts over the main window, the
// main window's state, and the global hot keys.
class DesktopPresenter final : public Presenter
{
public:
    void showStartupAlert(const QString& message, const QString& problems) override;
    bool askKeepOrQuit(const QString& title, const QString& body, const QString& keep, const QString& quit,
                       const QString& uiLanguage) override;
    bool askStartOrCancel(const QString& title, const QString& body, const QString& start, const QString& cancel,
                          const QString& uiLanguage) override;
    bool askOkOrCancel(const QString& message, const QString& uiLanguage) override;
    bool applicationActive() const override;
    void showMainWindow() override;
    bool mainWindowShowing() const override;
    void installHotkeys(const std::optional<AppConfig>& settings) override;
};
