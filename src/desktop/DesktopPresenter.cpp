/*
 * Answers the model's questions with message boxes and reports the state of the main window. Each
 * question builds its box, hands it to answerOf() and turns the resulting number into a bool. The
 * comparison is chosen so that a box that went without an answer always gives false. The main
 * window may not exist, so its pointer is tested before use.
 */
#include "desktop/DesktopPresenter.h"

#include "desktop/MainWindow.h"
#include "desktop/OpenQuestion.h"
#include "desktop/Shortcuts.h"
#include "desktop/Updates.h"
#include "window/Confirm.h"

#include <QApplication>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextLayout>

namespace {

// Shows the box and ends with the button chosen: 1 for its default button, 2 for another, 0 for
// none (it went without an answer).
QCoro::Task<int> answerOf(std::unique_ptr<QMessageBox> alert)
{
    // The question lives in this coroutine's frame, so it stays alive until its signal has come
    // and is destroyed when the task ends.
    const auto question = std::make_unique<OpenQuestion>(std::move(alert));
    co_return co_await qCoro(question.get(), &OpenQuestion::answered);
}

} // namespace

QCoro::Task<void> DesktopPresenter::showStartupAlert(QString message, QString problems)
{
    auto alert = std::make_unique<QMessageBox>(QMessageBox::Critical, QString(), message);
    alert->setInformativeText(problems);
    // The answer is dropped, but the wait still matters: the caller goes on only after the alert
    // is gone.
    co_await answerOf(std::move(alert));
}

QCoro::Task<bool> DesktopPresenter::askKeepOrQuit(QString title, QString body, QString keep, QString quit,
                                                  QString uiLanguage)
{
    // Keeping the work is the default; only the second button quits.
    std::unique_ptr<QMessageBox> alert = Confirm::makeKeepOrQuit(title, body, keep, quit, uiLanguage);
    // True means quit. Both 1 (keep) and 0 (no answer) give false, so only an explicit press of
    // the second button ends the work.
    co_return co_await answerOf(std::move(alert)) == OpenQuestion::Second;
}

QCoro::Task<bool> DesktopPresenter::askStartOrCancel(QString title, QString body, QString start, QString cancel,
                                                     QString uiLanguage)
{
    // Only the first button starts; Escape cancels.
    std::unique_ptr<QMessageBox> alert = Confirm::makeTwoButtons(title, body, start, QMessageBox::AcceptRole, cancel,
                                                                 QMessageBox::RejectRole, uiLanguage);
    // Here true means start, so the test is for the first button; 0 and 2 both count as cancel.
    co_return co_await answerOf(std::move(alert)) == OpenQuestion::First;
}

QCoro::Task<bool> DesktopPresenter::askOkOrCancel(QString message, QString uiLanguage)
{
    // "OK" is the default button.
    std::unique_ptr<QMessageBox> alert = Confirm::makeAlert(message, std::nullopt, uiLanguage);
    co_return co_await answerOf(std::move(alert)) == OpenQuestion::First;
}

QCoro::Task<bool> DesktopPresenter::askConfirm(QString message, std::optional<QString> detail, QString uiLanguage)
{
    std::unique_ptr<QMessageBox> alert = Confirm::makeAlert(message, detail, uiLanguage);
    // Done before the wait, since nothing after co_await runs until the box has been answered.
    if (QWidget* window = MainWindow::window())
        window->activateWindow();
    co_return co_await answerOf(std::move(alert)) == OpenQuestion::First;
}

bool DesktopPresenter::inputComposing() const
{
    // The focused text box of the main window shows a pre-edit text while a composition is open.
    const QMainWindow* window = MainWindow::window();
    const QWidget* focus = QApplication::focusWidget();
    // Focus in another window, such as a dialog, does not count as composing in the main one.
    if (!window || !focus || focus->window() != window)
        return false;
    // QPlainTextEdit and QTextEdit share no base class that offers textCursor(), so each is tried
    // in turn. Another kind of widget yields a null cursor, which is answered as not composing.
    const QTextCursor cursor = [focus] {
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(focus))
            return edit->textCursor();
        if (const auto* edit = qobject_cast<const QTextEdit*>(focus))
            return edit->textCursor();
        return QTextCursor();
    }();
    if (cursor.isNull())
        return false;
    // Pre-edit text is not part of the document until it is committed; Qt keeps it in the layout
    // of the block being edited. Looking at the document's own text would miss it.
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
    // Qt still calls a minimized window visible, so that state needs its own test.
    return window && window->isVisible() && !window->isMinimized();
}

void DesktopPresenter::installHotkeys(const std::optional<AppConfig>& settings)
{
    // Both receivers get the same optional settings, an empty one included, so hot keys and
    // updates follow one configuration.
    Shortcuts::shared().installHotkeys(settings);
    Updates::shared().useSettings(settings);
}
