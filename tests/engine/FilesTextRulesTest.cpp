// The text rules of file rows: which copy key each line uses and with which values.
#include "engine/answers/FilesRules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Line = FilesRules::Line;

// Path and name are fixed because the rules under test look at the state and the error; fields not
// set here keep the defaults of FilesJob::File. Leaving out the error gives a row without a
// reason, which is not the same as a row with an empty one.
FilesJob::File row(const QString& state, std::optional<QString> error = std::nullopt)
{
    FilesJob::File f;
    f.path = u"/x/a.docx"_s;
    f.name = u"a.docx"_s;
    f.state = state;
    f.error = std::move(error);
    return f;
}

// The arguments go from the inner counter to the outer one: running(2, 3, 3, 5) is piece 2 of 3
// within part 3 of 5. All four are qint64, so a swapped pair would compile without a warning.
FilesJob::File running(qint64 piece, qint64 pieces, qint64 part, qint64 parts)
{
    FilesJob::File f = row(u"running"_s);
    f.piece = piece;
    f.pieces = pieces;
    f.part = part;
    f.parts = parts;
    return f;
}

// The row list stays empty because the tests hand the row over separately, so a job made here says
// nothing about counts. The last flag marks a job whose failure did not come from the engine.
FilesJob job(const QString& state, std::optional<QString> error = std::nullopt, bool local = false)
{
    return FilesJob(state, std::move(error), {}, local);
}

TEST(FilesTextRules, Progress)
{
    struct Case
    {
        FilesJob::File row;
        Line want;
    };
    // The totals choose the key. With one piece and one part, or with no totals yet, the plain key
    // comes without values; one piece in several parts names the parts only; several pieces name
    // all four numbers. A counter still at 0 is shown as 1, so running(0, 1, 0, 4) gives part 1 of
    // 4.
    const std::vector<Case> cases = {
        // A row's state, never the sentence that asks the person to wait.
        {running(1, 1, 1, 1), {u"rewriting"_s, {}}},
        {running(0, 0, 0, 0), {u"rewriting"_s, {}}},
        {running(0, 1, 2, 4), {u"files_state_running_parts"_s, {{u"parts"_s, u"4"_s}, {u"part"_s, u"2"_s}}}},
        {running(0, 1, 0, 4), {u"files_state_running_parts"_s, {{u"parts"_s, u"4"_s}, {u"part"_s, u"1"_s}}}},
        {running(2, 3, 3, 5),
         {u"files_state_running"_s, {{u"piece"_s, u"2"_s}, {u"pieces"_s, u"3"_s}, {u"part"_s, u"3"_s}, {u"parts"_s, u"5"_s}}}},
        // Parts not known yet: part 1 of 1, never 0 of 0.
        {running(2, 3, 0, 0),
         {u"files_state_running"_s, {{u"piece"_s, u"2"_s}, {u"pieces"_s, u"3"_s}, {u"part"_s, u"1"_s}, {u"parts"_s, u"1"_s}}}},
        {running(0, 2, 0, 0),
         {u"files_state_running"_s, {{u"piece"_s, u"1"_s}, {u"pieces"_s, u"2"_s}, {u"part"_s, u"1"_s}, {u"parts"_s, u"1"_s}}}},
    };
    for (const Case& c : cases) {
        const Line got = FilesRules::progress(c.row);
        // The cases have no names, so the four counters are printed to tell which one failed.
        EXPECT_EQ(got.key, c.want.key) << c.row.piece << "/" << c.row.pieces << " " << c.row.part << "/" << c.row.parts;
        EXPECT_EQ(got.vars, c.want.vars) << got.key.toStdString();
        // A running row's state line is its progress.
        EXPECT_EQ(FilesRules::stateLine(c.row, job(u"running"_s)), got);
    }
}

