// The file-rewriting group: its set-up and restore, the confirmation question drawn off screen
// and checked as a sheet of the main window.
#include "selfcheck/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/CheckText.h"
#include "selfcheck/WaitFor.h"
#include "window/FilesConfirmSheet.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using CheckText::flag;

const QString folder = u"/Users/sample/Documents/"_s;
constexpr std::chrono::milliseconds look = 200ms;
constexpr std::chrono::seconds sheetLimit = 5s;
constexpr std::chrono::seconds escapeLimit = 3s;
constexpr std::chrono::milliseconds sheetSettle = 500ms;
constexpr std::chrono::milliseconds offscreenSettle = 300ms;

// Builds a row from its arguments alone and looks up no file on disk. The extension is what
// follows the last dot, so "a.b.docx" gives ".docx"; a name without a dot would come back whole
// behind one.
FilesPlan::File planRow(const QString& name, qint64 chars, qint64 presses, bool unchanged,
                        const std::optional<QString>& error)
{
    FilesPlan::File row;
    row.path = folder + name;
    row.name = name;
    row.ext = u"."_s + name.section(u'.', -1);
    row.chars = chars;
    row.presses = presses;
    row.unchanged = unchanged;
    row.error = error;
    return row;
}

// Two rows to rewrite, one refused, one that needs no change.
FilesPlan mixedPlan()
{
    FilesPlan plan;
    plan.files = {planRow(u"提案書_第2版.docx"_s, 12400, 1, false, std::nullopt),
                  planRow(u"調査レポート.pdf"_s, 41800, 2, false, std::nullopt),
                  planRow(u"古い集計表.xls"_s, 0, 0, false, u"files_error_unsupported"_s),
                  planRow(u"目次.md"_s, 0, 0, true, std::nullopt)};
    // Matches the rows: 12400 + 41800 characters and 1 + 2 presses; the refused row and the
    // unchanged one add 0. Change them together, as nothing here computes the totals.
    plan.totalChars = 54200;
    plan.totalPresses = 3;
    return plan;
}

// Every row refused: the question offers only OK.
FilesPlan refusedPlan()
{
    FilesPlan plan;
    plan.files = {planRow(u"写真.heic"_s, 0, 0, false, u"files_error_unsupported"_s),
                  planRow(u"壊れた資料.docx"_s, 0, 0, false, u"files_error_unreadable"_s),
                  planRow(u"スキャン_全ページ.pdf"_s, 0, 0, false, u"files_error_too_big"_s)};
    return plan;
}

// The refusal stands on the plan itself, with no file rows, unlike refusedPlan(), where each row
// carries its own error.
FilesPlan tooManyPlan()
{
    FilesPlan plan;
    plan.refusal = u"files_error_too_many"_s;
    return plan;
}

// The question shown as a sheet of the window: a visible window-modal dialog over it.
QDialog* attachedSheet(QWidget* window)
{
    if (!window)
        return nullptr;
    // Direct children only, so a dialog opened from inside another dialog isn't taken for the
    // question.
    const QList<QDialog*> dialogs = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    for (QDialog* dialog : dialogs) {
        // Application-modal dialogs count too; only non-modal ones are passed over.
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
            return dialog;
    }
    return nullptr;
}

// The question for a plan, drawn off screen in a window of its own that is never shown.
QCoro::Task<ShotsSelftest::Bitmap> confirmShot(AppModel& app, FilesPlan plan)
{
    auto sheet = std::make_unique<FilesConfirmSheet>(app, std::move(plan));
    sheet->adjustSize();
    co_await QCoro::sleepFor(offscreenSettle);
    // The wait lets the event loop run pending layout work; sizing again takes up a size hint that
    // changed meanwhile, before the picture is taken.
    sheet->adjustSize();
    co_return ShotsSelftest::render(sheet.get());
}

