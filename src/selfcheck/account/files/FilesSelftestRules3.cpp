// Round three of the row rules: a file not written because the job ended reads apart from one that
// failed by itself; the two finished sentences of the catalogues; the support folder's name.
#include "selfcheck/account/files/FilesSelftest.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "core/Strings.h"
#include "engine/answers/FilesRules.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/account/files/FilesRows.h"

using namespace Qt::StringLiterals;

namespace {

// The engine's key for the whole job, on the job and on its second row.
const QString jobReason = u"files_error_failed"_s;

// Five rows, one in each state the checks need, with the job's state and reason fixed. Only the
// last argument changes between the two calls in jobRows(), so a different answer for the same row
// can come from that flag alone. The checks use rows by index, so a new row belongs at the end.
FilesJob firstJob(bool local)
{
    // The job and its row 1 carry the same reason, files_error_failed, while row 2 fails with
    // files_error_save_failed. That pair is what lets the rules tell a file that was never reached
    // from one that failed by itself.
    return FilesJob(u"error"_s, jobReason,
                    {filesRow(u"/x/a.docx"_s, u"saved"_s, u"/x/a-out.docx"_s),
                     filesRow(u"/x/b.pdf"_s, u"failed"_s, std::nullopt, jobReason),
                     filesRow(u"/x/c.docx"_s, u"failed"_s, std::nullopt, u"files_error_save_failed"_s),
                     filesRow(u"/x/d.docx"_s, u"partial"_s, u"/x/d-out.docx"_s),
                     filesRow(u"/x/e.docx"_s, u"skipped"_s)},
                    local);
}

void jobRows()
{
    const FilesJob first = firstJob(false);
    QStringList keys;
    QList<std::optional<QString>> reasons;
    // Both rules take the job beside the row, because the same row reads differently under another
    // job. The two lists grow in step, so an index in either is the index in first.files.
    for (const FilesJob::File& row : first.files) {
        keys.append(FilesRules::stateLine(row, first).key);
        reasons.append(FilesRules::rowReason(row, first));
    }
    // Same order as the rows of firstJob(). Row 1 has state failed and reason files_error_failed,
    // equal to the job's, so it becomes files_state_not_written; row 2 has the same state but
    // another reason, so it stays files_state_failed.
    const QStringList expectedKeys{u"files_state_saved"_s, u"files_state_not_written"_s, u"files_state_failed"_s,
                                   u"files_state_partial"_s, u"files_state_skipped"_s};
    FilesSelftest::check(keys == expectedKeys,
                         u"not written: failed with the job's own reason says files_state_not_written; a file's own failure stays failed ("_s
                             + CheckText::list(keys) + u")"_s);
    // Only index 2 keeps a reason. Index 1 has one, but it equals the job's and is held back from
    // the row; index 3 is partial and was given none, so nothing is borrowed from the job for it.
    const QList<std::optional<QString>> expectedReasons{std::nullopt, std::nullopt, u"files_error_save_failed"_s,
                                                        std::nullopt, std::nullopt};
    FilesSelftest::check(reasons == expectedReasons,
                         u"not written: its reason is on the last line only; a partly saved file of a job that stopped has none under it"_s);

    // Answers whether a catalogue holds a key, and says no for just this one. The calls above
    // leave this argument out; passing it here drives stateLine() into its fallback without
    // loading a catalogue that lacks the key.
    const auto withoutNotWritten = [](const QString& key) { return key != u"files_state_not_written"_s; };
    FilesSelftest::check(FilesRules::stateLine(first.files[1], first, withoutNotWritten).key == u"files_state_failed"_s,
                         u"not written: a copy without the key says files_state_failed, as before"_s);

    // The rows are those of the first job, so row 1 still has the job's own reason. With the last
    // argument true that match is no longer enough, and the key goes back to files_state_failed.
    const FilesJob second = firstJob(true);
    FilesSelftest::check(FilesRules::stateLine(second.files[1], second).key == u"files_state_failed"_s,
                         u"not written: a job the window ended itself (the server stopped answering) says failed: what was saved is not known"_s);

    // Neither the job nor the row has a reason here. Two absent reasons must not count as a match
    // that turns a stopped row into one not written.
    const FilesJob third(u"stopped"_s, std::nullopt, {filesRow(u"/x/b.pdf"_s, u"stopped"_s)}, false);
    FilesSelftest::check(FilesRules::stateLine(third.files[0], third).key == u"files_state_stopped"_s,
                         u"not written: a file the person stopped says files_state_stopped"_s);

    // The row's reason is the same text as jobReason, but this job is done and has no reason of
    // its own. So nothing at the end of the list would say it, and it must appear under the row,
    // whose state line stays partial.
    const FilesJob fourth(u"done"_s, std::nullopt,
                          {filesRow(u"/x/a.docx"_s, u"partial"_s, u"/x/a-out.docx"_s, u"files_error_failed"_s),
                           filesRow(u"/x/b.docx"_s, u"saved"_s, u"/x/b-out.docx"_s)},
                          false);
    FilesSelftest::check(FilesRules::rowReason(fourth.files[0], fourth) == u"files_error_failed"_s
                             && FilesRules::stateLine(fourth.files[0], fourth).key == u"files_state_partial"_s,
                         u"partial: a file that failed by itself and was saved partly, the job going on, shows its own reason under it"_s);
}

void catalogueRows()
{
    for (const QString& code : {u"ja"_s, u"en"_s}) {
        // Loaded afresh for each language, with the required keys handed in, so one language's
        // texts can't answer for the other's.
        const Strings strings = Strings::load(u"app_strings"_s, Strings::required(), code);
        for (const QString& key : {u"files_state_not_written"_s, u"account_signout_confirm_files"_s}) {
            const QString shown = strings.t(key);
            // The key is looked up in values() as well as read through t(), so a text that t()
            // finds some other way does not pass. No values are given to t(), so a sentence
            // holding '{' fails too. Language, key and text are all in the check's words, to show
            // which of the four cases broke.
            FilesSelftest::check(strings.values().contains(key) && !shown.isEmpty() && !shown.contains(u'{')
                                     && !shown.contains(u'〔'),
                                 u"words "_s + code + u": "_s + key + u" ("_s + shown + u")"_s);
        }
        // The loop above looks at one sentence at a time and would pass if both keys had the same
        // wording. This comparison is what keeps the two states apart for the reader.
        FilesSelftest::check(strings.t(u"files_state_not_written"_s) != strings.t(u"files_state_failed"_s),
                             u"words "_s + code + u": a file not written does not read as one that failed to save"_s);
    }
}

void folderRows()
{
    const QString released = AppPaths::releasedBundleID.toString();
    const QString persons = AppPaths::personsFolderName.toString();
    // The second argument is the app's name and may be absent. With the real id and no Debug flag,
    // an absent name gives the same folder as the expected name, so a missing name doesn't move
    // the person's data.
    FilesSelftest::check(AppPaths::defaultSupportFolderName(released, persons, false) == persons
                             && AppPaths::defaultSupportFolderName(released, std::nullopt, false) == persons,
                         u"folder: the real id, named 「KIVO Vavad」, not Debug: the person's app and its folder"_s);

    // Each call changes one thing from the person's case: the first the name, the second the Debug
    // flag. Either alone must lead away from the person's folder, and both must lead to the same
    // other one, which is why the two results are compared with each other as well.
    const QString renamed = AppPaths::defaultSupportFolderName(released, u"KIVO Vavad 試し"_s, false);
    const QString debug = AppPaths::defaultSupportFolderName(released, persons, true);
    FilesSelftest::check(renamed != persons && debug != persons && !renamed.isEmpty() && renamed == debug,
                         u"folder: the real id renamed ("_s + renamed + u") or in a Debug build ("_s + debug
                             + u") has a folder of its own"_s);

    // The name passed is the person's on purpose. The id is looked at first, so a build with
    // another id can't reach the person's folder by its name, and its id comes back unchanged as
    // the folder.
    FilesSelftest::check(AppPaths::defaultSupportFolderName(u"rariz.kivo.vavad.labtest"_s, persons, false)
                             == u"rariz.kivo.vavad.labtest"_s,
                         u"folder: another bundle id keeps its own name, whatever the build is named"_s);

    // This build's own folder, held to the rule of its kind: a test build keeps off the person's
    // folder, a released one is the person's app and uses it. The kind is logged, so that the
    // wrapper can hold it to the build type the build system made.
    const QString own = AppPaths::defaultSupportFolderName();
    // A run-time branch, so both sides are compiled in either kind of build while one check runs.
    // The folder is compared with a different constant on each side; a folder that is merely not
    // the person's would not pass for a test build.
    if (AppPaths::debugBuild()) {
        const QString test = AppPaths::testBuildFolderName.toString();
        FilesSelftest::check(own == test, u"folder: this test build, opened with no variable, would use 「"_s + test
                                              + u"」, not the person's folder ("_s + own + u")"_s);
    } else {
        FilesSelftest::check(own == persons, u"folder: this released build, opened with no variable, would use the "
                                             u"person's folder 「"_s + persons + u"」 ("_s + own + u")"_s);
    }
    // Stands after the branch, so both kinds of build write the same form of line and differ only
    // in the word test or released and in the folder.
    NativeLog::write(u"accountselftest: folder: a "_s + (AppPaths::debugBuild() ? u"test"_s : u"released"_s)
                     + u" build, its own folder 「"_s + own + u"」"_s);
}

} // namespace

// The three groups build their own data and leave nothing for one another, so their order sets
// only the order of the results.
void FilesSelftest::round3RulesTable()
{
    jobRows();
    catalogueRows();
    folderRows();
}
