// Round two of the row rules: running lines, reasons, summaries, reveal, the PDF line, plan counts,
// the open panel's filter, and the support folder that keeps this run away from the person's.
#include "selfcheck/account/files/FilesSelftest.h"

#include "aiconnect/AIConnect.h"
#include "core/AppPaths.h"
#include "engine/answers/FilesInfo.h"
#include "engine/answers/FilesPlan.h"
#include "engine/answers/FilesRules.h"
#include "files/FilesPickFilter.h"
#include "selfcheck/shared/CheckText.h"
#include "selfcheck/account/files/FilesRows.h"

#include <QDir>
#include <QJsonObject>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

using Vars = QHash<QString, QString>;
using Reasons = QList<std::optional<QString>>;

// Any key that stands for a whole job; not one a single row fails with.
const QString jobReason = u"status_error_generic"_s;

// Runs the progress rule on a running row with just these four counters set. The callers pass 0
// for a count that is not known yet.
FilesRules::Line line(qint64 piece, qint64 pieces, qint64 part, qint64 parts)
{
    FilesJob::File row = filesRow(u"/x/a.docx"_s, u"running"_s);
    row.piece = piece;
    row.pieces = pieces;
    row.part = part;
    row.parts = parts;
    return FilesRules::progress(row);
}

// Six rows that set the job's own reason against the files' reasons: b and c carry the same key as
// the job, d and e one of their own, a and f none. The row order is fixed, since
// reasonsAndSummaries compares by index, and its totals are counted from the states here.
FilesJob endedJob()
{
    return FilesJob(u"error"_s, jobReason,
                    {filesRow(u"/x/a.docx"_s, u"saved"_s, u"/x/a-out.docx"_s),
                     filesRow(u"/x/b.pdf"_s, u"failed"_s, std::nullopt, jobReason),
                     filesRow(u"/x/c.docx"_s, u"partial"_s, u"/x/c-out.docx"_s, jobReason),
                     filesRow(u"/x/d.docx"_s, u"failed"_s, std::nullopt, u"files_error_save_failed"_s),
                     filesRow(u"/x/e.docx"_s, u"partial"_s, u"/x/e-out.docx"_s, u"files_error_failed"_s),
                     filesRow(u"/x/f.docx"_s, u"skipped"_s)},
                    false);
}

// Name and extension are worked out from the path with the same rules the program uses, so a row
// cannot contradict itself. A reason marks a file that does not go; leaving out `cut` gives a row
// without a PDF line.
FilesPlan::File planRow(const QString& path, qint64 chars, qint64 presses, bool unchanged,
                        const std::optional<QString>& reason, std::optional<qint64> cut = std::nullopt)
{
    FilesPlan::File row;
    row.path = path;
    row.name = FilesRules::lastComponent(path);
    row.ext = FilesRules::dottedExtension(path);
    row.chars = chars;
    row.presses = presses;
    row.unchanged = unchanged;
    row.error = reason;
    row.pdfCutPages = cut;
    return row;
}

void runningLines()
{
    FilesSelftest::check(line(1, 1, 1, 1).key == u"rewriting"_s && line(0, 0, 0, 0).key == u"rewriting"_s
                             && line(1, 1, 1, 1).vars.isEmpty(),
                         u"rules: one piece in one part is rewriting, with no numbers"_s);
    // The whole map is compared, so a piece number that slipped in beside the parts would fail as
    // surely as a wrong one.
    const FilesRules::Line parts = line(1, 1, 2, 4);
    FilesSelftest::check(parts.key == u"files_state_running_parts"_s
                             && parts.vars == Vars{{u"parts"_s, u"4"_s}, {u"part"_s, u"2"_s}},
                         u"rules: one piece in several parts counts the parts only ("_s + CheckText::map(parts.vars)
                             + u")"_s);
    const FilesRules::Line both = line(1, 2, 3, 5);
    FilesSelftest::check(both.key == u"files_state_running"_s
                             && both.vars
                                 == Vars{{u"piece"_s, u"1"_s}, {u"pieces"_s, u"2"_s}, {u"part"_s, u"3"_s},
                                         {u"parts"_s, u"5"_s}},
                         u"rules: several pieces count both"_s);
    // With 0 of 0 parts the line must not show zeros: both are raised to 1, while the pieces stay
    // as given, 2 of 3.
    const FilesRules::Line early = line(2, 3, 0, 0);
    FilesSelftest::check(early.vars.value(u"parts"_s) == u"1"_s && early.vars.value(u"part"_s) == u"1"_s,
                         u"rules: several pieces before the parts are known say 1 of 1 parts"_s);
}