// Setting a plan attaches the question to the window; clearing it takes it away.
QCoro::Task<void> sheetOpensAndGoes(AppModel& app, QMainWindow* window)
{
    FilesFlow& flow = app.files();
    // The window can be destroyed while this coroutine waits. The pointer then turns null,
    // attachedSheet() answers null, and the polls read that as gone instead of touching a dead
    // window.
    const QPointer<QMainWindow> watched(window);
    const std::function<bool()> attached = [watched] { return attachedSheet(watched) != nullptr; };
    const std::function<bool()> gone = [watched] { return attachedSheet(watched) == nullptr; };
    flow.setPlan(mixedPlan());
    const bool opened = co_await pollFor(attached, sheetLimit, look);
    flow.setPlan(std::nullopt);
    const bool closed = co_await pollFor(gone, sheetLimit, look);
    // Both are needed: when the sheet never opens, gone holds at once, so closed is true with
    // nothing proved.
    const bool holds = opened && closed;
    NativeLog::write(ShotsSelftest::prefix + u"the files' question opens on the window and goes with やめる: "_s
                     + flag(holds) + (holds ? u""_s : u" FAILED"_s));
    if (!holds)
        ShotsSelftest::failures.append(u"files: the question did not open ("_s + flag(opened) + u") or close ("_s
                                       + flag(closed) + u") as a sheet"_s);
}

// The OK-only question goes with Escape, which clears the plan.
QCoro::Task<void> escapeClosesOkOnly(AppModel& app, QMainWindow* window)
{
    FilesFlow& flow = app.files();
    const QPointer<QMainWindow> watched(window);
    const std::function<bool()> attached = [watched] { return attachedSheet(watched) != nullptr; };
    const std::function<bool()> gone = [watched] { return attachedSheet(watched) == nullptr; };
    flow.setPlan(refusedPlan());
    const bool opened = co_await pollFor(attached, sheetLimit, look);
    if (!opened) {
        ShotsSelftest::failures.append(u"files: the OK-only question did not open as a sheet"_s);
        flow.setPlan(std::nullopt);
    } else {
        co_await QCoro::sleepFor(sheetSettle);
        // Looked up again, since the sheet may have gone during the wait; then no key is sent and
        // the poll below decides.
        if (QDialog* sheet = attachedSheet(watched)) {
            sheet->activateWindow();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, u"\x1b"_s);
            QCoreApplication::sendEvent(sheet, &escape);
        }
        // Hiding the dialog isn't enough: the flow must have dropped its plan as well. Capturing
        // flow by reference works because the poll is awaited within this coroutine.
        const std::function<bool()> answered = [&flow, watched] {
            return !flow.plan() && attachedSheet(watched) == nullptr;
        };
        const bool went = co_await pollFor(answered, escapeLimit, look);
        NativeLog::write(ShotsSelftest::prefix + u"the files' OK-only question goes with Esc: "_s + flag(went)
                         + (went ? u""_s : u" FAILED"_s));
        if (!went)
            ShotsSelftest::failures.append(u"files: Esc did not close the OK-only question"_s);
        // After a failed Esc the plan may still be set; clearing it takes the question away before
        // the next step.
        flow.setPlan(std::nullopt);
    }
    // The result is ignored: this only gives the sheet time to leave before the next check.
    co_await pollFor(gone, sheetLimit, look);
}

} // namespace

// Sets up a blank draft screen with the feature forced on, saves three question pictures, runs the
// two sheet checks, then the job and drop groups, and undoes the set-up. The sheet checks run one
// after the other because both use the flow's one plan, which each clears before it returns.
QCoro::Task<void> ShotsSelftest::fileShots(AppModel& app, QMainWindow* window)
{
    FilesFlow& flow = app.files();
    flow.enabledForSelftest = true;
    emit flow.changed();
    app.setSelftestInputForm(u"draft"_s);
    app.setInput(QString());
    app.showEmptyForSelftest();

    const Bitmap mixed = co_await confirmShot(app, mixedPlan());
    save(mixed, u"f1-files-confirm"_s);
    const Bitmap refused = co_await confirmShot(app, refusedPlan());
    save(refused, u"f2-files-confirm-none"_s);
    const Bitmap tooMany = co_await confirmShot(app, tooManyPlan());
    save(tooMany, u"f3-files-confirm-too-many"_s);

    co_await sheetOpensAndGoes(app, window);
    co_await escapeClosesOkOnly(app, window);
    co_await fileJobShots(app, window);
    co_await fileDropShots(app, window);

    window->resize(shotSize);
    app.setInput(QString());
    // Resetting drops the override rather than forcing the feature off; changed() comes after it,
    // so listeners read the new state.
    flow.enabledForSelftest.reset();
    emit flow.changed();
    app.setSelftestInputForm(std::nullopt);
    app.showEmptyForSelftest();
}
