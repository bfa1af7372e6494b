/*
 * Drives the sign-in sheet through its own buttons and keys and checks what it then shows, with no
 * server or browser behind it. A click goes from the sheet to the flow and on to a scripted
 * transport, which counts starts and cancels and holds a request until the test answers it. The
 * answer travels back the same way and the sheet changes before the call returns, so most checks
 * need no waiting. Texts come from a catalogue that the tests swap, followed by a refresh or a new
 * showing. The later tests measure size and position, and many states are saved as pictures.
 */
#include "window/SignInSheet.h"

#include "account/ScriptedTransport.h"
#include "account/SignInFlow.h"
#include "core/Strings.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

using namespace SignInTesting;
using State = BrowserSignInStatus::State;

// The lead is the one text that varies, so a test can make the sheet taller or shorter while the
// other words stay the same.
Strings catalogue(const QString& lead = QStringLiteral("Your browser opens the account page. Come back here when you have signed in."))
{
    const QHash<QString, QString> texts = {
        {QStringLiteral("signin_title"), QStringLiteral("Sign in to your account")},
        {QStringLiteral("signin_lead"), lead},
        {QStringLiteral("signin_browser_button"), QStringLiteral("Sign in with the browser")},
        {QStringLiteral("signin_browser_waiting"), QStringLiteral("Waiting for the browser…")},
        {QStringLiteral("signin_browser_reopen_button"), QStringLiteral("Open the browser again")},
        {QStringLiteral("signin_browser_back_button"), QStringLiteral("Back")},
        {QStringLiteral("signin_error_rate_limited"), QStringLiteral("Too many attempts. Wait a moment and try again.")},
        {QStringLiteral("signin_browser_error_unavailable"), QStringLiteral("No browser could be opened.")},
    };
    return Strings(texts, QStringLiteral("test"), QStringLiteral("en"), Strings::required(), std::nullopt);
}

// The result of mkpath is not looked at here: a folder that could not be made shows up as a failed
// save in picture().
QString outputFolder()
{
    const QString folder = QStringLiteral(KIVO_BINARY_DIR "/test-output/signin");
    QDir().mkpath(folder);
    return folder;
}

// Holds a visible sheet over a visible window for each test, with the script as the far end of the
// flow. The sheet refers to the flow and reads the strings field, so both have to outlive it.
class SignInSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        flow = std::make_unique<SignInFlow>(Script::transport(script));
        // The flow's pauses between status reads go to the script too, so a test ends one with
        // tick() and no real time passes.
        flow->sleep = Script::sleep(script);
        // Set before the sheet exists. That works because the lambda reads the sheet field when it
        // is called, and no sign-in can finish during SetUp.
        flow->onSignedIn = [this] { sheet->hide(); };
        window.resize(800, 700);
        window.show();
        // The sheet gets the strings through a callback that returns the field by reference, so
        // assigning to the field is enough to change what it reads next.
        sheet = new SignInSheet(*flow, [this]() -> const Strings& { return strings; }, [this] {
            // Counts the times the person put the sheet away. Success and Back do not come through
            // here, and the tests check that the count stays 0 for them.
            ++cancelled;
            flow->cancel();
            sheet->hide();
        }, &window);
        sheet->show();
    }

    void TearDown() override
    {
        // The order matters: the sheet holds a reference to the flow, so it goes first. It also
        // has to be gone before the window, which is destroyed later with the fixture's fields.
        delete sheet;
        flow.reset();
        script->drain();
    }

    // Finds a part of the sheet by object name and type. The check is an EXPECT because gtest's
    // ASSERT cannot stand in a function that returns a value; it prints the name that was not
    // found.
    template <typename T>
    T* child(const char* name) const
    {
        T* w = sheet->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Asks whether the part would show if the sheet did, so the answer does not depend on the
    // sheet itself being on screen.
    bool shows(const char* name) const { return child<QWidget>(name)->isVisibleTo(sheet); }

    void picture(const char* state) const
    {
        const QString path = outputFolder() + QStringLiteral("/%1.png").arg(QString::fromLatin1(state));
        EXPECT_TRUE(sheet->grab().save(path)) << qPrintable(path);
    }

    // Hands the event straight to the sheet, and returns once it is handled. The window therefore
    // needs no keyboard focus, which a test run may not get.
    void press(Qt::Key key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(sheet, &down);
    }

    // Shared because the flow's transport and sleep are made from it as well as the tests using
    // it.
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::unique_ptr<SignInFlow> flow;
    Strings strings = catalogue();
    QMainWindow window;
    SignInSheet* sheet = nullptr;
    int cancelled = 0;
};

