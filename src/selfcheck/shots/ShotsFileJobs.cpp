// File jobs in the main window's list: running, ended, stopped, failed and partly saved, with the
// rules of the flow that a picture cannot show, and the quit and sign-out questions of a file job.
#include "selfcheck/shots/ShotsSelftest.h"

#include "core/NativeLog.h"
#include "engine/answers/FilesRules.h"
#include "files/FilesFlow.h"
#include "model/AppModel.h"
#include "selfcheck/shared/CheckText.h"
#include "window/Confirm.h"

#include <QMainWindow>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

using CheckText::flag;

// Goes before the names and the output names alike, so the rows below can stay short.
const QString folder = u"/Users/sample/Documents/"_s;
// An engine refusal with a text in the catalogue: the reason of the jobs that end in "error".
const QString jobReason = u"files_error_not_writing_lang"_s;

// A row of a made-up job; the folder goes before its names.
struct Row
{
    // The rows below fill these fields by position, so a new field belongs at the end; one put in
    // between would shift the values of every longer row.
    QString name{};
    QString state{};
    // Read in pairs: 1, 2, 3, 5 is piece 1 of 2 and part 3 of 5. Rows that are not running leave
    // them at 0.
    qint64 piece = 0;
    qint64 pieces = 0;
    qint64 part = 0;
    qint64 parts = 0;
    std::optional<QString> out{};
    bool unchanged = false;
    std::optional<QString> error{};
    std::optional<qint64> pdfCutPages{};
};

// `error` is the job's own reason, apart from the reasons of its rows. Both are needed to test
// when a row repeats the job's reason.
FilesJob job(const QString& state, const std::optional<QString>& error, const QList<Row>& rows, bool local = false)
{
    std::vector<FilesJob::File> files;
    for (const Row& r : rows) {
        FilesJob::File f;
        f.path = folder + r.name;
        f.name = r.name;
        f.state = r.state;
        f.piece = r.piece;
        f.pieces = r.pieces;
        f.part = r.part;
        f.parts = r.parts;
        // A row without an output must stay without one; adding the folder regardless would give
        // it the folder itself as its path.
        f.outPath = r.out ? std::optional<QString>(folder + *r.out) : std::nullopt;
        f.unchanged = r.unchanged;
        f.error = r.error;
        f.pdfCutPages = r.pdfCutPages;
        files.push_back(f);
    }
    return FilesJob(state, error, std::move(files), local);
}

const Row savedRow{u"提案書_第2版.docx"_s, u"saved"_s, 0, 0, 0, 0, u"提案書_第2版 2.docx"_s};

// Logs the rule's line, "true" or "false FAILED", and records the failure when it is broken.
void rule(const QString& line, bool holds, const QString& failure)
{
    NativeLog::write(ShotsSelftest::prefix + line + flag(holds) + (holds ? u""_s : u" FAILED"_s));
    if (!holds)
        ShotsSelftest::failures.append(failure);
}

// True when rowReason() has nothing to show for any file, even if the file carries an error of its
// own.
bool noRowReason(const FilesJob& shown)
{
    for (const FilesJob::File& row : shown.files) {
        if (FilesRules::rowReason(row, shown))
            return false;
    }
    return true;
}

// A question laid out for its picture, never run.
void alertShot(QMessageBox& alert, const QString& name)
{
    // The box is never shown, so it has to be brought to the size of its text before it is drawn.
    alert.adjustSize();
    ShotsSelftest::save(ShotsSelftest::render(&alert), name);
}

} // namespace

