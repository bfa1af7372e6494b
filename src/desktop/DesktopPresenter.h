#pragma once

#include "model/Presenter.h"

// The model's presenter in the running application: questions as sheets of the main window
// (awaited, the event loop running on), the main window's state, and the global hot keys.
class DesktopPresenter final : public Presenter
{
public:
    QCoro::Task<void> showStartupAlert(QString message, QString problems) override;
    QCoro::Task<bool> askKeepOrQuit(QString title, QString body, QString keep, QString quit,
                                    QString uiLanguage) override;
    QCoro::Task<bool> askStartOrCancel(QString title, QString body, QString start, QString cancel,
                                       QString uiLanguage) override;
    QCoro::Task<bool> askOkOrCancel(QString message, QString uiLanguage) override;
    bool applicationActive() const override;
    void showMainWindow() override;
    bool mainWindowShowing() const override;
    QCoro::Task<bool> askConfirm(QString message, std::optional<QString> detail, QString uiLanguage) override;
    bool inputComposing() const override;
    void installHotkeys(const std::optional<AppConfig>& settings) override;
};
