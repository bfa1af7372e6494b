// The connection sheet, rendered offscreen: what it shows for each state of the model and the
// hooks, its buttons and its copy; pictures go to the test output.
#include "aiconnect/AIConnectFixture.h"
#include "aiconnect/AIConnectSheet.h"
#include "model/AppModelAccess.h"

#include "core/Strings.h"
#include "platform/PrivatePasteboard.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace AIConnectTesting;
using A = AppModelTestAccess;

namespace {

Strings english()
{
    // Reads the English copy from the source tree. The tests look texts up by key, so rewording
    // the copy does not break them.
    return Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.en.json"), u"test"_s, u"en"_s, Strings::required());
}

// The member order matters: members are destroyed in reverse, so the sheet goes first, while the
// model and the pasteboard it was given still exist.
struct SheetFixture : ::testing::Test
{
    HookScope hooks;
    std::unique_ptr<AppModel> model = A::make(false);
    std::shared_ptr<PrivatePasteboard> board = std::make_shared<PrivatePasteboard>();
    std::unique_ptr<AIConnectSheet> sheet;

    void SetUp() override
    {
        A::setStrings(*model, english());
        // Closing the sheet is observed as this flag turning false, so it has to be true
        // beforehand.
        model->setAIConnectShown(true);
    }

    // Opening again replaces the earlier sheet, so widget pointers taken from that one must not be
    // used afterwards. The new sheet is built before the old one is destroyed, so both are on the
    // model for a moment.
    AIConnectSheet& open()
    {
        sheet = std::make_unique<AIConnectSheet>(*model, board);
        sheet->show();
        return *sheet;
    }

    QString t(const QString& key) const { return model->strings().t(key); }

    // The texts of the visible labels, top to bottom.
    QStringList shownTexts() const
    {
        QStringList out;
        // findChildren walks the object tree, so the list follows the parenting of the labels and
        // not their measured positions. Tests that compare the whole list depend on this order.
        const QList<QLabel*> labels = sheet->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            // isVisibleTo leaves out labels hidden inside the sheet, such as those of a collapsed
            // part, whether or not the sheet itself is on screen.
            if (label->isVisibleTo(sheet.get()) && !label->text().isEmpty())
                out << label->text();
        }
        return out;
    }

    // Finds a visible button by its exact current text and gives null when it is absent or hidden.
    // A button that changes its text can no longer be found under the old one, so keep the pointer
    // across such a change.
    QPushButton* button(const QString& text) const
    {
        const QList<QPushButton*> buttons = sheet->findChildren<QPushButton*>();
        for (QPushButton* b : buttons) {
            if (b->text() == text && b->isVisibleTo(sheet.get()))
                return b;
        }
        return nullptr;
    }

    void picture(const QString& name) const
    {
        EXPECT_TRUE(sheet->grab().save(QDir(outputFolder()).filePath(name + u".png"_s)));
    }

    void press(int key) const
    {
        // The event goes straight to the sheet, not to the focused child, and sendEvent returns
        // only after it was handled, so callers can check the result at once.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(sheet.get(), &event);
    }
};

} // namespace

