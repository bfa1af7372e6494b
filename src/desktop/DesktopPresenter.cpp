#include "desktop/DesktopPresenter.h"

#include "desktop/MainWindow.h"
#include "desktop/Shortcuts.h"
#include "desktop/Updates.h"
#include "window/Confirm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextLayout>

void DesktopPresenter::showStartupAlert(const QString& message, const QString& problems)
{
    QMessageBox alert(QMessageBox::Critical, QString(), message);
    alert.setInformativeText(problems);
    alert.exec();
}

namespace {

// A warning with two buttons, the first the default; Escape picks the rejecting one. Answers the
// button chosen: 1 or 2, 0 for none.
int chosenButton(const QString& title, const QString& body, const QString& first, QMessageBox::ButtonRole firstRole,
                        const QString& second, QMessageBox::ButtonRole secondRole, const QString& uiLanguage)
{
    const std::unique_ptr<QMessageBox> alert =
        Confirm::makeTwoButtons(title, body, first, firstRole, second, secondRole, uiLanguage);
    alert->exec();
    const QAbstractButton* clicked = alert->clickedButton();
    if (!clicked)
        return 0;
    return clicked == alert->defaultButton() ? 1 : 2;
}

} // namespace

bool DesktopPresenter::askKeepOrQuit(const QString& title, const QString& body, const QString& keep,
                                     const QString& quit, const QString& uiLanguage)
{
    // Keeping the work is the default; only the second button quits.
    return chosenButton(title, body, keep, QMessageBox::RejectRole, quit, QMessageBox::AcceptRole, uiLanguage) == 2;
}

bool DesktopPresenter::askStartOrCancel(const QString& title, const QString& body, const QString& start,
                                        const QString& cancel, const QString& uiLanguage)
{
    // Only the first button starts; Escape cancels.
    return chosenButton(title, body, start, QMessageBox::AcceptRole, cancel, QMessageBox::RejectRole, uiLanguage)
        == 1;
}

bool DesktopPresenter::askOkOrCancel(const QString& message, const QString& uiLanguage)
{
    const std::unique_ptr<QMessageBox> alert = Confirm::makeAlert(message, std::nullopt, uiLanguage);
    return alert->exec() == QMessageBox::Ok;
}

bool DesktopPresenter::askConfirm(const QString& message, const std::optional<QString>& detail,
                                  const QString& uiLanguage)
{
    const std::unique_ptr<QMessageBox> alert = Confirm::makeAlert(message, detail, uiLanguage);
    if (QWidget* window = MainWindow::window())
        window->activateWindow();
    return alert->exec() == QMessageBox::Ok;
}

bool DesktopPresenter::inputComposing() const
{
    // The focused text box of the main window shows a pre-edit text while a composition is open.
    const QMainWindow* window = MainWindow::window();
    const QWidget* focus = QApplication::focusWidget();
    if (!window || !focus || focus->window() != window)
        return false;
    const QTextCursor cursor = [focus] {
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(focus))
            return edit->textCursor();
        if (const auto* edit = qobject_cast<const QTextEdit*>(focus))
            return edit->textCursor();
        return QTextCursor();
    }();
    if (cursor.isNull())
        return false;
    const QTextLayout* layout = cursor.block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

bool DesktopPresenter::applicationActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void DesktopPresenter::showMainWindow()
{
    MainWindow::show();
}

bool DesktopPresenter::mainWindowShowing() const
{
    const QMainWindow* window = MainWindow::window();
    return window && window->isVisible() && !window->isMinimized();
}

void DesktopPresenter::installHotkeys(const std::optional<AppConfig>& settings)
{
    Shortcuts::shared().installHotkeys(settings);
    Updates::shared().useSettings(settings);
}
