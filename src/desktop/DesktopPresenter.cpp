#include "desktop/DesktopPresenter.h"

#include "desktop/MainWindow.h"
#include "desktop/Shortcuts.h"
#include "window/Confirm.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

void DesktopPresenter::showStartupAlert(const QString& message, const QString& problems)
{
    QMessageBox alert(QMessageBox::Critical, QString(), message);
    alert.setInformativeText(problems);
    alert.exec();
}

bool DesktopPresenter::askKeepOrQuit(const QString& title, const QString& body, const QString& keep,
                                     const QString& quit, const QString& uiLanguage)
{
    QMessageBox alert(QMessageBox::Warning, QString(), title);
    alert.setInformativeText(body);
    // Keeping the work is the default; only the second button quits.
    QPushButton* keepButton = alert.addButton(keep, QMessageBox::RejectRole);
    QPushButton* quitButton = alert.addButton(quit, QMessageBox::AcceptRole);
    alert.setDefaultButton(keepButton);
    alert.setEscapeButton(keepButton);
    Confirm::typeset(alert, uiLanguage);
    alert.exec();
    return alert.clickedButton() == quitButton;
}

bool DesktopPresenter::mainWindowShowing() const
{
    const QMainWindow* window = MainWindow::window();
    return window && window->isVisible() && !window->isMinimized();
}

void DesktopPresenter::installHotkeys(const std::optional<AppConfig>& settings)
{
    Shortcuts::shared().installHotkeys(settings);
}