TEST_F(SignInSheetTest, IsAWindowModalColumnWithItsTexts)
{
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->width(), SignInSheet::columnWidth);
    EXPECT_EQ(child<QLabel>("signin-title")->text(), QStringLiteral("Sign in to your account"));
    EXPECT_EQ(child<QPushButton>("signin-browser")->text(), QStringLiteral("Sign in with the browser"));
    // The catalogue above has no entry for Cancel, so the test asks just for some text, not for
    // certain words.
    EXPECT_FALSE(child<QPushButton>("signin-cancel")->text().isEmpty());
    EXPECT_TRUE(shows("signin-browser"));
    EXPECT_TRUE(child<QPushButton>("signin-browser")->isEnabled());
    EXPECT_FALSE(shows("signin-waiting"));
    EXPECT_FALSE(shows("signin-error"));
    EXPECT_FALSE(shows("signin-sending"));
    picture("ready");
}

TEST_F(SignInSheetTest, FollowsTheFlowThroughRequestWaitAndDone)
{
    child<QPushButton>("signin-browser")->click();
    ASSERT_EQ(script->starts.size(), 1u);
    // Requesting: the button stays but cannot be pressed twice; the spinner shows.
    EXPECT_TRUE(shows("signin-browser"));
    EXPECT_FALSE(child<QPushButton>("signin-browser")->isEnabled());
    EXPECT_TRUE(shows("signin-sending"));
    picture("requesting");
    // Qt ignores click() on a disabled button, so the count of starts stays at 1.
    child<QPushButton>("signin-browser")->click();
    EXPECT_EQ(script->starts.size(), 1u);

    script->accept();
    EXPECT_TRUE(shows("signin-waiting"));
    EXPECT_FALSE(shows("signin-browser"));
    EXPECT_FALSE(shows("signin-sending"));
    EXPECT_TRUE(child<QPushButton>("signin-browser-reopen")->isEnabled());
    picture("waiting");

    // Return does nothing while waiting: the sign-in button is not there.
    press(Qt::Key_Return);
    EXPECT_EQ(script->starts.size(), 1u);

    // One round of the wait: tick() ends the pause, the flow asks for the status, and the answer
    // "waiting" sends it into another pause. The second tick() leads to the read that is answered
    // with "done".
    script->tick();
    script->answer(status(State::Waiting));
    script->tick();
    // Taken before the last answer, since the sheet hides as soon as that arrives.
    picture("done");
    script->answer(status(State::Done));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(cancelled, 0);
}

TEST_F(SignInSheetTest, RefusedStartShowsTheErrorAndEnablesTheButtonAgain)
{
    // Return starts the sign-in just as a click on the button does.
    press(Qt::Key_Return);
    ASSERT_EQ(script->starts.size(), 1u);
    script->refuse(refusal("too_many_requests", 429));
    EXPECT_TRUE(shows("signin-error"));
    EXPECT_EQ(child<QLabel>("signin-error")->text(), QStringLiteral("Too many attempts. Wait a moment and try again."));
    EXPECT_TRUE(child<QPushButton>("signin-browser")->isEnabled());
    EXPECT_FALSE(shows("signin-waiting"));
    picture("error");

    // The old error goes away when the new request is sent, before any answer to it.
    child<QPushButton>("signin-browser")->click();
    EXPECT_FALSE(shows("signin-error"));
}

TEST_F(SignInSheetTest, RefusedReopenShowsTheWaitAndTheErrorTogether)
{
    child<QPushButton>("signin-browser")->click();
    script->accept();
    // Opening the browser again sends a second start while the first sign-in is still being waited
    // for. Its refusal must not end that wait, so the waiting part and the error show together.
    child<QPushButton>("signin-browser-reopen")->click();
    EXPECT_EQ(script->starts.size(), 2u);
    EXPECT_FALSE(child<QPushButton>("signin-browser-reopen")->isEnabled());
    EXPECT_TRUE(shows("signin-sending"));

    script->refuse(refusal("browser_unavailable", 503));
    EXPECT_TRUE(shows("signin-waiting"));
    EXPECT_TRUE(shows("signin-error"));
    EXPECT_EQ(child<QLabel>("signin-error")->text(), QStringLiteral("No browser could be opened."));
    picture("waiting-error");
}

