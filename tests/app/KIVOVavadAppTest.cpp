/*
 * Checks the assembled application object: its window holds two stacked screens and the app menu,
 * quit requests reach a presenter that can refuse them, and closing the window hides it until a
 * reopen. Each test builds its own KIVOVavadApp and drives it through its window, menus and
 * delegate. The quit test puts in a FakePresenter, whose answer is fixed beforehand and whose list
 * of questions is counted afterwards.
 */
#include "app/AppDelegate.h"
#include "app/AppMenus.h"
#include "app/CloseInterceptor.h"
#include "app/KIVOVavadApp.h"

#include "model/FakePresenter.h"
#include "support/LogTail.h"
#include "window/ContentView.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(KIVOVavadApp, OneMainWindowWithTwoScreensAndTheAppMenu)
{
    KIVOVavadApp app;
    QMainWindow* window = app.window();
    ASSERT_NE(window, nullptr);
    // The default size as far as the screen has room: the test's screen is smaller than a desktop's.
    ASSERT_NE(window->screen(), nullptr);
    EXPECT_EQ(window->size(), QSize(KIVOVavadApp::defaultWidth, KIVOVavadApp::defaultHeight)
                                  .boundedTo(window->screen()->availableGeometry().size()));
    const auto* content = qobject_cast<ContentView*>(window->centralWidget());
    ASSERT_NE(content, nullptr);
    const auto* screens = content->findChild<QStackedWidget*>(s("screens"));
    ASSERT_NE(screens, nullptr);
    EXPECT_EQ(screens->count(), 2);
    EXPECT_EQ(window->menuBar(), app.menus().menuBar());
    ASSERT_FALSE(window->menuBar()->actions().isEmpty());
    // The object name identifies the menu whatever title it displays.
    EXPECT_EQ(window->menuBar()->actions().first()->menu()->objectName(), s("app-menu"));
}

TEST(KIVOVavadApp, QuitAskedOfTheApplicationGoesThroughTheQuitDecision)
{
    KIVOVavadApp app;
    FakePresenter presenter;
    presenter.answer = false;
    app.delegate().setPresenter(&presenter);
    LogTail log;

    QEvent quit(QEvent::Quit);
    // sendEvent returns only after the event is handled, so this request has been refused before
    // the menu makes the second one.
    QCoreApplication::sendEvent(qApp, &quit);
    app.menus().perform(s("menu_quit"));

    EXPECT_EQ(presenter.asked.size(), 2);
    EXPECT_EQ(log.take(), (QStringList{s("quit: cancelled at the confirmation"), s("quit: cancelled at the confirmation")}));
    EXPECT_FALSE(app.delegate().confirmedQuit());
}

TEST(KIVOVavadApp, ClosedWindowComesBackOnReopen)
{
    KIVOVavadApp app;
    QMainWindow* window = app.window();
    window->show();
    // The interceptor must be in place before close() is called below; with the window already
    // shown, it is expected at once.
    app.delegate().attachWhenWindowExists(AppDelegate::windowLooks);
    ASSERT_NE(app.delegate().closeInterceptor(), nullptr);
    ASSERT_EQ(app.delegate().closeInterceptor()->window(), window);

    // False means the close event was not accepted, yet the window must still end up hidden.
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    app.reopen();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(app.window(), window);
}

} // namespace
