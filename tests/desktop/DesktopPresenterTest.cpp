// The real presenter's questions: sheets of the main window that the event loop runs beside,
// and an answer in every case, a sheet closed under its window included.
#include "desktop/DesktopPresenter.h"
#include "desktop/OpenQuestion.h"

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// The question box on screen, once there is one.
QMessageBox* openBox()
{
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    for (QWidget* widget : all) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    // A sheet is a child of the main window.
    for (QWidget* widget : all) {
        if (auto* box = widget->findChild<QMessageBox*>(); box && box->isVisible())
            return box;
    }
    // Hidden boxes are passed over, so null also means that an answered box has left the screen,
    // which the waits after each click rely on.
    return nullptr;
}

// Compares the whole title, so a mnemonic's ampersand would count as a difference; null when no
// button matches.
QAbstractButton* buttonTitled(QMessageBox& box, const QString& text)
{
    const QList<QAbstractButton*> buttons = box.buttons();
    for (QAbstractButton* button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// The presenter is never handed the window, yet the box must have it as parent and block only that
// window. Each case holds the unfinished task, clicks a button by its title and then collects the
// answer.
TEST(DesktopPresenter, QuestionsAreSheetsOfTheShownMainWindowAndTheLoopRunsWhileTheyAreOpen)
{
    QMainWindow window;
    window.show();
    DesktopPresenter presenter;
    // The two titles go in as keep, then quit: clicking the first must give false, the second
    // true.
    const struct
    {
        const char* name;
        const char* click;
        bool answer;
    } cases[] = {
        {"keep, the default", "Keep", false},
        {"quit, the second", "Quit", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QCoro::Task<bool> asking = presenter.askKeepOrQuit(u"T"_s, u"B"_s, u"Keep"_s, u"Quit"_s, u"en"_s);
        // Has to stop the test on failure, because the box is dereferenced right after.
        ASSERT_TRUE(waitUntil([] { return openBox() != nullptr; }));
        QMessageBox* box = openBox();
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        // Timers fire while the question waits: nothing runs a loop of its own.
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        EXPECT_TRUE(waitUntil([&] { return fired; }));
        QAbstractButton* button = buttonTitled(*box, QString::fromUtf8(c.click));
        ASSERT_NE(button, nullptr);
        button->click();
        // Compared as an optional, so a task that ends without a value fails even where the
        // expected answer is false.
        EXPECT_EQ(TestSupport::runTask(std::move(asking)), std::optional<bool>(c.answer));
        // The box must be gone before the next round, or openBox could return the old one.
        EXPECT_TRUE(waitUntil([] { return openBox() == nullptr; }));
    }
}

// With no main window shown there is nothing to attach a sheet to, so the box must block the whole
// application instead.
TEST(DesktopPresenter, OkOrCancelAnswersYesOnlyForOk)
{
    DesktopPresenter presenter;
    for (const bool ok : {true, false}) {
        QCoro::Task<bool> asking = presenter.askOkOrCancel(u"Clear?"_s, u"en"_s);
        ASSERT_TRUE(waitUntil([] { return openBox() != nullptr; }));
        QMessageBox* box = openBox();
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal) << "no main window on screen";
        // Picked by standard button and not by title, so the wording in the chosen language does
        // not matter.
        box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        EXPECT_EQ(TestSupport::runTask(std::move(asking)), std::optional<bool>(ok));
        EXPECT_TRUE(waitUntil([] { return openBox() == nullptr; }));
    }
}

TEST(DesktopPresenter, ASheetClosedWithItsWindowStillEndsTheQuestionWithNo)
{
    // Held by pointer so that the test can destroy the window while the question is still open.
    auto window = std::make_unique<QMainWindow>();
    window->show();
    DesktopPresenter presenter;
    QCoro::Task<bool> asking = presenter.askStartOrCancel(u"Long"_s, u"B"_s, u"Start"_s, u"Cancel"_s, u"en"_s);
    ASSERT_TRUE(waitUntil([] { return openBox() != nullptr; }));
    // Deletes the box along with its parent, with no button clicked. The waiting task must still
    // finish, and with false, or its caller would hang.
    window.reset();
    EXPECT_EQ(TestSupport::runTask(std::move(asking)), std::optional<bool>(false));
}