TEST_F(SheetFixture, UnavailableShowsOnlyTheReasonAndReturnPressesOK)
{
    // The case without a reason relies on the test binary having no entry: with no override in
    // force the model has nothing to offer and the general note appears.
    const struct
    {
        std::optional<AIConnect::Unavailable> reason;
        QString note;
        QString picture;
    } cases[] = {
        {AIConnect::Unavailable::Translocated, u"ai_connect_move_note"_s, u"sheet-translocated"_s},
        {std::nullopt, u"ai_connect_unavailable"_s, u"sheet-no-entry"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        AIConnect::overrideUnavailable = c.reason;
        // The Return press of the previous round set this to false.
        model->setAIConnectShown(true);
        open();
        // The full list is compared, so one more visible label of any kind would fail here.
        EXPECT_EQ(shownTexts(), (QStringList{t(u"ai_connect_title"_s), t(u"ai_connect_intro"_s), t(c.note)}));
        EXPECT_FALSE(button(t(u"ai_connect_claude_button"_s)));
        EXPECT_EQ(sheet->width(), AIConnectSheet::sheetWidth);
        picture(c.picture);
        // Nothing here to cancel: Escape leaves the note up, Return presses "OK".
        press(Qt::Key_Escape);
        EXPECT_TRUE(model->aiConnectShown());
        press(Qt::Key_Return);
        EXPECT_FALSE(model->aiConnectShown());
    }
}

TEST_F(SheetFixture, OfferedShowsTheButtonTheOutcomeAndTheManualPart)
{
    // A bundle in a folder with a long name: its paths are wider than the sheet.
    const AIConnect::Entry entry{checkoutEntry().python,
                                 u"/opt/KIVO Vavad for everyone in the office/resources/engine/kivostyle_mcp.py"_s};
    AIConnect::overrideEntry = entry;
    open();
    QPushButton* connect = button(t(u"ai_connect_claude_button"_s));
    ASSERT_TRUE(connect);
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_FALSE(sheet->findChild<QProgressBar*>()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(shownTexts().contains(AIConnect::snippet(entry))) << "collapsed";
    EXPECT_TRUE(shownTexts().contains(t(u"ai_connect_note_records"_s)));
    picture(u"sheet-offered"_s);

    // A missing outcome and the manual part opened from the model, then from its toggle.
    A::setClaudeOutcome(*model, AIConnect::ClaudeOutcome::Missing);
    // The sheet is already open, so it has to follow changes of the model. No events are processed
    // before the texts are read, which means the update must happen within the setter calls.
    model->setAIConnectAdvanced(true);
    const QStringList texts = shownTexts();
    EXPECT_TRUE(texts.contains(t(u"ai_connect_claude_missing"_s)));
    EXPECT_TRUE(texts.contains(AIConnect::snippet(entry)));
    for (const QString& step : {u"1."_s, u"4."_s, t(u"ai_connect_step_1"_s), t(u"ai_connect_step_4"_s)})
        EXPECT_TRUE(texts.contains(step)) << step.toStdString();
    // Every line of the configuration can be read: none is hidden, and a line wider than the
    // box scrolls sideways to its end.
    auto* scroll = sheet->findChild<QScrollArea*>(u"ai-connect-snippet-scroll"_s);
    auto* snippet = sheet->findChild<QLabel*>(u"ai-connect-snippet"_s);
    ASSERT_TRUE(scroll && snippet);
    // Layout work is posted to the event loop. Without this the sizes below could still be those
    // from before the manual part opened.
    QCoreApplication::processEvents();
    EXPECT_GE(scroll->viewport()->height(), snippet->sizeHint().height());
    // The part of the widest line that does not fit. For example, a 700 pixel label in a 440 pixel
    // viewport hides 260, and the scroll bar must then reach exactly 260: less would cut the line
    // off, more would scroll into empty space.
    const int hidden = snippet->sizeHint().width() - scroll->viewport()->width();
    ASSERT_GT(hidden, 0) << "the long paths make a line wider than the sheet";
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisibleTo(sheet.get()));
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), hidden);
    picture(u"sheet-missing-manual"_s);
    scroll->horizontalScrollBar()->setValue(hidden);
    picture(u"sheet-manual-scrolled-to-the-end"_s);
    // The search has no name, so it takes the first tool button of the sheet, which has to be the
    // toggle. The manual part is open at this point, so the click closes it.
    sheet->findChild<QToolButton*>()->click();
    EXPECT_FALSE(model->aiConnectAdvanced());

    // While a connection runs, the button waits beside the spinner and the old outcome stays.
    A::setClaudeBusy(*model, true);
    EXPECT_FALSE(connect->isEnabled());
    EXPECT_TRUE(sheet->findChild<QProgressBar*>()->isVisibleTo(sheet.get()));
    EXPECT_TRUE(shownTexts().contains(t(u"ai_connect_claude_missing"_s)));
    picture(u"sheet-busy"_s);

    // Return does nothing here; Escape is "OK".
    press(Qt::Key_Return);
    // The keys are the other way round from the sheet that shows only a reason, where Return
    // closes and Escape does nothing.
    EXPECT_TRUE(model->aiConnectShown());
    press(Qt::Key_Escape);
    EXPECT_FALSE(model->aiConnectShown());
}