TEST(FilesTextRules, StateLinesAndReasons)
{
    // The state alone cannot tell a saved file from one saved without changes; the separate flag
    // picks the other key.
    FilesJob::File unchanged = row(u"saved"_s);
    unchanged.unchanged = true;
    // These predicates stand in for the catalogue's answer to whether it has a key. The second one
    // lacks just the not-written key, which forces the fallback to the plain failed line.
    const auto all = [](const QString&) { return true; };
    const auto lacksNotWritten = [](const QString& key) { return key != u"files_state_not_written"_s; };
    // The two jobs differ only in the local flag and carry the same error as the failed rows
    // below, so a different key between them can come from that flag alone.
    const FilesJob engineFailed = job(u"error"_s, u"files_error_failed"_s);
    const FilesJob localFailed = job(u"error"_s, u"files_error_failed"_s, true);
    struct Case
    {
        const char* what;
        FilesJob::File row;
        FilesJob job;
        std::function<bool(const QString&)> has;
        QString key;
        std::optional<QString> reason;
    };
    // The not-written key needs a failed row whose error equals the job's, a job that is not
    // local, and a catalogue that has the key or no catalogue test at all. A reason is given for
    // partial and failed rows, unless it repeats the job's error; stopped, skipped and waiting
    // rows drop theirs. States match by exact case, and an unknown one reads as waiting, so
    // "Saved" does too.
    const std::vector<Case> cases = {
        {"saved", row(u"saved"_s), job(u"done"_s), all, u"files_state_saved"_s, std::nullopt},
        {"saved unchanged", unchanged, job(u"done"_s), all, u"files_state_unchanged"_s, std::nullopt},
        {"partial, own error, running job", row(u"partial"_s, u"files_error_too_big"_s), job(u"running"_s), all,
         u"files_state_partial"_s, u"files_error_too_big"_s},
        {"partial without error", row(u"partial"_s), job(u"stopped"_s), all, u"files_state_partial"_s, std::nullopt},
        {"failed with the job's own reason", row(u"failed"_s, u"files_error_failed"_s), engineFailed, all,
         u"files_state_not_written"_s, std::nullopt},
        {"the same in a job of our own making", row(u"failed"_s, u"files_error_failed"_s), localFailed, all,
         u"files_state_failed"_s, std::nullopt},
        {"the same, catalogue without not-written", row(u"failed"_s, u"files_error_failed"_s), engineFailed,
         lacksNotWritten, u"files_state_failed"_s, std::nullopt},
        {"the same, no catalogue test", row(u"failed"_s, u"files_error_failed"_s), engineFailed, nullptr,
         u"files_state_not_written"_s, std::nullopt},
        {"failed by itself in a failed job", row(u"failed"_s, u"files_error_save_failed"_s), engineFailed, all,
         u"files_state_failed"_s, u"files_error_save_failed"_s},
        {"failed without error", row(u"failed"_s), job(u"done"_s), all, u"files_state_failed"_s, std::nullopt},
        {"stopped with an error", row(u"stopped"_s, u"files_error_failed"_s), job(u"stopped"_s), all,
         u"files_state_stopped"_s, std::nullopt},
        {"skipped", row(u"skipped"_s, u"x"_s), localFailed, all, u"files_state_skipped"_s, std::nullopt},
        {"waiting", row(u"waiting"_s, u"x"_s), job(u"running"_s), all, u"files_state_waiting"_s, std::nullopt},
        {"empty state", row(QString()), job(u"running"_s), all, u"files_state_waiting"_s, std::nullopt},
        {"capital Waiting", row(u"Waiting"_s), job(u"running"_s), all, u"files_state_waiting"_s, std::nullopt},
        {"capital Saved", row(u"Saved"_s, u"x"_s), job(u"done"_s), all, u"files_state_waiting"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        const Line line = FilesRules::stateLine(c.row, c.job, c.has);
        EXPECT_EQ(line.key, c.key) << c.what;
        EXPECT_TRUE(line.vars.isEmpty()) << c.what;
        // rowReason takes no catalogue test, so falling back to the plain failed key does not
        // bring the repeated reason back.
        EXPECT_EQ(FilesRules::rowReason(c.row, c.job), c.reason) << c.what;
    }
}

TEST(FilesTextRules, Summaries)
{
    std::vector<FilesJob::File> rows = {row(u"saved"_s), row(u"saved"_s), row(u"partial"_s)};
    // The constructor counts the rows: two saved and one partial give saved 3, since a partial
    // file counts as saved as well, and partial 1.
    FilesJob withPartial(u"done"_s, std::nullopt, rows, false);
    EXPECT_EQ(FilesRules::summary(withPartial),
              (Line{u"files_done_summary_partial"_s, {{u"total"_s, u"3"_s}, {u"saved"_s, u"3"_s}, {u"partial"_s, u"1"_s}}}));
    FilesJob noPartial = withPartial;
    // The rows still hold a partial one, yet the summary changes its key: it reads the stored
    // count, not the rows. The saved count stays at 3.
    noPartial.partial = 0;
    EXPECT_EQ(FilesRules::summary(noPartial), (Line{u"files_done_summary"_s, {{u"total"_s, u"3"_s}, {u"saved"_s, u"3"_s}}}));
    // The engine's total wins over the rows counted.
    FilesJob engine(u"done"_s, std::nullopt, {row(u"saved"_s), row(u"failed"_s)}, false);
    // Set after construction, so it replaces the total of 2 taken from the rows; the saved count
    // still comes from the single saved row.
    engine.totalFiles = 5;
    EXPECT_EQ(FilesRules::summary(engine), (Line{u"files_done_summary"_s, {{u"total"_s, u"5"_s}, {u"saved"_s, u"1"_s}}}));
}

TEST(FilesTextRules, RevealOnlySavedOutputsOfAnEndedJob)
{
    FilesJob::File saved = row(u"saved"_s);
    saved.outPath = u"/x/a_rewritten.docx"_s;
    FilesJob::File partial = row(u"partial"_s);
    partial.outPath = u"/x/a_rewritten_partial.docx"_s;
    FilesJob::File failed = row(u"failed"_s);
    // The failed row gets an output path too, so its refusal below can only come from its state.
    failed.outPath = u"/x/a_rewritten.docx"_s;
    for (const QString& state : {u"done"_s, u"stopped"_s, u"error"_s}) {
        EXPECT_TRUE(FilesRules::reveals(saved, job(state))) << state.toStdString();
        EXPECT_TRUE(FilesRules::reveals(partial, job(state))) << state.toStdString();
        EXPECT_FALSE(FilesRules::reveals(failed, job(state))) << state.toStdString();
        // A fresh saved row has no output path, and without one there is nothing to reveal even in
        // an ended job.
        EXPECT_FALSE(FilesRules::reveals(row(u"saved"_s), job(state))) << "no output path";
    }
    EXPECT_FALSE(FilesRules::reveals(saved, job(u"running"_s)));
    // "Done" is not an ended state, because job states are compared by exact case.
    EXPECT_FALSE(FilesRules::reveals(saved, job(u"Done"_s)));
}

} // namespace