// Checks which reason each row shows, how the last line counts, and which rows can be revealed. It
// returns the summary it has checked, so that wordsTable puts the same numbers into words.
FilesRules::Line reasonsAndSummaries()
{
    const FilesJob ended = endedJob();
    Reasons reasons;
    QList<bool> reveals;
    // Both rules get the job as well as the row: a reason is left out by comparison with the
    // job's, and a file is revealed only when the job has ended.
    for (const FilesJob::File& row : ended.files) {
        reasons.append(FilesRules::rowReason(row, ended));
        reveals.append(FilesRules::reveals(row, ended));
    }
    // By row: a has no reason, b and c repeat the job's and are left empty, d and e keep theirs, f
    // has none.
    const Reasons expected{std::nullopt, std::nullopt, std::nullopt, u"files_error_save_failed"_s,
                           u"files_error_failed"_s, std::nullopt};
    FilesSelftest::check(reasons == expected,
                         u"rules: a row with the job's reason shows its state only; a file's own reason stays on its row"_s);

    // The same row as b above, but in a job without a reason. Nothing else would then say why the
    // file failed, so the row has to.
    const FilesJob stopped(u"stopped"_s, std::nullopt, {filesRow(u"/x/b.pdf"_s, u"failed"_s, std::nullopt, jobReason)},
                           false);
    FilesSelftest::check(FilesRules::rowReason(stopped.files[0], stopped) == jobReason,
                         u"rules: a job stopped by the person has no reason of its own on the last line: the row keeps it"_s);

    const FilesRules::Line summary = FilesRules::summary(ended);
    // Partly saved files count as saved too: a, c and e make 3 of 6, and c and e are the 2 partial
    // ones.
    FilesSelftest::check(ended.partial == 2 && ended.saved() == 3 && summary.key == u"files_done_summary_partial"_s
                             && summary.vars
                                 == Vars{{u"total"_s, u"6"_s}, {u"saved"_s, u"3"_s}, {u"partial"_s, u"2"_s}},
                         u"rules: with partly saved files the last line counts them, {saved} too ("_s
                             + CheckText::map(summary.vars) + u")"_s);

    // A job without partial files must use the other key, and its map must not hold a partial
    // count, not even 0.
    const FilesJob done(u"done"_s, std::nullopt, {filesRow(u"/x/a.docx"_s, u"saved"_s, u"/x/a-out.docx"_s)}, false);
    const FilesRules::Line plain = FilesRules::summary(done);
    FilesSelftest::check(plain.key == u"files_done_summary"_s
                             && plain.vars == Vars{{u"total"_s, u"1"_s}, {u"saved"_s, u"1"_s}},
                         u"rules: without one, the last line is today's"_s);

    // True for a, c and e, the same three that saved() counts; failed and skipped rows have
    // nothing to show.
    FilesSelftest::check(reveals == QList<bool>{true, false, true, false, true, false},
                         u"rules: 「Finder で表示」 beside a file saved whole or partly once the list has ended"_s);
    // The row is partly saved and has an output path, so only the running job can be what keeps it
    // from being revealed.
    const FilesJob running(u"running"_s, std::nullopt, {filesRow(u"/x/c.docx"_s, u"partial"_s, u"/x/c-out.docx"_s)},
                           false);
    FilesSelftest::check(!FilesRules::reveals(running.files[0], running), u"rules: not while the list runs"_s);
    return summary;
}

