// The file-rewriting group: its set-up and restore, the confirmation question drawn and checked
// as a sheet of the main window.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/shared/WaitFor.h"
#include "window/FilesConfirmSheet.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using CheckText::flag;

const QString folder = u"/Users/sample/Documents/"_s;
constexpr std::chrono::milliseconds look = 200ms;
constexpr std::chrono::seconds sheetLimit = 5s;
constexpr std::chrono::seconds escapeLimit = 3s;
constexpr std::chrono::milliseconds sheetSettle = 500ms;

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
    const QList<QDialog*> dialogs = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    for (QDialog* dialog : dialogs) {
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
            return dialog;
    }
    return nullptr;
}

// Whether a question is on the window (`shown`) or gone, asked again at each poll.
std::function<bool()> sheetOn(QMainWindow* window, bool shown)
{
    const QPointer<QMainWindow> watched(window);
    return [watched, shown] { return (attachedSheet(watched) != nullptr) == shown; };
}

// Every row's figures lie across inside the list's viewport, whole beside its scroll bar.
bool figuresInsideList(const QWidget* sheet)
{
    const auto* list = sheet ? sheet->findChild<QScrollArea*>(u"files-confirm-list"_s) : nullptr;
    if (!list)
        return true;
    QWidget* viewport = list->viewport();
    const QList<QLabel*> figures = list->findChildren<QLabel*>(u"files-confirm-row-figures"_s);
    return std::all_of(figures.begin(), figures.end(), [viewport](const QLabel* label) {
        const int left = label->mapTo(viewport, QPoint(0, 0)).x();
        return left >= 0 && left + label->width() <= viewport->width();
    });
}

// The question for a plan as the user meets it: opened by the flow as a sheet of the window and
// drawn after it has been laid out on screen. A sheet never shown keeps a scroll bar from an
// earlier layout pass and draws its rows under it. Says whether the rows' figures were whole.
QCoro::Task<bool> confirmShot(AppModel& app, QMainWindow* window, FilesPlan plan, QString name)
{
    FilesFlow& flow = app.files();
    const QPointer<QMainWindow> watched(window);
    const std::function<bool()> attached = sheetOn(window, true);
    const std::function<bool()> gone = sheetOn(window, false);
    flow.setPlan(std::move(plan));
    co_await pollFor(attached, sheetLimit, look);
    co_await QCoro::sleepFor(sheetSettle);
    QDialog* sheet = attachedSheet(watched);
    // No sheet: nothing to draw, which the save counts as a failure.
    ShotsSelftest::save(ShotsSelftest::render(sheet), name);
    const bool whole = figuresInsideList(sheet);
    flow.setPlan(std::nullopt);
    co_await pollFor(gone, sheetLimit, look);
    co_return whole;
}

// Setting a plan attaches the question to the window; clearing it takes it away.
QCoro::Task<void> sheetOpensAndGoes(AppModel& app, QMainWindow* window)
{
    FilesFlow& flow = app.files();
    const std::function<bool()> attached = sheetOn(window, true);
    const std::function<bool()> gone = sheetOn(window, false);
    flow.setPlan(mixedPlan());
    const bool opened = co_await pollFor(attached, sheetLimit, look);
    flow.setPlan(std::nullopt);
    const bool closed = co_await pollFor(gone, sheetLimit, look);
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
    const std::function<bool()> attached = sheetOn(window, true);
    const std::function<bool()> gone = sheetOn(window, false);
    flow.setPlan(refusedPlan());
    const bool opened = co_await pollFor(attached, sheetLimit, look);
    if (!opened) {
        ShotsSelftest::failures.append(u"files: the OK-only question did not open as a sheet"_s);
        flow.setPlan(std::nullopt);
    } else {
        co_await QCoro::sleepFor(sheetSettle);
        if (QDialog* sheet = attachedSheet(watched)) {
            sheet->activateWindow();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, u"\x1b"_s);
            QCoreApplication::sendEvent(sheet, &escape);
        }
        const std::function<bool()> answered = [&flow, watched] {
            return !flow.plan() && attachedSheet(watched) == nullptr;
        };
        const bool went = co_await pollFor(answered, escapeLimit, look);
        NativeLog::write(ShotsSelftest::prefix + u"the files' OK-only question goes with Esc: "_s + flag(went)
                         + (went ? u""_s : u" FAILED"_s));
        if (!went)
            ShotsSelftest::failures.append(u"files: Esc did not close the OK-only question"_s);
        flow.setPlan(std::nullopt);
    }
    co_await pollFor(gone, sheetLimit, look);
}

} // namespace

QCoro::Task<void> ShotsSelftest::fileShots(AppModel& app, QMainWindow* window)
{
    FilesFlow& flow = app.files();
    flow.enabledForSelftest = true;
    emit flow.changed();
    app.setSelftestInputForm(u"draft"_s);
    app.setInput(QString());
    app.showEmptyForSelftest();

    const bool whole = co_await confirmShot(app, window, mixedPlan(), u"f1-files-confirm"_s);
    co_await confirmShot(app, window, refusedPlan(), u"f2-files-confirm-none"_s);
    co_await confirmShot(app, window, tooManyPlan(), u"f3-files-confirm-too-many"_s);
    NativeLog::write(prefix + u"the files' question shows its figures whole inside the list (f1): "_s + flag(whole)
                     + (whole ? u""_s : u" FAILED"_s));
    if (!whole)
        failures.append(u"f1-files-confirm: a row's figures run under the list's edge"_s);

    co_await sheetOpensAndGoes(app, window);
    co_await escapeClosesOkOnly(app, window);
    co_await fileJobShots(app, window);
    co_await fileDropShots(app, window);

    window->resize(shotSize);
    app.setInput(QString());
    flow.enabledForSelftest.reset();
    emit flow.changed();
    app.setSelftestInputForm(std::nullopt);
    app.showEmptyForSelftest();
}