// Each call of showJobForSelftest() replaces the job before it, so what a rule reads from the flow
// must be read while its own job is in place. Rules that only ask FilesRules work on the job value
// and can follow the picture.
QCoro::Task<void> ShotsSelftest::fileJobShots(AppModel& app, QMainWindow* window)
{
    FilesFlow& flow = app.files();
    const Strings& strings = app.strings();

    const FilesJob running = job(u"running"_s, std::nullopt,
                                 {savedRow, {u"調査レポート.pdf"_s, u"running"_s, 1, 2, 3, 5}, {u"目次.md"_s, u"waiting"_s}});
    flow.showJobForSelftest(running);
    // Three things at once: the keep-awake activity exists, no new file job can start and the text
    // cannot be rewritten. Read before the wait for the picture.
    const bool held = flow.keepAwakeActivity != nullptr && !flow.canStart() && !app.canRewrite();
    co_await windowShot(window, u"f4-files-running"_s);

    // An ended job with three outcomes: saved, failed with a reason of its own, and saved without
    // a change. The job itself has no error.
    const FilesJob done = job(u"done"_s, std::nullopt,
                              {savedRow,
                               {u"調査レポート.pdf"_s, u"failed"_s, 0, 0, 0, 0, std::nullopt, false, u"files_error_save_failed"_s},
                               {u"目次.md"_s, u"saved"_s, 0, 0, 0, 0, u"目次 2.md"_s, true}});
    flow.showJobForSelftest(done);
    // The other half of the rule. A flow that held everything all the time would pass the first
    // test, and one that never held would pass this one, so both must be true.
    const bool letGo = flow.keepAwakeActivity == nullptr && flow.canStart();
    NativeLog::write(prefix + u"the files' list keeps the Mac awake and holds the entries only while it runs: "_s
                     + flag(held && letGo) + (held && letGo ? u""_s : u" FAILED"_s));
    if (!(held && letGo))
        failures.append(u"files: awake/held while running "_s + flag(held) + u", let go at the end "_s + flag(letGo));
    co_await windowShot(window, u"f5-files-done"_s);
    // Only this picture is narrow; the size is put back for the ones after it.
    window->resize(narrowSize);
    co_await windowShot(window, u"f8-files-done-narrow"_s);
    window->resize(shotSize);

    flow.showJobForSelftest(job(u"stopped"_s, std::nullopt,
                                {savedRow, {u"調査レポート.pdf"_s, u"stopped"_s}, {u"目次.md"_s, u"skipped"_s}}));
    co_await windowShot(window, u"f6-files-stopped"_s);

    // The failed row has the same reason as the job. That is the case in which the row must leave
    // it out, so a row without any error would prove nothing.
    const FilesJob failed = job(u"error"_s, jobReason,
                                {savedRow,
                                 {u"調査レポート.pdf"_s, u"failed"_s, 0, 0, 0, 0, std::nullopt, false, jobReason},
                                 {u"目次.md"_s, u"skipped"_s}});
    flow.showJobForSelftest(failed);
    co_await windowShot(window, u"f7-files-error"_s);
    rule(u"the job's reason is on the last line only (f7): "_s, noRowReason(failed),
         u"files: the job's reason is on a row too"_s);

    // One file saved with a page cut at 400, one saved in part and one skipped, under a job that
    // ended in an error.
    const FilesJob partial = job(u"error"_s, jobReason,
                                 {{u"調査レポート.pdf"_s, u"saved"_s, 0, 0, 0, 0, u"調査レポート_書き換え後.docx"_s, false,
                                   std::nullopt, 400},
                                  {u"提案書_第2版.docx"_s, u"partial"_s, 0, 0, 0, 0, u"提案書_第2版_書き換え後_途中まで.docx"_s},
                                  {u"目次.md"_s, u"skipped"_s}});
    flow.showJobForSelftest(partial);
    co_await windowShot(window, u"f14-files-partial"_s);
    // Counts the files offered in Finder. Two of the three have an output, the saved and the
    // partly saved one, so both this count and saved() must be 2.
    qsizetype revealed = 0;
    for (const FilesJob::File& row : partial.files)
        revealed += FilesRules::reveals(row, partial) ? 1 : 0;
    rule(u"a partly saved file has its state, Finder and the last line counts it (f14): "_s,
         FilesRules::summary(partial).key == u"files_done_summary_partial"_s && partial.saved() == 2 && revealed == 2,
         u"files: the partly saved file's line, Finder or summary"_s);

    // Piece 1 of 1 and part 1 of 1, the smallest progress there is; the next job keeps the single
    // piece but stands at part 2 of 4.
    flow.showJobForSelftest(job(u"running"_s, std::nullopt,
                                {{u"目次.md"_s, u"running"_s, 1, 1, 1, 1}, {u"提案書_第2版.docx"_s, u"waiting"_s}}));
    co_await windowShot(window, u"f15-files-running-single"_s);
    flow.showJobForSelftest(job(u"running"_s, std::nullopt,
                                {{u"提案書_第2版.docx"_s, u"running"_s, 1, 1, 2, 4}, {u"目次.md"_s, u"waiting"_s}}));
    co_await windowShot(window, u"f16-files-running-parts"_s);

    // The job is taken away first, so the quit question is asked with no file job in the flow.
    flow.showJobForSelftest(std::nullopt);
    const AppModel::QuitQuestion quit = app.filesQuitQuestion();
    // The box is owned here and goes away with the coroutine; it is only drawn, so its buttons are
    // never answered.
    const std::unique_ptr<QMessageBox> quitAlert =
        Confirm::makeKeepOrQuit(quit.title, quit.body, quit.keep, quit.quit, strings.language());
    alertShot(*quitAlert, u"f17-files-quit"_s);

    // A partly saved file followed by one that failed for the job's own reason: the second must
    // say it was not written, without repeating why.
    const FilesJob notWritten = job(u"error"_s, jobReason,
                                    {savedRow,
                                     {u"議事録.docx"_s, u"partial"_s, 0, 0, 0, 0, u"議事録_書き換え後_途中まで.docx"_s},
                                     {u"調査レポート.pdf"_s, u"failed"_s, 0, 0, 0, 0, std::nullopt, false, jobReason},
                                     {u"目次.md"_s, u"skipped"_s}});
    flow.showJobForSelftest(notWritten);
    co_await windowShot(window, u"f18-files-not-written"_s);
    // Lets stateLine() ask whether the catalogue has a text for a key, without handing it the
    // catalogue.
    const std::function<bool(const QString&)> has = [&strings](const QString& key) {
        return strings.values().contains(key);
    };
    // Index 2 is the third row, the failed PDF; a row put before it would move the check to
    // another file.
    const bool saysNotWritten =
        FilesRules::stateLine(notWritten.files[2], notWritten, has).key == u"files_state_not_written"_s;
    rule(u"a file not written says so, the reason on the last line only (f18): "_s,
         saysNotWritten && noRowReason(notWritten), u"files: the file not written, or a reason on a row"_s);

    // The reverse of f7: the job has no reason, so the row's own must be shown. A missing one
    // compares unequal to the key and breaks the rule.
    const FilesJob ownReason = job(u"done"_s, std::nullopt,
                                   {savedRow,
                                    {u"調査レポート.pdf"_s, u"partial"_s, 0, 0, 0, 0, u"調査レポート_書き換え後_途中まで.docx"_s,
                                     false, u"files_error_failed"_s},
                                    {u"目次.md"_s, u"saved"_s, 0, 0, 0, 0, u"目次 2.md"_s, true}});
    flow.showJobForSelftest(ownReason);
    co_await windowShot(window, u"f19-files-partial-own-reason"_s);
    rule(u"a partly saved file's own failure is under it (f19): "_s,
         FilesRules::rowReason(ownReason.files[1], ownReason) == u"files_error_failed"_s,
         u"files: the partly saved file's own reason"_s);

    // The last argument marks the job as local, which no other job here does.
    flow.showJobForSelftest(job(u"running"_s, std::nullopt,
                                {{u"提案書_第2版.docx"_s, u"running"_s, 1, 2, 1, 1}, {u"目次.md"_s, u"waiting"_s}}, true));
    // Asked while the running job is still in the flow, since the body depends on it; the job is
    // cleared only after the picture.
    const std::pair<QString, std::optional<QString>> signOut = app.signOutQuestion();
    const QString detail = signOut.second.value_or(QString());
    // The test for an empty text keeps a missing body from passing as equal to a catalogue text
    // that is empty too.
    const bool hasBody = !detail.isEmpty() && detail == strings.t(u"account_signout_confirm_files"_s);
    const std::unique_ptr<QMessageBox> signOutAlert = Confirm::makeAlert(signOut.first, signOut.second, strings.language());
    alertShot(*signOutAlert, u"f20-files-signout"_s);
    // Leaves the flow without a job, so the made-up one does not go on holding the entries after
    // these shots.
    flow.showJobForSelftest(std::nullopt);
    rule(u"the sign-out question while a file job runs has its body (f20): "_s, hasBody,
         u"files: the sign-out question's body while a file job runs"_s);
}
