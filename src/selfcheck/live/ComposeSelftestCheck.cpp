/*
 * Imitates an input method in one box and observes whether the unfinished text survives. check
 * types, composes, extends the composition and commits it, with waits in between that give the
 * application time to refresh the box. outsideChecks does the same in the points field while the
 * model's value is changed from outside. Both work through MarkedText, log one line with flags and
 * add to the shared failures list. Logs and failure texts carry character counts, not the text
 * itself.
 */
#include "selfcheck/live/ComposeSelftest.h"

#include "core/NativeLog.h"
#include "model/AppModel.h"
#include "model/KeypointFieldsModel.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/live/MarkedText.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using CheckText::graphemes;
using CheckText::flag;

namespace {

// These two strings have 2 and 3 characters, and the failure text in check relies on that with its
// n + 2 and n + 3.
const QString firstMarked = u"かな"_s;
const QString longerMarked = u"かなを"_s;
const QString outsideValue = u"外から入れた"_s;
const QString outsideLater = u"外から"_s;
const QString droppedMarked = u"えき"_s;

QString count(const QString& text)
{
    return QString::number(graphemes(text));
}

// The widget holding the keyboard in the window: its focus child.
QWidget* keyboardOf(QWidget* window)
{
    return window ? window->focusWidget() : nullptr;
}

} // namespace

QCoro::Task<void> ComposeSelftest::check(QString name, QWidget* window, QWidget* box, QString typed, Reader model)
{
    if (box)
        box->setFocus(Qt::OtherFocusReason);
    co_await QCoro::sleepFor(200ms);

    // The widget tested is the one that really has the keyboard after setFocus, which need not be
    // the box passed in. Held in a QPointer, it turns null if a refresh destroys it.
    const QPointer<QWidget> editor = keyboardOf(window);
    if (!editor || !MarkedText::takes(editor)) {
        failures.append(name + u": no text view took the keyboard"_s);
        co_return;
    }
    MarkedText text(editor);
    // Inserting an empty string over the selection clears the box, so the expected text is exactly
    // what is typed here plus the composition.
    text.selectAll();
    text.insertText(QString());
    if (!typed.isEmpty())
        text.insertText(typed);
    co_await QCoro::sleepFor(900ms);

    text.setMarkedText(firstMarked);
    co_await QCoro::sleepFor(3200ms);

    // The null test is needed: if the editor were destroyed and nothing had focus, two null
    // pointers would compare equal and count as focus kept.
    const bool focus = editor && keyboardOf(window) == editor;
    const bool marked1 = text.hasMarkedText();
    const QString view1 = text.string();
    text.setMarkedText(longerMarked);
    co_await QCoro::sleepFor(1500ms);

    const bool marked2 = text.hasMarkedText();
    const QString view2 = text.string();
    text.unmarkText();
    co_await QCoro::sleepFor(900ms);

    const QString modelText = model();
    // With 山田 typed, the view must read 山田かな, then 山田かなを, and the model must end with 山田かなを. The
    // longer composition replaces the shorter one and is not added to it.
    const bool ok = focus && marked1 && view1 == typed + firstMarked && marked2 && view2 == typed + longerMarked
        && modelText == typed + longerMarked;
    NativeLog::write(prefix + name + u": "_s + (ok ? u"ok"_s : u"LOST"_s) + u" focus="_s + flag(focus) + u" marked="_s
                     + flag(marked1) + u"/"_s + flag(marked2) + u" view="_s + count(view1) + u"/"_s + count(view2)
                     + u" chars model="_s + count(modelText) + u" chars"_s);
    if (!ok) {
        const qsizetype n = graphemes(typed);
        failures.append(name + u": the composition was not kept (focus="_s + flag(focus) + u" marked="_s + flag(marked1)
                        + u"/"_s + flag(marked2) + u" view="_s + count(view1) + u"/"_s + count(view2) + u" model="_s
                        + count(modelText) + u", want "_s + QString::number(n + 2) + u"/"_s + QString::number(n + 3)
                        + u"/"_s + QString::number(n + 3) + u")"_s);
    }
}

QCoro::Task<void> ComposeSelftest::outsideChecks(AppModel& app, QWidget* points, FieldReader reader)
{
    KeypointFieldsModel& kp = app.kp();
    kp.typeForSelftest(u"points"_s, outsideValue);
    co_await QCoro::sleepFor(600ms);

    MarkedText text(points);
    const QString before = text.string();
    if (points)
        points->setFocus(Qt::OtherFocusReason);
    co_await QCoro::sleepFor(200ms);

    // The caret goes to the end, so the composition follows the outside value and the expected
    // text is a plain concatenation.
    text.setCaret(int(before.size()));
    text.setMarkedText(firstMarked);
    // Empties the field from outside while かな is still being composed. The view must hold this
    // change back and keep showing 外から入れたかな.
    kp.typeForSelftest(u"points"_s, QString());
    co_await QCoro::sleepFor(2200ms);

    const QString kept = outsideValue + firstMarked;
    const bool waited = text.hasMarkedText() && text.string() == kept;
    text.unmarkText();
    co_await QCoro::sleepFor(900ms);

    // Once committed, the composed text beats the empty value that was waiting, in the view and in
    // the model alike.
    const bool committedWins = text.string() == kept && reader(u"points"_s) == kept;
    text.setMarkedText(droppedMarked);
    kp.typeForSelftest(u"points"_s, outsideLater);
    co_await QCoro::sleepFor(1200ms);

    // Ends the composition without committing anything, as when the user cancels it. Now the
    // waiting outside value must take over, so both sides read 外から, with neither えき nor the
    // earlier text left.
    text.setMarkedText(QString());
    text.unmarkText();
    co_await QCoro::sleepFor(900ms);

    const bool droppedTakes = text.string() == outsideLater && reader(u"points"_s) == outsideLater;
    const bool came = before == outsideValue;
    const bool ok = came && waited && committedWins && droppedTakes;
    const QString flags = u"came="_s + flag(came) + u" waited="_s + flag(waited) + u" committed-wins="_s
        + flag(committedWins) + u" dropped-takes="_s + flag(droppedTakes);
    NativeLog::write(prefix + u"points from outside: "_s + (ok ? u"ok "_s : u"WRONG "_s) + flags);
    if (!ok)
        failures.append(u"points from outside: "_s + flags + u" (view "_s + count(text.string()) + u" chars, model "_s
                        + count(reader(u"points"_s)) + u" chars)"_s);
}