// Opening the browser again, in the application's own words: the sheet keeps its size and Cancel
// its place while the request is sent and once the wait goes on, so a click aimed at Cancel lands
// on it.
TEST_F(SignInSheetTest, OpeningTheBrowserAgainMovesNothing)
{
    for (const char* code : {"en", "de", "ja"}) {
        SCOPED_TRACE(code);
        strings = Strings(QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.%1.json").arg(QLatin1String(code)),
                          QStringLiteral("test"), QString::fromLatin1(code), Strings::required());
        // From the second language on this brings the sheet back, since Cancel hid it at the end
        // of the round before.
        sheet->show();
        child<QPushButton>("signin-browser")->click();
        script->accept();
        // As the screen shows it, once the sheet has taken in what changed.
        const auto places = [this] {
            // Layout changes are posted as events, so measuring without this could read the old
            // places.
            QApplication::processEvents();
            return QStringLiteral("sheet %1x%2, Cancel at %3,%4")
                .arg(sheet->width())
                .arg(sheet->height())
                .arg(child<QPushButton>("signin-cancel")->mapTo(sheet, QPoint(0, 0)).x())
                .arg(child<QPushButton>("signin-cancel")->mapTo(sheet, QPoint(0, 0)).y())
                .toStdString();
        };
        const std::string waiting = places();
        child<QPushButton>("signin-browser-reopen")->click();
        // Makes sure the request is really under way; otherwise equal places would prove nothing.
        ASSERT_TRUE(shows("signin-sending"));
        EXPECT_EQ(places(), waiting) << "while the browser is asked for again";
        script->accept();
        EXPECT_EQ(places(), waiting) << "once the wait goes on";
        picture((QStringLiteral("waiting-again-") + QLatin1String(code)).toLatin1().constData());
        // Cancels the wait as well as hiding the sheet, so the next language begins at the sign-in
        // button.
        child<QPushButton>("signin-cancel")->click();
    }
}

// Each showing places the sheet's frame on the centre of the window's frame, along each way where
// it fits in the screen's usable room, and against the room's edge along a way where it would not:
// the whole sheet, frame and all, is on the screen wherever the window stands.
TEST_F(SignInSheetTest, StandsCentredOnTheWindowsFrameAndInsideTheScreensRoom)
{
    // SetUp has already shown the sheet, and the place is chosen at a showing, so it has to be
    // hidden before the window moves.
    sheet->hide();
    window.resize(520, 420);
    const QRect room = window.screen()->availableGeometry();
    // Window positions relative to the usable room. In a room of 1920x1080 at 0,0 the third puts
    // the window at -400,-330, so its centre, frame aside, is near -140,-120 and a centred sheet
    // would start outside the room both ways.
    const struct {
        const char* name;
        QPoint at;
    } places[] = {
        {"inside the room", room.topLeft() + QPoint(40, 30)},
        {"past the right and bottom edges", room.bottomRight() - QPoint(120, 90)},
        {"past the left and top edges", room.topLeft() - QPoint(400, 330)},
        {"past the left edge alone", QPoint(room.left() - 400, room.top() + 40)},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        window.move(place.at);
        QApplication::processEvents();
        sheet->show();
        QApplication::processEvents();
        const QRect framed = window.frameGeometry();
        const QRect shown = sheet->frameGeometry();
        // Where the sheet's frame would stand centred on the window's.
        QRect centred(QPoint(0, 0), shown.size());
        centred.moveCenter(framed.center());
        const auto where = [](const QRect& r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        };
        EXPECT_TRUE(room.contains(shown)) << "the sheet at " << where(shown) << ", the room " << where(room);
        // The two ways are judged apart, as one may fit while the other does not. Say the room
        // runs from 0 to 1919 and a sheet 400 wide is centred on 2058: it would span 1859 to 2258,
        // so it has to touch an edge instead. QRect's right() and bottom() are the last pixel
        // inside, hence <=.
        if (centred.left() >= room.left() && centred.right() <= room.right())
            EXPECT_EQ(shown.center().x(), centred.center().x()) << where(shown) << " over " << where(framed);
        else
            EXPECT_TRUE(shown.left() == room.left() || shown.right() == room.right()) << where(shown);
        if (centred.top() >= room.top() && centred.bottom() <= room.bottom())
            EXPECT_EQ(shown.center().y(), centred.center().y()) << where(shown) << " over " << where(framed);
        else
            EXPECT_TRUE(shown.top() == room.top() || shown.bottom() == room.bottom()) << where(shown);
        sheet->hide();
    }
}

// Back ends the sign-in but not the sheet: the transport sees one cancel, while the count of times
// put away stays 0.
TEST_F(SignInSheetTest, BackReturnsToTheSignInButtonWithoutError)
{
    child<QPushButton>("signin-browser")->click();
    script->accept();
    child<QPushButton>("signin-browser-back")->click();
    EXPECT_EQ(script->cancels, 1);
    EXPECT_TRUE(shows("signin-browser"));
    EXPECT_TRUE(child<QPushButton>("signin-browser")->isEnabled());
    EXPECT_FALSE(shows("signin-waiting"));
    EXPECT_FALSE(shows("signin-error"));
    EXPECT_EQ(cancelled, 0);
}