// Covers the PDF line for job rows and for plan rows, then the difference between files that go
// and files that are rewritten. Both parts matter to the question, which lists the first and
// counts the second.
void pdfLinesAndPlans()
{
    bool resultLines = true;
    // The states are gone through by name, so a new one has to be added here and placed on one
    // side of the test for `saved`.
    for (const QString& state : {u"waiting"_s, u"running"_s, u"saved"_s, u"partial"_s, u"failed"_s, u"stopped"_s,
                                 u"skipped"_s}) {
        FilesJob::File row = filesRow(u"/x/a.pdf"_s, state);
        row.pdfCutPages = 400;
        // Waiting and running count as saved here: their file is still to come, so the line
        // already applies. Every row has a page count, so a missing line can only come from the
        // state.
        const bool saved = state != u"failed"_s && state != u"stopped"_s && state != u"skipped"_s;
        resultLines = resultLines && FilesRules::pdfCutLine(row) == (saved ? std::optional<qint64>(400) : std::nullopt);
    }
    FilesSelftest::check(resultLines,
                         u"rules: the PDF's line under a file that is or will be saved, not under one that is not"_s);

    // The two rows share path and page count. What separates them is that the second has a reason
    // and nothing to send, and that must be enough to drop the line.
    const FilesPlan::File goes = planRow(u"/x/a.pdf"_s, 1, 1, false, std::nullopt, 12);
    const FilesPlan::File unread = planRow(u"/x/a.pdf"_s, 0, 0, false, u"files_error_unreadable"_s, 12);
    FilesSelftest::check(FilesRules::pdfCutLine(goes) == 12 && !FilesRules::pdfCutLine(unread),
                         u"rules: in the question, the PDF's line under a file that goes"_s);

    // One file of each kind: a.docx and b.pdf are rewritten, d.md is saved unchanged, and c.xls is
    // refused. So three go and two are rewritten.
    FilesPlan four;
    four.files = {planRow(u"/x/a.docx"_s, 1200, 1, false, std::nullopt),
                  planRow(u"/x/b.pdf"_s, 40000, 2, false, std::nullopt),
                  planRow(u"/x/d.md"_s, 0, 0, true, std::nullopt),
                  planRow(u"/x/c.xls"_s, 0, 0, false, u"files_error_unsupported"_s)};
    // The totals are set by hand to match the rows: 1200 + 40000 characters and 1 + 2 presses.
    four.totalChars = 41200;
    four.totalPresses = 3;
    FilesSelftest::check(four.rewritten() == 2 && four.going().size() == 3,
                         u"rules: {files} counts the files rewritten, not the one saved as it is"_s);
    // Shows why a start must go by going() and not by rewritten(): this plan has a file to save
    // although the second count is 0.
    FilesPlan one;
    one.files = {planRow(u"/x/d.md"_s, 0, 0, true, std::nullopt)};
    FilesSelftest::check(!one.going().empty() && one.rewritten() == 0,
                         u"rules: only files saved as they are: it can start, with no rewritten files"_s);

    // One key is mapped to its short form and the other comes back unchanged, so the mapping must
    // let keys it does not know pass through.
    FilesSelftest::check(FilesRules::questionReason(u"input_not_writing_lang"_s) == u"files_error_not_writing_lang"_s
                             && FilesRules::questionReason(u"files_error_unsupported"_s) == u"files_error_unsupported"_s,
                         u"rules: the long reason of an older server is the list's short one"_s);
}

// The panel's rule for files; its folders are checked by the panel itself, over a real folder.
void panel()
{
    // Built from the default extensions, so the check does not depend on a list read from an
    // engine. The second argument of shouldEnable is false throughout, as these names are files
    // and not folders.
    const FilesPickFilter filter(FilesInfo::defaultExts());
    bool offered = true;
    for (const QString& name : {u"a.docx"_s, u"B.PDF"_s, u"c.txt"_s, u"d.md"_s})
        offered = offered && filter.shouldEnable(name, false);
    FilesSelftest::check(offered, u"rules: the panel offers the four types, whatever the case"_s);
    bool refused = true;
    // README stands for a name without a dot, where there is no extension to match.
    for (const QString& name : {u"x.py"_s, u"x.swift"_s, u"x.csv"_s, u"README"_s})
        refused = refused && !filter.shouldEnable(name, false);
    FilesSelftest::check(refused,
                         u"rules: the panel does not offer what is plain text underneath (.py, .swift, .csv) or a file with no type"_s);
}