TEST_F(SheetFixture, CopyPutsTheSnippetOnTheClipboardForAWhile)
{
    AIConnect::overrideEntry = checkoutEntry();
    // Set before the sheet exists, so the sheet must read this state when it is built and not only
    // react to later changes.
    model->setAIConnectAdvanced(true);
    open();
    // The pointer is kept because the button's text changes after the click and a search by the
    // old text would find nothing.
    QPushButton* copy = button(t(u"ai_connect_copy"_s));
    ASSERT_TRUE(copy);
    copy->click();
    EXPECT_EQ(board->text(), AIConnect::snippet(checkoutEntry()));
    EXPECT_EQ(copy->text(), t(u"ai_connect_copied"_s));
    // The label returns to its first text without another click. Ten seconds is only the limit of
    // the wait, not the time the label is meant to stay.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return copy->text() == t(u"ai_connect_copy"_s); }, std::chrono::seconds(10)));
    EXPECT_FALSE(sheet->copied());
}

TEST_F(SheetFixture, TheConnectButtonRunsTheModelsConnection)
{
    AIConnect::overrideEntry = checkoutEntry();
    bool asked = false;
    // Takes the place of the real connection: it ignores both strings, notes that it was called
    // and answers at once, so the test depends on no installed program.
    model->claudeConnector = [&asked](QString, QString) -> QCoro::Task<AIConnect::ClaudeOutcome> {
        asked = true;
        co_return AIConnect::ClaudeOutcome::Opened;
    };
    open();
    button(t(u"ai_connect_claude_button"_s))->click();
    // The click only starts the coroutine. The outcome is awaited in the model before the sheet's
    // text is checked.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->claudeConnect().has_value(); }));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(shownTexts().contains(t(u"ai_connect_claude_opened"_s)));
    picture(u"sheet-opened"_s);
}

// An outcome line that comes after a press of the connect button moves nothing under it: the
// person's next click on "Connect by Hand" lands where they saw it, in each language.
TEST_F(SheetFixture, AnOutcomeMovesNeitherConnectByHandNorTheSheetsSize)
{
    AIConnect::overrideEntry = checkoutEntry();
    for (const char* code : {"en", "de", "ja"}) {
        SCOPED_TRACE(code);
        A::setStrings(*model, Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.%1.json").arg(QLatin1String(code)),
                                      u"test"_s, QString::fromLatin1(code), Strings::required()));
        // The previous language ended with an outcome set, and the baseline has to be measured
        // without one.
        model->clearClaudeConnect();
        open();
        // Lets pending layout finish, then puts the sheet's size and the toggle's position into
        // one string, so a failed comparison prints all four numbers. The position is in sheet
        // coordinates and does not depend on where the window lies.
        const auto places = [this] {
            QCoreApplication::processEvents();
            const QToolButton* byHand = sheet->findChild<QToolButton*>();
            const QPoint at = byHand->mapTo(sheet.get(), QPoint(0, 0));
            return QStringLiteral("sheet %1x%2, Connect by Hand at %3,%4")
                .arg(sheet->width())
                .arg(sheet->height())
                .arg(at.x())
                .arg(at.y())
                .toStdString();
        };
        const std::string before = places();
        for (const AIConnect::ClaudeOutcome outcome :
             {AIConnect::ClaudeOutcome::Missing, AIConnect::ClaudeOutcome::Failed, AIConnect::ClaudeOutcome::Opened}) {
            A::setClaudeOutcome(*model, outcome);
            // Each outcome is compared with the sheet that had none. If a line pushed the toggle
            // from 300 down to 318, the strings would differ here.
            EXPECT_EQ(places(), before) << "outcome " << int(outcome);
        }
        // The loop above leaves Opened set, so the outcome wanted in the picture is set again.
        A::setClaudeOutcome(*model, AIConnect::ClaudeOutcome::Missing);
        picture(u"sheet-missing-"_s + QString::fromLatin1(code));
    }
}