// Escape takes the same path as the Cancel button. The second half shows that Cancel also works
// when no sign-in is running.
TEST_F(SignInSheetTest, EscapeAndCancelPutTheRequestAway)
{
    child<QPushButton>("signin-browser")->click();
    script->accept();
    press(Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(script->cancels, 1);
    EXPECT_FALSE(sheet->isVisible());

    sheet->show();
    child<QPushButton>("signin-cancel")->click();
    EXPECT_EQ(cancelled, 2);
}

TEST_F(SignInSheetTest, LongTextsWrapInsideTheColumn)
{
    const int shortHeight = sheet->height();
    // Thirty words of 40 letters, each with a space after it, make 1230 characters with places to
    // break, so the text has to grow downwards and not sideways.
    strings = catalogue(QString(40, u'x').append(u' ').repeated(30));
    sheet->refresh();
    EXPECT_EQ(sheet->width(), SignInSheet::columnWidth);
    EXPECT_GT(sheet->height(), shortHeight);
    picture("long-text");
}

TEST_F(SignInSheetTest, TextsChangedWhileHiddenFitWhenShownAgain)
{
    const int shortHeight = sheet->height();
    sheet->hide();
    strings = catalogue(QString(40, u'x').append(u' ').repeated(30));
    // The sheet is hidden while its texts change, so the new height has to be right at the next
    // showing. The second half goes back to the short text and expects the exact first height, so
    // no room from the long one may remain.
    sheet->refresh();
    sheet->show();
    EXPECT_EQ(sheet->width(), SignInSheet::columnWidth);
    EXPECT_GT(sheet->height(), shortHeight);

    sheet->hide();
    strings = catalogue();
    sheet->refresh();
    sheet->show();
    EXPECT_EQ(sheet->height(), shortHeight);
}

} // namespace

namespace {

// What the sheet shows badly at its width: a text cut short of its lines, or room left under
// the buttons beyond the sheet's margin. Empty when every text shows whole with no gap.
std::string misfit(const SignInSheet& sheet)
{
    QApplication::processEvents();
    std::string out;
    for (const QLabel* label : sheet.findChildren<QLabel*>()) {
        // Labels that are hidden, empty or on a single line have no wrapped lines to lose, so they
        // are passed over.
        if (!label->isVisibleTo(&sheet) || !label->wordWrap() || label->text().isEmpty())
            continue;
        // Asks for the height at the width the label really has. A label 40 px high whose text
        // needs 60 px there has lost a line and is reported.
        const int needed = label->heightForWidth(label->width());
        if (label->height() < needed)
            out += QStringLiteral("\"%1\" %2 px high for %3 px of lines at %4 px; ")
                       .arg(label->text().left(24))
                       .arg(label->height())
                       .arg(needed)
                       .arg(label->width())
                       .toStdString();
    }
    const QPushButton* cancel = sheet.findChild<QPushButton*>(QStringLiteral("signin-cancel"));
    // The distance from Cancel's lower edge to the bottom of the sheet. With the sheet 300 px high
    // and that edge at 280 it is 20, which passes for a margin of 20 and is reported for one of
    // 16.
    const int under = sheet.height() - cancel->mapTo(&sheet, QPoint(0, cancel->height())).y();
    if (under > sheet.layout()->contentsMargins().bottom())
        out += QStringLiteral("%1 px under Cancel").arg(under).toStdString();
    return out;
}

} // namespace

// Long texts, as translations have them, wrap at the sheet's width into other lines than at the
// width the column would take by itself: the sheet is as high as its texts at its own width.
TEST_F(SignInSheetTest, EveryTextShowsWholeAtTheSheetsWidthWithNoGapUnderIt)
{
    const QString longLead = QStringLiteral(
        "Ihr Browser öffnet die Kontoseite. Melden Sie sich dort an und kehren Sie danach hierher zurück; "
        "die Anmeldung wird automatisch übernommen, sobald der Browser sie bestätigt hat, und dieses Fenster "
        "schließt sich dann von selbst.");
    // Three lengths, so the lines break at different places and the last one is left filled to a
    // different degree.
    for (const QString& lead : {longLead, longLead.left(150), longLead.repeated(2)}) {
        SCOPED_TRACE(lead.size());
        strings = catalogue(lead);
        sheet->refresh();
        EXPECT_EQ(misfit(*sheet), "") << "ready";
        child<QPushButton>("signin-browser")->click();
        script->accept();
        EXPECT_EQ(misfit(*sheet), "") << "waiting";
        child<QPushButton>("signin-browser-reopen")->click();
        // The refusal adds the error text to a sheet that is already waiting, so its height has to
        // be worked out afresh while it is open.
        script->refuse(refusal("browser_unavailable", 503));
        EXPECT_EQ(misfit(*sheet), "") << "waiting, with an error";
        picture((QStringLiteral("long-lead-") + QString::number(lead.size())).toLatin1().constData());
        // Leaves the wait, so the next length starts again from the sign-in button.
        child<QPushButton>("signin-browser-back")->click();
    }
}