// Checks the folder's name for various ids first, then the folder this run really uses, and last
// what a separate run hands on to the AI apps. The point throughout is that a test run must not
// write where the person's own data is.
void supportFolder()
{
    // The other two arguments stay fixed, so the results differ by the id alone.
    const auto name = [](const std::optional<QString>& id) {
        return AppPaths::defaultSupportFolderName(id, std::nullopt, false);
    };
    // The match is on the whole id: one more component at its end already gives another folder. No
    // id and a blank one must not fall back to the person's folder either. Characters that would
    // divide a path are replaced, so "a/b:c" becomes "a_b_c", a single folder name.
    FilesSelftest::check(name(u"rariz.kivo.vavad"_s) == u"KIVO Vavad"_s
                             && name(u"rariz.kivo.vavad.labtest"_s) == u"rariz.kivo.vavad.labtest"_s
                             && name(std::nullopt) != u"KIVO Vavad"_s && name(u" "_s) != u"KIVO Vavad"_s
                             && name(u"a/b:c"_s) == u"a_b_c"_s,
                         u"rules: only the real app's bundle id uses 「KIVO Vavad」; another id names its own folder"_s);

    // Both sides of the comparison below are cleaned, so that a trailing slash or a ".." cannot
    // make one folder look like two.
    const QString support = QDir::cleanPath(AppPaths::supportDir());
    // Qt returns an empty string when it finds no such location. There is then no person's folder
    // to compare with, and `apart` holds without a comparison.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const bool apart = data.isEmpty()
        || support != QDir::cleanPath(QDir(data).filePath(AppPaths::personsFolderName.toString()));
    const QString state = QDir(AppPaths::supportDir()).filePath(u"state"_s);
    const QString log = QDir(AppPaths::supportDir()).filePath(u"native.log"_s);
    FilesSelftest::check(AppPaths::supportIsSeparate() && apart && state.startsWith(AppPaths::supportDir())
                             && log.startsWith(AppPaths::supportDir()),
                         u"rules: this run's log and its embedded server's state are not in the person's folder"_s);

    // The check is made only when this build's id is not the released one, because for that id the
    // person's folder is the expected result. A build without an id is checked as well.
    const std::optional<QString> ownID = AppPaths::mainBundle().info().identifier();
    if (ownID != AppPaths::releasedBundleID.toString())
        FilesSelftest::check(name(ownID) != u"KIVO Vavad"_s,
                             u"rules: this test build, opened with no variable, would not use the person's folder"_s);

    const QJsonObject order = AIConnect::order(AIConnect::Entry{u"/x/python3"_s, u"/x/kivostyle_mcp.py"_s},
                                               u"/x/out.mcpb"_s, std::nullopt, u"-"_s, u"ja"_s);
    const QJsonValue env = order.value(u"env"_s);
    // The value must be the very `state` path built above, so that an extension started by another
    // program shares this run's state and not the person's.
    FilesSelftest::check(env.isObject() && env.toObject().value(u"KIVO_VAVAD_STATE_DIR"_s) == QJsonValue(state),
                         u"rules: the AI apps' extension of a separate run names this run's state folder"_s);
}

} // namespace

// Plain calls with no flow, stub or waiting, since these rules are worked out from values alone.
// The summary has to be taken before wordsTable, which needs its numbers.
void FilesSelftest::round2RulesTable()
{
    runningLines();
    const FilesRules::Line summary = reasonsAndSummaries();
    pdfLinesAndPlans();
    // The two lines repeat the cases that runningLines has just checked, part 2 of 4 and piece 1
    // of 2 in part 3 of 5, so the words are tried with values known to be right.
    wordsTable(line(1, 1, 2, 4).vars, line(1, 2, 3, 5).vars, summary.vars);
    panel();
    supportFolder();
}
