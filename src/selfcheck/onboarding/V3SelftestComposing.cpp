/*
 * Checks that a text arriving through the inbox does not replace a conversion the user is still
 * composing. Synthetic input method events open a conversion in the draft box, an inbox request is
 * posted and must be refused, and the conversion is then committed and must become unsent typing.
 * The pauses between these steps let the event loop and the status poll run, so each reading
 * reflects what the application has had time to notice. Without a visible window or box the checks
 * are skipped with no failure.
 */
#include "selfcheck/onboarding/V3Selftest.h"

#include "core/NativeLog.h"
#include "desktop/MainWindow.h"
#include "model/AppModel.h"
#include "window/DraftPane.h"
#include "selfcheck/onboarding/V3Text.h"

#include <QApplication>
#include <QCoroTimer>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// What the box must show throughout the conversion and hold after the commit; the inbox text is
// different, so a replacement can be told from it.
const QString marked = u"かな"_s;
const QString sentWhileComposing = u"別の文章です。"_s;
// Gives the view time to follow the cleared input before the conversion is opened in it.
constexpr auto settlePause = 500ms;
// Long enough for the status poll (every 1 s) to report the open conversion.
constexpr auto pollPause = 2500ms;
// Shorter than the poll pause, as it just gives the commit time to reach the application's input.
constexpr auto commitPause = 300ms;

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// Gives a null cursor for a null view or one of another type; callers test for that before reading
// a block.
QTextCursor cursorOf(const QWidget* view)
{
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(view))
        return plain->textCursor();
    if (const auto* rich = qobject_cast<const QTextEdit*>(view))
        return rich->textCursor();
    return QTextCursor();
}

// The view's open conversion: the pre-edit text of the cursor's block.
QString preedit(const QWidget* view)
{
    // A block can be without a layout, so both are tested before the pre-edit text is read.
    const QTextCursor cursor = cursorOf(view);
    if (cursor.isNull() || !cursor.block().layout())
        return QString();
    return cursor.block().layout()->preeditAreaText();
}

// Takes a null view as having no conversion, so the focus widget can be passed without a test.
bool hasMarkedText(const QWidget* view)
{
    return view && !preedit(view).isEmpty();
}

// What the view shows: its committed text and the open conversion.
QString viewString(const QWidget* view)
{
    QString committed;
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(view))
        committed = plain->toPlainText();
    else if (const auto* rich = qobject_cast<const QTextEdit*>(view))
        committed = rich->toPlainText();
    // Qt keeps the pre-edit text outside the document, so toPlainText leaves it out and it is
    // added here. It goes at the end, which matches the screen when the cursor stands after the
    // committed text, as in the emptied box.
    return committed + preedit(view);
}

// Opens a conversion when given a pre-edit text, and ends one when that is empty and a commit text
// is given.
void sendInputMethod(QWidget* view, const QString& preeditText, const QString& commit)
{
    QList<QInputMethodEvent::Attribute> attributes;
    // Places a visible cursor after the marked text: for the two characters of "かな" the position
    // is 2.
    if (!preeditText.isEmpty())
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preeditText.size()), 1));
    QInputMethodEvent event(preeditText, attributes);
    if (!commit.isEmpty())
        event.setCommitString(commit);
    // Delivered directly and not queued, so the event on the stack has been handled before this
    // function returns.
    QCoreApplication::sendEvent(view, &event);
}

} // namespace

// Records wrong answers and goes on, so the box is still committed and emptied at the end after a
// failed check.
QCoro::Task<QStringList> V3Selftest::composingChecks(AppModel& app, InboxPost post)
{
    QStringList failures;
    QMainWindow* window = MainWindow::window();
    // The input box's own view: the window's first editable view can be the result's editor.
    DraftPane* pane = window && window->isVisible() ? window->findChild<DraftPane*>() : nullptr;
    QWidget* found = pane && pane->isVisible() ? firstTextView(pane) : nullptr;
    if (!found) {
        NativeLog::write(prefix + u"inbox with a conversion open: skipped, no window"_s);
        co_return failures;
    }
    // The interface can destroy the widget during the pauses; the guarded pointer then becomes
    // null and the checks below fail instead of reading a dead widget.
    const QPointer<QWidget> view = found;

    // Starts from an empty box, since the later comparison expects the conversion to be all that
    // it shows.
    app.setInput(QString());
    co_await QCoro::sleepFor(settlePause);
    if (view) {
        // The focus widget is looked up across the application, so the window must be active as
        // well as the view focused.
        window->activateWindow();
        view->setFocus(Qt::OtherFocusReason);
        // The conversion as an input method opens it: the marked text, the cursor after it.
        sendInputMethod(view, marked, QString());
    }
    // The request must not go out before a status poll has run, or the engine may not yet know of
    // the conversion.
    co_await QCoro::sleepFor(pollPause);

    // Taken before the request, to tell a conversion that did not open from one that was lost to
    // the inbox text.
    const bool composing = view && QApplication::focusWidget() == view && hasMarkedText(view);
    const QString inputThen = app.input();
    const QJsonObject body{{u"text"_s, sentWhileComposing}, {u"form"_s, u"draft"_s}};
    const QString path = u"/api/inbox"_s;
    const InboxAnswer answer = co_await post(path, body);
    co_await QCoro::sleepFor(pollPause);

    // The text must equal the marked text and still be pre-edit: a box showing the same characters
    // as committed text would fail the second part.
    const bool kept = view && viewString(view) == marked && hasMarkedText(view);
    NativeLog::write(prefix + u"inbox with a conversion open: composing="_s + flag(composing) + u" input="_s
                     + V3Text::clusters(inputThen) + u" chars answered="_s
                     + QString::number(answer.status) + u" "_s + errorValue(answer) + u" kept="_s + flag(kept));
    if (!composing)
        failures.append(u"inbox: a conversion open in the box was not seen as typing"_s);
    // The status and the error value must both match, so another conflict answered with 409 is a
    // failure.
    if (!(answer.status == 409 && answer.object.value("error"_L1) == QJsonValue(u"input_in_progress"_s)))
        failures.append(u"inbox: a conversion in the box answered "_s + QString::number(answer.status) + u" "_s
                        + errorValue(answer) + u", not 409 input_in_progress"_s);
    // The application's input must still be empty too, as a conversion that is open has not been
    // committed to it.
    if (!(kept && app.input().isEmpty()))
        failures.append(u"inbox: the conversion in the box was replaced"_s);

    // Committing ends the conversion with its text, as an input method does.
    if (view)
        sendInputMethod(view, QString(), hasMarkedText(view) ? preedit(view) : QString());
    co_await QCoro::sleepFor(commitPause);
    // Looks up the focus again, so a conversion left open in whichever view now has it is noticed
    // as well.
    const QWidget* focus = QApplication::focusWidget();
    if (!(app.input() == marked && app.inputIsUnsent() && !hasMarkedText(focus)))
        failures.append(u"inbox: the committed conversion is not unsent typing ("_s
                        + V3Text::clusters(app.input()) + u" chars)"_s);

    // Empties the input so that the committed text is not left behind as unsent typing for the
    // checks that follow.
    app.setInput(QString());
    co_return failures;
}
